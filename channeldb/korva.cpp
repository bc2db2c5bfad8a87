/*
 * Implements the Korva C interface: the defaults, loading and saving of the 64 KB database image
 * file. A load copies the file's first block into the carried-over state and decodes an inner
 * image from it with the lzss Decode. From that inner image it decodes the packed database and
 * unpacks it into the caller's satellite image; names and channels are copied straight out of the
 * inner image. A save runs the other way: Pack the image, encode it into a new inner image with
 * names and channels, encode that into the outer block, add the picture blocks and write the whole
 * file. Everything passes through one process-wide State. ExamineFile and ExamineBytes restore
 * that state afterwards, and MeasureSave codes into buffers of its own.
 */
#include "channeldb/include/korva.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "channeldb/korva_internal.h"
#include "channeldb/lzss.h"
#include "common/bytes.h"
#include "common/file_io.h"

namespace bytes = orvane::bytes;
using orvane::lzss::Decode;
using orvane::lzss::Encode;

namespace korva {
namespace {

using Span = std::span<std::uint8_t>;
using CSpan = std::span<const std::uint8_t>;

// The library's process-wide state: the current packed database and the carried-over outer block.
struct State {
  // The current packed database. It is replaced by every load, by the default load and by every
  // save, even a save that fails its size checks.
  PackedDatabase packed{};
  // The first block of the last file loaded or saved; a save keeps whatever lies past its new
  // compressed data.
  std::array<std::uint8_t, file_layout::kOuterBlockSize> outerBlock{};
  // The satellite image the library works on: loads unpack into it, and saves copy the caller's
  // image into it.
  std::array<std::uint8_t, KORVA_SATELLITE_IMAGE_SIZE> working{};
};

State& GetState() {
  // One State for the whole process, built on first use; nothing locks it.
  static State state;
  return state;
}

bool PackedMarkersValid(const PackedDatabase& p) {
  return bytes::GetU32LE(p, packed_layout::kMarker) == kPackedMarker &&
         bytes::GetU32LE(p, packed_layout::kEndMarker) == kPackedMarker;
}

}  // namespace

// Lists the symbol rates of a satellite's used transponders, most frequent first, ties in order of
// first appearance, then zeros. Example: rates 27500, 22000, 27500 give 27500, 22000, 0, …
void ComputeSymbolRateList(Span image, int satellite) {
  using namespace image_layout;
  struct Rate {
    std::uint16_t rate;
    int count;
  };
  Rate rates[kTransponderSlots];
  int distinct = 0, used = 0;
  for (int t = 0; t < kTransponderSlots; ++t) {
    if (bytes::GetU32LE(image, UsedFlag(satellite, t)) != 1) continue;
    ++used;
    const std::uint16_t sr = bytes::GetU16LE(image, Transponder(satellite, t) + kTpSymbolRate);
    Rate* found = std::find_if(rates, rates + distinct, [sr](const Rate& r) { return r.rate == sr; });
    if (found == rates + distinct)
      rates[distinct++] = {sr, 1};
    else
      ++found->count;
  }
  int taken = 0;
  // Counting down from the number of used transponders puts each rate in the list once, at its own
  // count; the list stops when it is full.
  for (int count = used; count >= 1 && taken < kSymbolRateListEntries; --count)
    for (int i = 0; i < distinct && taken < kSymbolRateListEntries; ++i)
      if (rates[i].count == count) bytes::PutU16LE(image, SymbolRateEntry(satellite, taken++), rates[i].rate);
  for (; taken < kSymbolRateListEntries; ++taken)
    bytes::PutU16LE(image, SymbolRateEntry(satellite, taken), 0);
}

// Recomputes every satellite's symbol rate list in the image, then fills the packed database.
// Returns the number of used transponders seen, which exceeds the number stored when there are
// more than kMaxStoredTransponders.
int Pack(Span image, PackedDatabase& packed) {
  using namespace image_layout;
  namespace pl = packed_layout;
  for (int s = 0; s < kSatelliteSlots; ++s) ComputeSymbolRateList(image, s);
  packed.fill(0);
  bytes::PutU32LE(packed, pl::kMarker, kPackedMarker);
  bytes::PutU32LE(packed, pl::kEndMarker, kPackedMarker);
  for (int s = 0; s < kSatelliteSlots; ++s) {
    const std::size_t base = Satellite(s);
    bytes::PutU8(packed, pl::SatelliteReserved(s), bytes::GetU8(image, base + kReserved));
    bytes::PutU8(packed, pl::SatelliteDiseqc(s), bytes::GetU8(image, base + kDiseqc));
    // Only the identifier's low byte is packed.
    bytes::PutU8(packed, pl::Identifier(s), bytes::GetU8(image, base + kIdentifier));
    bytes::PutU16LE(packed, pl::Position(s), bytes::GetU16LE(image, base + kEastPosition));
  }
  int stored = 0, seen = 0;
  for (int s = 0; s < kSatelliteSlots; ++s) {
    for (int t = 0; t < kTransponderSlots; ++t) {
      if (bytes::GetU32LE(image, UsedFlag(s, t)) != 1) continue;
      ++seen;
      // Past the limit, transponders are still counted in seen but not stored.
      if (stored == kMaxStoredTransponders) continue;
      const std::size_t o = Transponder(s, t);
      const std::size_t d = pl::kTpData + static_cast<std::size_t>(stored) * pl::kTpDataSize;
      bytes::PutU8(packed, pl::kTpSatellite + stored, s);
      bytes::PutU8(packed, pl::kTpSlot + stored, t);
      // The packed entries hold frequency and symbol rate big-endian, unlike the little-endian
      // image.
      bytes::PutU16BE(packed, d, bytes::GetU16LE(image, o + kTpFrequency));
      bytes::PutU16BE(packed, d + 2, bytes::GetU16LE(image, o + kTpSymbolRate));
      // Polarity goes in the high nibble and FEC in the low one: polarity 1 and FEC 3 give 0x13.
      bytes::PutU8(
          packed, d + 4,
          ((bytes::GetU8(image, o + kTpPolarity) & 0x0F) << 4) | (bytes::GetU8(image, o + kTpFec) & 0x0F));
      ++stored;
    }
  }
  bytes::PutU32LE(packed, pl::kCount, static_cast<std::uint32_t>(stored));
  for (int s = 0; s < kSatelliteSlots; ++s)
    bytes::PutBytes(
        packed, pl::kSymbolRateLists + 10 * static_cast<std::size_t>(s),
        bytes::Slice(CSpan(image), SymbolRateEntry(s, 0), 2 * std::size_t{kSymbolRateListEntries}));
  return seen;
}

// Zeroes the image, then fills slots from the default rows in order, taking each row's
// transponders one after another from the shared list. Slots past the rows get only their index as
// identifier.
void BuildDefaults(Span image) {
  using namespace image_layout;
  std::fill(image.begin(), image.end(), 0);
  bytes::PutU32LE(image, kSatelliteCount, kSatelliteSlots);
  const auto rows = DefaultSatelliteTable();
  const auto tps = DefaultTransponders();
  std::size_t next = 0;
  for (int s = 0; s < kSatelliteSlots; ++s) {
    const std::size_t base = Satellite(s);
    // Each satellite claims every transponder slot; only the slots with the used flag hold
    // transponders.
    bytes::PutU16LE(image, base + kTransponderCount, kTransponderSlots);
    if (s >= static_cast<int>(rows.size())) {
      bytes::PutU32LE(image, base + kIdentifier, static_cast<std::uint32_t>(s));
      continue;
    }
    const auto& row = rows[s];
    bytes::PutU8(image, base + kDiseqc, row.diseqc);
    bytes::PutU32LE(image, base + kIdentifier, row.identifier);
    bytes::PutU16LE(image, base + kEastPosition, row.east);
    for (int t = 0; t < row.transponders && next < tps.size(); ++t, ++next) {
      const std::size_t o = Transponder(s, t);
      bytes::PutU16LE(image, o + kTpFrequency, tps[next].frequency);
      bytes::PutU8(image, o + kTpPolarity, tps[next].polarity);
      bytes::PutU16LE(image, o + kTpSymbolRate, tps[next].symbolRate);
      bytes::PutU8(image, o + kTpFec, tps[next].fec);
      bytes::PutU32LE(image, UsedFlag(s, t), 1);
    }
    ComputeSymbolRateList(image, s);
  }
}

// A packed database without its markers is replaced by the defaults and repacked, so the state
// holds a valid one; markersValid stays false.
UnpackReport Unpack(PackedDatabase& packed, Span image) {
  using namespace image_layout;
  namespace pl = packed_layout;
  UnpackReport report;
  if (!PackedMarkersValid(packed)) {
    BuildDefaults(image);
    Pack(image, packed);
    return report;
  }
  report.markersValid = true;
  std::fill(image.begin(), image.end(), 0);
  bytes::PutU32LE(image, kSatelliteCount, kSatelliteSlots);
  for (int s = 0; s < kSatelliteSlots; ++s) {
    const std::size_t base = Satellite(s);
    bytes::PutU8(image, base + kReserved, bytes::GetU8(packed, pl::SatelliteReserved(s)));
    bytes::PutU8(image, base + kDiseqc, bytes::GetU8(packed, pl::SatelliteDiseqc(s)));
    bytes::PutU32LE(image, base + kIdentifier, bytes::GetU8(packed, pl::Identifier(s)));
    bytes::PutU16LE(image, base + kEastPosition, bytes::GetU16LE(packed, pl::Position(s)));
    // The count is the full slot count; the used flags tell which slots hold transponders.
    bytes::PutU16LE(image, base + kTransponderCount, kTransponderSlots);
    bytes::PutBytes(image, base + kSymbolRateList,
                    bytes::Slice(CSpan(packed), pl::kSymbolRateLists + 10 * static_cast<std::size_t>(s), 10));
  }
  // A count beyond the room of the arrays is corrupt: take the entries there are room for.
  report.storedCount = bytes::GetU32LE(packed, pl::kCount);
  const int count = static_cast<int>(std::min<std::uint32_t>(report.storedCount, pl::kTransponderRoom));
  // A stored count 100 above the room reads as many entries as there is room for and reports 100
  // beyond.
  report.beyondRoom = report.storedCount - static_cast<std::uint32_t>(count);
  for (int i = 0; i < count; ++i) {
    const int s = bytes::GetU8(packed, pl::kTpSatellite + i);
    const int t = bytes::GetU8(packed, pl::kTpSlot + i);
    if (s >= kSatelliteSlots || t >= kTransponderSlots) {
      ++report.outOfGrid;
      continue;
    }
    // Each slot is stored once; a repeat (such as the zero tail behind a corrupt count) must not overwrite.
    if (bytes::GetU32LE(image, UsedFlag(s, t)) == 1) {
      ++report.repeated;
      continue;
    }
    const std::size_t d = pl::kTpData + static_cast<std::size_t>(i) * pl::kTpDataSize;
    const std::size_t o = Transponder(s, t);
    bytes::PutU32LE(image, UsedFlag(s, t), 1);
    bytes::PutU16LE(image, o + kTpFrequency, bytes::GetU16BE(packed, d));
    bytes::PutU16LE(image, o + kTpSymbolRate, bytes::GetU16BE(packed, d + 2));
    const std::uint8_t pf = bytes::GetU8(packed, d + 4);
    // Undoes Pack's nibble packing: 0x13 gives polarity 1 and FEC 3.
    bytes::PutU8(image, o + kTpPolarity, pf >> 4);
    bytes::PutU8(image, o + kTpFec, pf & 0x0F);
  }
  return report;
}

// A read failure leaves the byte vector empty, which LoadBytes treats as an all-zero file: no
// markers, so default satellites and zeroed names and channels.
LoadReport LoadFile(const char* path, std::uint8_t* image, std::uint8_t* names, std::uint8_t* channels) {
  std::vector<std::uint8_t> file;
  std::string readError;
  try {
    file = orvane::files::ReadFileStart(path, file_layout::kSize);
  } catch (const orvane::files::FileError& e) {
    readError = e.what();  // no error for the caller: it loads as the defaults
  }
  LoadReport report = LoadBytes(file, image, names, channels);
  report.fileRead = readError.empty();
  report.readError = std::move(readError);
  return report;
}

namespace {

// Runs a load and then puts the library's state back as it was.
template <class Load>
LoadReport LeavingStateAlone(Load load) {
  State& st = GetState();
  const auto kept = std::make_unique<State>(st);
  LoadReport report = load();
  st = *kept;
  return report;
}

}  // namespace

LoadReport ExamineFile(const char* path, std::uint8_t* image, std::uint8_t* names, std::uint8_t* channels) {
  return LeavingStateAlone([&] { return LoadFile(path, image, names, channels); });
}

LoadReport ExamineBytes(std::span<const std::uint8_t> file, std::uint8_t* image, std::uint8_t* names,
                        std::uint8_t* channels) {
  LoadReport report = LeavingStateAlone([&] { return LoadBytes(file, image, names, channels); });
  // Bytes already in memory count as read.
  report.fileRead = true;
  return report;
}

LoadReport LoadBytes(std::span<const std::uint8_t> bytesRead, std::uint8_t* image, std::uint8_t* names,
                     std::uint8_t* channels) {
  namespace fl = file_layout;
  namespace il = inner_layout;
  State& st = GetState();
  LoadReport report;
  // Bytes past the end of a short file count as zero.
  auto file = std::make_unique<std::array<std::uint8_t, fl::kSize>>();
  file->fill(0);
  report.fileSize = std::min(bytesRead.size(), file->size());
  std::copy_n(bytesRead.begin(), report.fileSize, file->begin());
  // Every load replaces the carried-over block, even from a file without markers.
  std::copy_n(file->begin(), fl::kOuterBlockSize, st.outerBlock.begin());

  const Span nameTable(names, KORVA_SATELLITE_NAME_TABLE_SIZE);
  const Span channelTable(channels, KORVA_CHANNEL_TABLE_SIZE);
  // Cleared so that, when a block below is not decoded, Unpack finds no markers and builds the
  // defaults.
  st.packed.fill(0);
  report.outerMarkersValid = bytes::GetU32LE(*file, fl::kMarker) == kFileMarker &&
                             bytes::GetU32LE(*file, fl::kEndMarker) == kFileMarker;
  if (report.outerMarkersValid) {
    // Lengths beyond their room are corrupt; decode what lies inside the room and stop at the target's end.
    report.storedL1 = bytes::GetU32LE(*file, fl::kLength);
    // The length is clamped to its room, and Decode stops at the end of its target and reports an
    // overflow.
    const std::size_t l1 = std::min<std::size_t>(report.storedL1, fl::kMaxLength);
    auto inner = std::make_unique<std::array<std::uint8_t, il::kSize>>();
    inner->fill(0);
    const auto r1 = Decode(bytes::Slice(CSpan(*file), fl::kData, l1), *inner);
    report.innerBytes = r1.written;
    report.innerOverflow = r1.overflow;
    report.innerMarkersValid = bytes::GetU32LE(*inner, il::kMarker) == kFileMarker &&
                               bytes::GetU32LE(*inner, il::kEndMarker) == kFileMarker;
    if (report.innerMarkersValid) {
      report.storedL2 = bytes::GetU32LE(*inner, il::kLength);
      const std::size_t l2 = std::min<std::size_t>(report.storedL2, il::kMaxLength);
      const auto r2 = Decode(bytes::Slice(CSpan(*inner), il::kData, l2), st.packed);
      report.packedBytes = r2.written;
      report.packedOverflow = r2.overflow;
    }
    // Names and channels come from the inner image even when its markers are wrong; whatever was
    // not decoded reads as zero.
    bytes::PutBytes(nameTable, 0, bytes::Slice(CSpan(*inner), il::kNames, nameTable.size()));
    bytes::PutBytes(channelTable, 0, bytes::Slice(CSpan(*inner), il::kChannels, channelTable.size()));
  } else {
    std::fill(nameTable.begin(), nameTable.end(), 0);
    std::fill(channelTable.begin(), channelTable.end(), 0);
  }
  // Unpacked into the working image, then copied out whole to the caller's buffer.
  report.unpack = Unpack(st.packed, st.working);
  std::copy(st.working.begin(), st.working.end(), image);
  return report;
}

namespace {

// Korva's result for a failed write, with errno set to the system's reason (EINVAL where there is none, such
// as a target that is no regular file).
int SaveFailure(const orvane::files::FileError& e) {
  errno = e.error() != 0 ? e.error() : EINVAL;
  // Space, quota, I/O and file-size errors mean the write itself failed; every other error,
  // including a refused target, means the file could not be created.
  switch (e.error()) {
    case ENOSPC:
    case EDQUOT:
    case EIO:
    case EFBIG:
      return KORVA_SAVE_WRITE_FAILED;
    default:
      return KORVA_SAVE_CANNOT_CREATE;
  }
}

// Turns the file layer's exception into a Korva result, so nothing throws past here.
int WriteWhole(const std::string& path, CSpan data) {
  try {
    orvane::files::WriteFileWhole(path, data);
    return KORVA_SAVE_OK;
  } catch (const orvane::files::FileError& e) {
    return SaveFailure(e);
  }
}

// The two coded blocks of a save: the packed database of `working` (its SymbolRateLists recomputed into
// `packed`), then the inner image around it. `result` tells which of them does not fit its room.
struct CodedBlocks {
  int result = KORVA_SAVE_OK;
  std::vector<std::uint8_t> packed, inner;
};

CodedBlocks Code(Span working, PackedDatabase& packed, const std::uint8_t* names,
                 const std::uint8_t* channels) {
  namespace fl = file_layout;
  namespace il = inner_layout;
  CodedBlocks coded;
  // Pack also rewrites the symbol rate lists inside `working`, which is why callers pass a copy of
  // the caller's image.
  Pack(working, packed);
  coded.packed = Encode(packed);
  // The packed block is checked first; when it is too big the inner block is not built and stays
  // empty.
  if (coded.packed.size() > il::kMaxLength) {
    coded.result = KORVA_SAVE_PACKED_TOO_BIG;
    return coded;
  }
  auto inner = std::make_unique<std::array<std::uint8_t, il::kSize>>();
  inner->fill(0);
  bytes::PutU32LE(*inner, il::kMarker, kFileMarker);
  bytes::PutU32LE(*inner, il::kLength, static_cast<std::uint32_t>(coded.packed.size()));
  bytes::PutBytes(*inner, il::kData, coded.packed);
  bytes::PutU32LE(*inner, il::kEndMarker, kFileMarker);
  bytes::PutBytes(*inner, il::kNames, CSpan(names, KORVA_SATELLITE_NAME_TABLE_SIZE));
  bytes::PutBytes(*inner, il::kChannels, CSpan(channels, KORVA_CHANNEL_TABLE_SIZE));
  coded.inner = Encode(*inner);
  if (coded.inner.size() > fl::kMaxLength) coded.result = KORVA_SAVE_INNER_TOO_BIG;
  return coded;
}

int Save(const char* path, const std::uint8_t* image, const std::uint8_t* names,
         const std::uint8_t* channels) {
  namespace fl = file_layout;
  State& st = GetState();
  // The caller's buffer is const and Pack writes into the image, so the image is copied into
  // working first.
  std::copy_n(image, st.working.size(), st.working.begin());
  // st.packed is overwritten here even when a size check then fails.
  const CodedBlocks coded = Code(st.working, st.packed, names, channels);
  if (coded.result != KORVA_SAVE_OK) return coded.result;
  const std::vector<std::uint8_t>& innerCoded = coded.inner;

  // The outer block keeps whatever lies past the new compressed data (the carried-over area).
  auto outer = st.outerBlock;
  bytes::PutU32LE(outer, fl::kMarker, kFileMarker);
  bytes::PutU32LE(outer, fl::kLength, static_cast<std::uint32_t>(innerCoded.size()));
  bytes::PutBytes(outer, fl::kData, innerCoded);
  bytes::PutU32LE(outer, fl::kEndMarker, kFileMarker);

  auto file = std::make_unique<std::array<std::uint8_t, fl::kSize>>();
  file->fill(0);
  std::copy(outer.begin(), outer.end(), file->begin());
  // Default picture blocks are written at their fixed offsets after the outer block has been
  // copied in.
  for (int b = 0; b < static_cast<int>(fl::kPictureBlocks.size()); ++b)
    bytes::PutBytes(*file, fl::kPictureBlocks[b].offset, DefaultPictureBlock(b));

  const int result = WriteWhole(path, *file);
  if (result == KORVA_SAVE_OK) st.outerBlock = outer;
  return result;
}

}  // namespace

// Runs the same coding as a save on copies of its own, so the library state is left alone and no
// file is written. The sizes show how close each block is to its room.
SaveMeasure MeasureSave(const std::uint8_t* image, const std::uint8_t* names, const std::uint8_t* channels) {
  SaveMeasure m;
  try {
    auto working = std::make_unique<std::array<std::uint8_t, KORVA_SATELLITE_IMAGE_SIZE>>();
    auto packed = std::make_unique<PackedDatabase>();
    std::copy_n(image, working->size(), working->begin());
    const CodedBlocks coded = Code(*working, *packed, names, channels);
    m.result = coded.result;
    m.packedBytes = coded.packed.size();
    m.innerBytes = coded.inner.size();
  } catch (const std::bad_alloc&) {
    m.result = KORVA_SAVE_INTERNAL_ERROR;
  }
  return m;
}

}  // namespace korva

