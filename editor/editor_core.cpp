/*
 * Builds the texts of the satellite, transponder and channel lists and the status line, rearranges
 * the fixed slot arrays of the channel database, and converts record dialog text. Drops and
 * satellite sorts first compute an order vector, where entry i is the old row that lands at row i,
 * and then hand it to ApplyOrder with pointers to the rows. Other steps move entries in place:
 * deletions pack the kept rows to the front and reset the rest, and the transponder sorts, paste
 * and deletions edit the arrays directly. StatusCounts keeps one pair of counts per satellite
 * slot, and Line sums them, so only a changed slot needs recounting.
 */
#include "editor/editor_core.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/decimal.h"

namespace orvane::editor {

namespace {

constexpr const char* kPolarityTexts[] = {"H", "V"};
constexpr const char* kFecTexts[] = {"AUTO", "1/2", "2/3", "3/4", "5/6", "7/8"};
constexpr const char* kBandTexts[] = {"KU", "C"};
constexpr const char* kUnknownText = "?";
// Analog transponders keep their service in the fec field: 0 shows as TV, and 1 up to this bound
// show as Radio.
constexpr int kLastRadioService = 5;

template <std::size_t N>
const char* Lookup(const char* const (&table)[N], std::int32_t index) {
  // Negative or too large indexes give "?": with six FEC texts, FecText(6) and FecText(-1) both
  // give "?".
  return index >= 0 && static_cast<std::size_t>(index) < N ? table[index] : kUnknownText;
}

template <class... Args>
std::string Format(const char* format, Args... args) {
  // The first call, with no buffer, only measures the text. A negative result (an encoding error)
  // or 0 gives an empty string; otherwise the buffer gets one extra byte for the NUL that snprintf
  // writes, which the resize then drops.
  const int n = std::snprintf(nullptr, 0, format, args...);
  if (n <= 0) return {};
  std::string out(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(out.data(), out.size(), format, args...);
  out.resize(static_cast<std::size_t>(n));
  return out;
}

// Rows 0..n-1 of the first `n` entries of an array.
template <class T, std::size_t N>
std::vector<T*> FirstRows(std::array<T, N>& slots, int n) {
  std::vector<T*> rows;
  // std::max keeps a negative n from turning into a huge reserve size; the loop below then adds no
  // rows.
  rows.reserve(static_cast<std::size_t>(std::max(n, 0)));
  for (int i = 0; i < n; ++i) rows.push_back(&slots[static_cast<std::size_t>(i)]);
  return rows;
}

template <class T, std::size_t N>
void DropInArray(std::array<T, N>& slots, const std::vector<bool>& selected, int target) {
  // A selection longer than the array would take pointers past its end, so nothing changes then.
  if (selected.size() > N) return;
  const int n = static_cast<int>(selected.size());
  const std::vector<int> order = DropOrder(selected, target);
  if (!order.empty()) ApplyOrder(FirstRows(slots, n), order);
}

template <class T, std::size_t N>
void DeleteInArray(std::array<T, N>& slots, const std::vector<bool>& selected) {
  if (selected.size() > N) return;
  // Kept rows only move towards the front, so they can be moved in place.
  const std::vector<int> kept = KeptRows(selected);
  std::size_t i = 0;
  for (; i < kept.size(); ++i)
    if (static_cast<std::size_t>(kept[i]) != i)
      slots[i] = std::move(slots[static_cast<std::size_t>(kept[i])]);
  // Every slot from the last kept row to the end of the array is reset, not only the listed rows
  // that were deleted.
  for (; i < N; ++i) slots[i] = T{};
}

// The exchange procedure of the two satellite sorts: for every s, every r (not only r > s) with
// key[r] >= key[s] swaps places with s. It sorts ascending; ties end up as the swaps leave them.
template <class Key>
std::vector<int> ExchangeSortOrder(std::vector<Key> key) {
  const int n = static_cast<int>(key.size());
  // origin follows each key through the swaps, so at the end origin[i] is the old row now at row
  // i.
  std::vector<int> origin(static_cast<std::size_t>(n));
  for (int r = 0; r < n; ++r) origin[static_cast<std::size_t>(r)] = r;
  for (int s = 0; s < n; ++s) {
    for (int r = 0; r < n; ++r) {
      // Trace with keys {2,1}: at s=1, r=0, 2>=1 swaps them to {1,2} with origin {1,0}. That means
      // row 0 takes old row 1.
      if (key[static_cast<std::size_t>(r)] >= key[static_cast<std::size_t>(s)]) {
        std::swap(key[static_cast<std::size_t>(r)], key[static_cast<std::size_t>(s)]);
        std::swap(origin[static_cast<std::size_t>(r)], origin[static_cast<std::size_t>(s)]);
      }
    }
  }
  return origin;
}

// Stable partition of the listed transponders: those for which `first` holds, then the others.
int BoundedRows(int rows) {
  // Negative row counts become 0 and counts above kTransponderSlots are cut to it, so the loops
  // below stay inside the array.
  return std::clamp(rows, 0, kTransponderSlots);
}

template <class Pred>
void PartitionTransponders(DATABASESATELLITEINFO& satellite, int rows, Pred first) {
  // Both passes keep the original row order, which makes the partition stable. With rows {A,b,C}
  // and only A and C matching, order is {0,2,1}.
  const int n = BoundedRows(rows);
  std::vector<int> order;
  for (int r = 0; r < n; ++r)
    if (first(satellite.transponders[static_cast<std::size_t>(r)])) order.push_back(r);
  for (int r = 0; r < n; ++r)
    if (!first(satellite.transponders[static_cast<std::size_t>(r)])) order.push_back(r);
  ApplyOrder(FirstRows(satellite.transponders, n), order);
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

}  // namespace

const char* PolarityText(std::int32_t polarity) {
  return Lookup(kPolarityTexts, polarity);
}
const char* FecText(std::int32_t fec) {
  return Lookup(kFecTexts, fec);
}
const char* ServiceText(std::int32_t fec) {
  // Any fec outside 0 to kLastRadioService shows as "?".
  if (fec == 0) return "TV";
  return fec >= 1 && fec <= kLastRadioService ? "Radio" : kUnknownText;
}
const char* BandText(std::int32_t band) {
  return Lookup(kBandTexts, band);
}

std::string SatelliteRow(int slot, const DATABASESATELLITEINFO& satellite) {
  // "%.3d" pads the 1-based row number to three digits (slot 4 gives "005"). eastPosition holds
  // tenths, so 192 shows as "(19.2 E)".
  return Format("%.3d ", slot + 1) + satellite.name +
         Format("(%u.%u E)", satellite.eastPosition / 10, satellite.eastPosition % 10);
}

std::string TransponderRow(int slot, const DATABASETRANSPONDERINFO& tp) {
  // The same fec field reads as a service for analog transponders and as an FEC index for digital
  // ones.
  if (tp.analog())
    return Format("%.3d %5d-%5d-%s-%s (A)", slot + 1, tp.frequency, tp.symbolRate, PolarityText(tp.polarity),
                  ServiceText(tp.fec));
  return Format("%.3d %5d-%5d-%s-%s (D)", slot + 1, tp.frequency, tp.symbolRate, PolarityText(tp.polarity),
                FecText(tp.fec));
}

std::string ChannelRow(const DATABASECHANNELINFO& ch, bool analog) {
  // For analog channels the two PIDs show as L and R values, and pcrPid is taken as a band index.
  if (analog) return Format("L(%3d) R(%3d) %s ", ch.videoPid, ch.audioPid, BandText(ch.pcrPid)) + ch.name;
  return Format("%4d %4d %4d ", ch.videoPid, ch.audioPid, ch.pcrPid) + ch.name;
}

std::vector<int> SatelliteRowSlots(const DATABASESATELLITETABLE& db) {
  std::vector<int> slots;
  // Unused slots are skipped, so when there are gaps the row number and the slot number differ.
  for (int s = 0; s < kSatelliteSlots; ++s)
    if (SatelliteSlotUsed(db.satellites[static_cast<std::size_t>(s)])) slots.push_back(s);
  return slots;
}

int TransponderRowCount(const DATABASESATELLITEINFO& satellite) {
  int n = 0;
  while (n < kTransponderSlots && satellite.transponders[static_cast<std::size_t>(n)].frequency != 0) ++n;
  return n;
}

int ChannelRowCount(const DATABASETRANSPONDERINFO& transponder) {
  int n = 0;
  while (n < kChannelSlots && transponder.channels[static_cast<std::size_t>(n)].used()) ++n;
  return n;
}

int FirstUnusedSatelliteSlot(const DATABASESATELLITEINFO* satellites, int count) {
  for (int s = 0; s < count; ++s)
    if (!SatelliteSlotUsed(satellites[s])) return s;
  return -1;
}

int NamedSatelliteSlots(const std::vector<int>& rowSlots) {
  // rowSlots is ascending, so the last slot plus one covers every listed row: {0,1,4} gives 5.
  return rowSlots.empty() ? 0 : rowSlots.back() + 1;
}

int DefinedChannelCount(const DATABASESATELLITEINFO& satellite) {
  int n = 0;
  // Unlike ChannelRowCount, this counts every used channel slot and does not stop at the first
  // unused one.
  for (const auto& tp : satellite.transponders) {
    if (!tp.used()) continue;
    for (const auto& ch : tp.channels) n += ch.used() ? 1 : 0;
  }
  return n;
}

std::string StatusLine(const DATABASESATELLITETABLE& db, int satelliteRows, int selectedSlot) {
  StatusCounts counts;
  // Counts every satellite again on each call; callers that redraw often can keep a StatusCounts
  // and recount one slot.
  counts.CountAll(db);
  return counts.Line(satelliteRows, selectedSlot);
}

void StatusCounts::CountAll(const DATABASESATELLITETABLE& db) {
  for (int s = 0; s < kSatelliteSlots; ++s) Count(db, s);
}

void StatusCounts::Count(const DATABASESATELLITETABLE& db, int slot) {
  // Slots outside the table are ignored and leave the counts as they were.
  if (slot < 0 || slot >= kSatelliteSlots) return;
  const auto& sat = db.satellites[static_cast<std::size_t>(slot)];
  Counts& c = perSatellite_[static_cast<std::size_t>(slot)];
  // Counts every used transponder slot, including any after a zero-frequency gap that
  // TransponderRowCount would stop at.
  c.transponders = static_cast<int>(std::count_if(sat.transponders.begin(), sat.transponders.end(),
                                                  [](const auto& tp) { return tp.used(); }));
  c.channels = DefinedChannelCount(sat);
}

std::string StatusCounts::Line(int satelliteRows, int selectedSlot) const {
  int transponders = 0;
  int channels = 0;
  for (const Counts& c : perSatellite_) {
    transponders += c.transponders;
    channels += c.channels;
  }
  // With no row selected (-1), or any slot out of range, the current satellite count shows 0.
  const int current = selectedSlot >= 0 && selectedSlot < kSatelliteSlots
                          ? perSatellite_[static_cast<std::size_t>(selectedSlot)].channels
                          : 0;
  return Format(
      "All Satellites (%d), All TPs(%d), All define channels(%d), Current satellite define chanenls(%d)",
      satelliteRows, transponders, channels, current);
}

std::vector<DATABASESATELLITEINFO*> SatelliteRows(DATABASESATELLITETABLE& db,
                                                  const std::vector<int>& rowSlots) {
  std::vector<DATABASESATELLITEINFO*> rows;
  rows.reserve(rowSlots.size());
  // at() throws std::out_of_range for a slot past the table instead of pointing outside it.
  for (int s : rowSlots) rows.push_back(&db.satellites.at(static_cast<std::size_t>(s)));
  return rows;
}

std::vector<int> DropOrder(const std::vector<bool>& selected, int target) {
  const int n = static_cast<int>(selected.size());
  if (target < 0 || target >= n) return {};
  const int k = static_cast<int>(std::count(selected.begin(), selected.end(), true));
  // Trace selected {T,F,F,F}, target 2: the unselected rows fill 0 and 1, skip over the one
  // reserved position 2, and fill 3. The selected row then takes 2, giving {1,2,0,3}.
  std::vector<int> order(static_cast<std::size_t>(n), -1);
  int i = 0;
  for (int r = 0; r < n; ++r) {
    if (selected[static_cast<std::size_t>(r)]) continue;
    // When the next free position falls inside the k positions kept for the selected block, it
    // jumps past them.
    if (target <= i && i <= target + k - 1) i = target + k;
    order[static_cast<std::size_t>(i++)] = r;
  }
  // If the unselected rows ran out before target, the block starts right after them. With
  // {F,T,T,T} and target 3 the order is {0,1,2,3}, so nothing moves.
  int j = std::min(i, target);
  for (int r = 0; r < n; ++r)
    if (selected[static_cast<std::size_t>(r)]) order[static_cast<std::size_t>(j++)] = r;
  return order;
}

std::vector<int> KeptRows(const std::vector<bool>& selected) {
  std::vector<int> kept;
  for (std::size_t r = 0; r < selected.size(); ++r)
    if (!selected[r]) kept.push_back(static_cast<int>(r));
  return kept;
}

void DropSatellites(DATABASESATELLITETABLE& db, const std::vector<int>& rowSlots,
                    const std::vector<bool>& selected, int target) {
  // A selection that does not match the row count changes nothing.
  if (selected.size() != rowSlots.size()) return;
  const std::vector<int> order = DropOrder(selected, target);
  if (!order.empty()) ApplyOrder(SatelliteRows(db, rowSlots), order);
}

void DeleteSatellites(DATABASESATELLITETABLE& db, const std::vector<int>& rowSlots,
                      const std::vector<bool>& selected) {
  // An empty list returns early; rowSlots.back() below needs at least one row.
  if (selected.size() != rowSlots.size() || rowSlots.empty()) return;
  const std::vector<int> kept = KeptRows(selected);
  auto slot = [&](std::size_t row) -> DATABASESATELLITEINFO& {
    return db.satellites.at(static_cast<std::size_t>(rowSlots[row]));
  };
  std::size_t i = 0;
  for (; i < kept.size(); ++i)
    if (static_cast<std::size_t>(kept[i]) != i) slot(i) = std::move(slot(static_cast<std::size_t>(kept[i])));
  // The rows left over become empty, and so does every slot after the last row.
  for (; i < rowSlots.size(); ++i)
    db.satellites.at(static_cast<std::size_t>(rowSlots[i])) = DATABASESATELLITEINFO{};
  // Slots past the last listed row are reset as well, so the used slots end without anything after
  // them.
  for (int s = rowSlots.back() + 1; s < kSatelliteSlots; ++s)
    db.satellites[static_cast<std::size_t>(s)] = DATABASESATELLITEINFO{};
}

std::vector<int> SatelliteNameOrder(const DATABASESATELLITETABLE& db, const std::vector<int>& rowSlots) {
  std::vector<std::string> key;
  key.reserve(rowSlots.size());
  // Names compare as std::string does, byte by byte.
  for (int s : rowSlots) key.push_back(db.satellites.at(static_cast<std::size_t>(s)).name);
  return ExchangeSortOrder(std::move(key));
}

std::vector<int> SatelliteDegreeOrder(const DATABASESATELLITETABLE& db, const std::vector<int>& rowSlots) {
  std::vector<std::uint32_t> key;
  key.reserve(rowSlots.size());
  // eastPosition is in tenths, so 19.2 E sorts as 192.
  for (int s : rowSlots) key.push_back(db.satellites.at(static_cast<std::size_t>(s)).eastPosition);
  return ExchangeSortOrder(std::move(key));
}

void SortSatellitesByName(DATABASESATELLITETABLE& db, const std::vector<int>& rowSlots) {
  // Both arguments are evaluated before ApplyOrder runs, so the order reflects the names before
  // any satellite moves.
  ApplyOrder(SatelliteRows(db, rowSlots), SatelliteNameOrder(db, rowSlots));
}

void SortSatellitesByDegree(DATABASESATELLITETABLE& db, const std::vector<int>& rowSlots) {
  ApplyOrder(SatelliteRows(db, rowSlots), SatelliteDegreeOrder(db, rowSlots));
}

std::vector<int> InverseOrder(const std::vector<int>& order) {
  // inverse[order[i]] = i: {1,2,0,3} gives {2,0,1,3}, which moves each row back. Entries outside
  // the range are skipped and leave -1.
  std::vector<int> inverse(order.size(), -1);
  for (std::size_t i = 0; i < order.size(); ++i) {
    const auto from = static_cast<std::size_t>(order[i]);
    if (from < inverse.size()) inverse[from] = static_cast<int>(i);
  }
  return inverse;
}

bool IsIdentityOrder(const std::vector<int>& order) {
  // An empty order passes the loop and counts as the identity.
  for (std::size_t i = 0; i < order.size(); ++i)
    if (static_cast<std::size_t>(order[i]) != i) return false;
  return true;
}

void DropTransponders(DATABASESATELLITEINFO& satellite, const std::vector<bool>& selected, int target) {
  DropInArray(satellite.transponders, selected, target);
}

void DeleteTransponders(DATABASESATELLITEINFO& satellite, const std::vector<bool>& selected) {
  DeleteInArray(satellite.transponders, selected);
}

void SortTranspondersByFrequency(DATABASESATELLITEINFO& satellite, int rows) {
  const int n = BoundedRows(rows);
  auto& tps = satellite.transponders;
  // Exchange sort: each row i takes the smallest frequency after it by swapping. Equal frequencies
  // can change order, and the unsigned cast puts a negative value such as -1 (4294967295) last.
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      if (static_cast<std::uint32_t>(tps[static_cast<std::size_t>(j)].frequency) <
          static_cast<std::uint32_t>(tps[static_cast<std::size_t>(i)].frequency))
        std::swap(tps[static_cast<std::size_t>(i)], tps[static_cast<std::size_t>(j)]);
}

void SortTranspondersKuToC(DATABASESATELLITEINFO& satellite, int rows) {
  // Sorting by frequency first, then partitioning stably, leaves each band in ascending frequency
  // with Ku (from kKuBandFromMHz up) ahead of C.
  SortTranspondersByFrequency(satellite, rows);
  PartitionTransponders(satellite, rows, [](const DATABASETRANSPONDERINFO& tp) {
    return static_cast<std::uint32_t>(tp.frequency) >= static_cast<std::uint32_t>(kKuBandFromMHz);
  });
}

void SortTranspondersAnalogFirst(DATABASESATELLITEINFO& satellite, int rows) {
  PartitionTransponders(satellite, rows, [](const DATABASETRANSPONDERINFO& tp) { return tp.analog(); });
}

void SortTranspondersDigitalFirst(DATABASESATELLITEINFO& satellite, int rows) {
  PartitionTransponders(satellite, rows, [](const DATABASETRANSPONDERINFO& tp) { return !tp.analog(); });
}

int PasteTransponders(DATABASESATELLITEINFO& satellite, int rows, const DATABASESATELLITEINFO& clipboard) {
  int n = BoundedRows(rows);
  int pasted = 0;
  // Copies clipboard slots from 0 until the first zero frequency or until the target is full. With
  // rows 118 and five clipboard transponders, only two are pasted.
  for (int i = 0; i < kTransponderSlots; ++i) {
    const auto& from = clipboard.transponders[static_cast<std::size_t>(i)];
    if (n >= kTransponderSlots || from.frequency == 0) break;
    auto& to = satellite.transponders[static_cast<std::size_t>(n)];
    // Only these four fields are written; the channels already in the target slot stay as they
    // were.
    to.frequency = from.frequency;
    to.symbolRate = from.symbolRate;
    to.polarity = from.polarity;
    to.fec = from.fec;
    ++n;
    ++pasted;
  }
  return pasted;
}

void DropChannels(DATABASETRANSPONDERINFO& transponder, const std::vector<bool>& selected, int target) {
  DropInArray(transponder.channels, selected, target);
}

void DeleteChannels(DATABASETRANSPONDERINFO& transponder, const std::vector<bool>& selected) {
  DeleteInArray(transponder.channels, selected);
}

std::int32_t TextToInt32(std::string_view text, std::int32_t fallback) {
  // Any text ParseDecimal rejects gives the fallback.
  return text::ParseDecimal(text).value_or(fallback);
}

std::string UnsignedText(std::int32_t value) {
  return std::to_string(static_cast<std::uint32_t>(value));
}

std::uint32_t TextToEastDegree(std::string_view text) {
  // Plain decimal notation only (blanks around, sign, digits, one point, exponent); strtold alone would also
  // take "inf", "nan" and hexadecimal.
  std::size_t b = 0, e = text.size();
  while (b < e && IsBlank(text[b])) ++b;
  while (e > b && IsBlank(text[e - 1])) --e;
  const std::string body(text.substr(b, e - b));
  // Only characters of decimal notation may appear, so "inf", "nan" and "0x1p3" give 0 before
  // strtold sees them.
  if (body.empty() || body.find_first_not_of("0123456789.+-eE") != std::string::npos) return 0;
  // At least one digit is needed: "." or "+" alone gives 0.
  if (body.find_first_of("0123456789") == std::string::npos) return 0;
  errno = 0;
  char* end = nullptr;
  const long double value = std::strtold(body.c_str(), &end);
  // strtold must consume the whole body: "1e" stops before the 'e' and gives 0. ERANGE (a value
  // too large or too small) also gives 0.
  if (end != body.c_str() + body.size() || errno == ERANGE) return 0;
  // The default rounding mode sends an exact half to the even neighbour.
  const long double tenths = std::nearbyint(value * 10.0L);
  constexpr long double kLimit = 9.2e18L;  // inside int64
  // 19.25 times 10 is exactly 192.5, which rounds to 192 by the rule above.
  if (!std::isfinite(tenths) || std::fabs(tenths) > kLimit) return 0;
  // A negative value wraps around modulo 2^32: "-1.5" gives -15, stored as 4294967281.
  return static_cast<std::uint32_t>(static_cast<std::int64_t>(tenths));
}

std::string EastDegreeText(std::uint32_t tenths) {
  return Format("%u.%u", tenths / 10, tenths % 10);
}

std::string StoredSatelliteName(std::string name) {
  // Longer names keep only their first kStoredSatelliteNameLength bytes.
  if (name.size() > kStoredSatelliteNameLength) name.resize(kStoredSatelliteNameLength);
  return name;
}

std::string StoredChannelName(std::string name) {
  if (name.size() > kStoredChannelNameLength) name.resize(kStoredChannelNameLength);
  return name;
}

std::int32_t StoredIndex(std::int32_t chosen, std::int32_t previous) {
  // Any negative choice, not only -1, keeps the previous value.
  return chosen < 0 ? previous : chosen;
}

}  // namespace orvane::editor
