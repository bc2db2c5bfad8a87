/*
 * Reduces what the readers parse to what the database holds: tunings from kHz and symbols/s to MHz
 * and ksym/s, polarity and FEC codes or words to the database's indexes, and a lamedb service to a
 * channel or to the kind it is left out as. Decimal and hexadecimal fields throw SourceError
 * naming the file and line. Left-out counts gather in the ReadReport under the left_out kind texts
 * through LeaveOut. After reading, DropSatellitesLeftEmpty uses the reader's per-satellite flags
 * to remove satellites whose every transponder was left out.
 */
#include <charconv>

#include "channelimport/reader_support_internal.h"
#include "common/decimal.h"
#include "common/latin1_utf8.h"
#include "editor/editor_core.h"

namespace orvane::channelimport {

namespace {

constexpr std::int64_t kKhzPerMhz = 1000;
constexpr std::int64_t kSymbolsPerKsym = 1000;
constexpr std::int32_t kFecIndexes = 6;  // AUTO, 1/2, 2/3, 3/4, 5/6, 7/8

// lamedb service types and the video types of its cached c:05 entry.
constexpr std::int64_t kServiceTv = 1;
constexpr std::int64_t kServiceRadio = 2;
constexpr std::int64_t kServiceMpeg2Hd = 17;
constexpr std::int64_t kServiceH264Sd = 22;
constexpr std::int64_t kServiceH264Hd = 25;
constexpr std::int64_t kServiceHevc = 31;
constexpr std::int64_t kServiceHevcUhd = 32;
constexpr std::int64_t kVideoMpeg2 = 0;
constexpr std::int64_t kVideoH264 = 1;
constexpr std::int64_t kVideoHevc = 7;

// Rounds to nearest, halves up, for non-negative values: 11,778,500 kHz gives (11,778,500 + 500) /
// 1000 = 11,779 MHz, while 11,778,499 gives 11,778.
std::int32_t RoundedThousandths(std::int64_t value) {
  return static_cast<std::int32_t>((value + 500) / 1000);
}

}  // namespace

// A count of 0 or less adds nothing, so no kind is entered in report.leftOut without something
// left out.
void LeaveOut(ReadReport& report, const char* kind, int count) {
  if (count > 0) report.leftOut[kind] += count;
}

// The count rises before the comparison, so the error comes at record kMaxRecords + 1, and count_
// stops there long before it could overflow.
void RecordCounter::Count(int line) {
  if (++count_ > kMaxRecords)
    throw SourceError(path_, line,
                      "more than " + std::to_string(kMaxRecords) +
                          " satellites, transponders and services: no channel list is that long");
}

// The name is converted first and cut afterwards; Latin-1 has one byte per character, so the cut
// never splits one. Each name counts at most once as replaced and once as cut.
std::string StoredName(std::string_view utf8, std::size_t maxBytes, ReadReport& report) {
  bool replaced = false;
  std::string name = text::Utf8ToLatin1(utf8, &replaced);
  if (replaced) ++report.namesReplaced;
  if (name.size() > maxBytes) {
    name.resize(maxBytes);
    ++report.namesCut;
  }
  return name;
}

std::optional<SourceTransponder> ToDatabaseUnits(const SatelliteTuning& tuning, const Origin& origin) {
  // The upper bounds are checked on the raw 64-bit values before RoundedThousandths narrows them
  // to 32 bits.
  if (tuning.frequencyKhz < kLowestSatelliteKhz || tuning.symbolsPerSecond < 0) return std::nullopt;
  if (tuning.frequencyKhz > (kMax16 + 1) * kKhzPerMhz ||
      tuning.symbolsPerSecond > (kMax16 + 1) * kSymbolsPerKsym)
    return std::nullopt;
  SourceTransponder tp;
  tp.frequency = RoundedThousandths(tuning.frequencyKhz);
  tp.symbolRate = RoundedThousandths(tuning.symbolsPerSecond);
  // Rounding may carry a value just under the limit over it; a symbol rate of 0 would read as analog.
  if (tp.frequency > kMax16 || tp.symbolRate > kMax16 || tp.symbolRate == 0) return std::nullopt;
  tp.polarity = tuning.polarity;
  tp.fec = tuning.fec;
  tp.origin = origin;
  return tp;
}

std::optional<std::int32_t> PolarityFromCode(std::int64_t code) {
  if (code < 0 || code > 3) return std::nullopt;
  // Parity does the mapping: 0 and 2 give index 0, 1 and 3 give index 1.
  return static_cast<std::int32_t>(code % 2);  // 2 (left) with H, 3 (right) with V
}

std::optional<std::int32_t> PolarityFromText(std::string_view text) {
  // The database's own texts for indexes 0 and 1 are tried first, then the long and circular
  // words.
  for (std::int32_t i = 0; i < 2; ++i)
    if (EqualsNoCase(text, editor::PolarityText(i))) return i;
  for (const char* h : {"HORIZONTAL", "L", "LEFT"})
    if (EqualsNoCase(text, h)) return 0;
  for (const char* v : {"VERTICAL", "R", "RIGHT"})
    if (EqualsNoCase(text, v)) return 1;
  return std::nullopt;
}

std::int32_t FecFromCode(std::int64_t code) {
  // Zero, negative and codes above 5 all give 0, AUTO.
  return code >= 1 && code <= 5 ? static_cast<std::int32_t>(code) : 0;
}

std::optional<std::int32_t> FecFromText(std::string_view text) {
  // The database's own texts ("AUTO", "1/2" .. "7/8", as the lists and the CSV export write them), then the
  // FECs it has no index for.
  static constexpr const char* kAuto[] = {"NONE", "1/4", "1/3", "2/5", "3/5", "4/5", "6/7", "8/9", "9/10"};
  for (std::int32_t i = 0; i < kFecIndexes; ++i)
    if (EqualsNoCase(text, editor::FecText(i))) return i;
  for (const char* other : kAuto)
    if (EqualsNoCase(text, other)) return 0;
  return std::nullopt;
}

// The order of the checks decides which kind a service counts as: a TV service with a cached video
// type other than MPEG-2 is counted by that type before audio or PIDs are looked at, so type 1
// with video type 1 and no audio counts as H.264 SD.
std::optional<SourceChannel> ChannelOfService(const ServicePids& s, const char*& leftOutKind) {
  namespace k = left_out;
  const bool tv = s.serviceType == kServiceTv;
  // A TV service without a cached video type is taken as MPEG-2.
  if (tv && s.videoType && *s.videoType != kVideoMpeg2) {
    leftOutKind = *s.videoType == kVideoH264   ? k::kH264SdServices
                  : *s.videoType == kVideoHevc ? k::kHevcServices
                                               : k::kOtherVideoServices;
    return std::nullopt;
  }
  if (!tv && s.serviceType != kServiceRadio) {
    switch (s.serviceType) {
      case kServiceMpeg2Hd:
        leftOutKind = k::kMpeg2HdServices;
        break;
      case kServiceH264Sd:
        leftOutKind = k::kH264SdServices;
        break;
      case kServiceH264Hd:
        leftOutKind = k::kH264HdServices;
        break;
      case kServiceHevc:
      case kServiceHevcUhd:
        leftOutKind = k::kHevcServices;
        break;
      default:
        leftOutKind = k::kDataAndOther;
    }
    return std::nullopt;
  }
  // A PID of 0 counts as no PID, for audio here and for a TV service's video below.
  if (!s.audio || *s.audio == 0) {
    leftOutKind = k::kWithoutMpegAudio;
    return std::nullopt;
  }
  if (tv && (!s.video || *s.video == 0)) {
    leftOutKind = k::kTvWithoutVideo;
    return std::nullopt;
  }
  const std::int64_t video = tv ? *s.video : 0;
  // Radio keeps video PID 0. Without a cached PCR, TV uses its video PID and radio its audio PID:
  // radio with audio 256 gets PCR 256.
  const std::int64_t pcr = s.pcr ? *s.pcr : tv ? video : *s.audio;
  if (video > kMaxPid || *s.audio > kMaxPid || pcr < 0 || pcr > kMaxPid) {
    leftOutKind = k::kServicesPidAbove8191;
    return std::nullopt;
  }
  SourceChannel ch;
  ch.videoPid = static_cast<std::int32_t>(video);
  ch.audioPid = static_cast<std::int32_t>(*s.audio);
  ch.pcrPid = static_cast<std::int32_t>(pcr);
  return ch;
}

std::int64_t DecimalField(std::string_view text, const std::string& file, int line) {
  const auto value = text::ParseDecimal(text);
  if (!value) throw SourceError(file, line, text::NotAnIntegerMessage(text));
  return *value;
}

std::int64_t HexField(std::string_view text, const std::string& file, int line) {
  // Eight digits at most: namespaces are 32-bit, everything else less.
  std::uint32_t value = 0;
  const char* end = text.data() + text.size();
  // Base 16 takes no "0x" prefix and no sign, so either stops early and fails the stop check; more
  // than 32 bits fails with a range error.
  const auto [stop, ec] = std::from_chars(text.data(), end, value, 16);
  if (text.empty() || text.size() > 8 || ec != std::errc() || stop != end)
    throw SourceError(file, line, "'" + std::string(text) + "' is not a valid hexadecimal value");
  return value;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    // Only ASCII a to z are folded; Latin-1 and UTF-8 bytes must match exactly.
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

void DropSatellitesLeftEmpty(SourceFile& file, const std::vector<bool>& hadTransponders) {
  std::vector<SourceSatellite> kept;
  kept.reserve(file.satellites.size());
  for (std::size_t i = 0; i < file.satellites.size(); ++i) {
    auto& sat = file.satellites[i];
    // A satellite that is now empty is dropped only when its flag says the file gave it
    // transponders; an empty satellite without a flag stays. The kept satellites keep their order.
    if (sat.transponders.empty() && i < hadTransponders.size() && hadTransponders[i])
      LeaveOut(file.report, left_out::kSatellitesWithoutDvbS);
    else
      kept.push_back(std::move(sat));
  }
  file.satellites = std::move(kept);
}

}  // namespace orvane::channelimport