extern "C" {

KORVA_EXPORT std::uint8_t* DELVO_LoadDefaultData(std::uint8_t* satellite_image) {
  if (!satellite_image) return nullptr;
  try {
    korva::State& st = korva::GetState();
    // The defaults also become the packed database; the carried-over outer block is left as it
    // was.
    korva::BuildDefaults(st.working);
    korva::Pack(st.working, st.packed);
    std::copy(st.working.begin(), st.working.end(), satellite_image);
    return satellite_image;
  } catch (...) {
    return nullptr;
  }
}

KORVA_EXPORT std::uint8_t* DELVO_LoadNewData(const char* path, std::uint8_t* satellite_image,
                                             std::uint8_t* satellite_name_table,
                                             std::uint8_t* channel_table) {
  // Any null argument returns null before anything is touched; an exception also yields null.
  if (!path || !satellite_image || !satellite_name_table || !channel_table) return nullptr;
  try {
    korva::LoadFile(path, satellite_image, satellite_name_table, channel_table);
    return satellite_image;
  } catch (...) {
    return nullptr;
  }
}

KORVA_EXPORT std::int32_t DELVO_SaveNewData(const char* path, const std::uint8_t* satellite_image,
                                            const std::uint8_t* satellite_name_table,
                                            const std::uint8_t* channel_table) {
  // An empty path counts as a bad argument too.
  if (!path || !*path || !satellite_image || !satellite_name_table || !channel_table)
    return KORVA_SAVE_BAD_ARGUMENT;
  try {
    return korva::Save(path, satellite_image, satellite_name_table, channel_table);
  } catch (const std::bad_alloc&) {
    return KORVA_SAVE_INTERNAL_ERROR;
  } catch (...) {
    return KORVA_SAVE_INTERNAL_ERROR;
  }
}

}  // extern "C"
