// What the program asks of the Korva library beyond its three C exports, exported from the shared library as
// C++: a load that reports what it found (for the file checker), the same without touching the library's
// carried-over state (comparing, exporting, judging a file), and a save measured without writing; with the
// layout of the file those reports speak of.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "channeldb/include/korva.h"

namespace korva {

inline constexpr std::uint32_t kFileMarker = 0xBAB0BAB0;
inline constexpr std::uint32_t kPackedMarker = 0xBAB0C0FF;

// The database image file.
namespace file_layout {
inline constexpr std::size_t kSize = KORVA_DATABASE_FILE_SIZE;
inline constexpr std::size_t kMarker = 0x0000;
inline constexpr std::size_t kLength = 0x0004;  // L1
inline constexpr std::size_t kData = 0x0008;
inline constexpr std::size_t kEndMarker = 0x6FFC;
inline constexpr std::size_t kMaxLength = kEndMarker - kData;  // 28660
inline constexpr std::size_t kOuterBlockSize = 0x7000;         // what a load carries over
inline constexpr std::size_t kKeyTableBlock = 0x6F00;  // kept by loading and saving while L1 <= 0x6EF8
struct PictureBlock {
  std::size_t offset;
  std::size_t size;
};
inline constexpr std::array<PictureBlock, 6> kPictureBlocks = {
    {{0x7000, 3072}, {0x7C00, 5960}, {0x9800, 3072}, {0xA400, 8139}, {0xC800, 3072}, {0xD400, 9880}}};
static_assert(kMaxLength == 28660);
}  // namespace file_layout

// The inner image, the outer block decompressed.
namespace inner_layout {
inline constexpr std::size_t kSize = 0xB000;
inline constexpr std::size_t kMarker = 0x0000;
inline constexpr std::size_t kLength = 0x0004;  // L2
inline constexpr std::size_t kData = 0x0008;
inline constexpr std::size_t kEndMarker = 0x3FFC;
inline constexpr std::size_t kMaxLength = kEndMarker - kData;  // 16372
inline constexpr std::size_t kNames = 0x4000;
inline constexpr std::size_t kChannels = 0x6000;
static_assert(kMaxLength == 16372);
static_assert(kNames + KORVA_SATELLITE_NAME_TABLE_SIZE <= kChannels);
static_assert(kChannels + KORVA_CHANNEL_TABLE_SIZE <= kSize);
}  // namespace inner_layout

struct UnpackReport {
  bool markersValid = false;
  std::uint32_t storedCount = 0;  // T as stored
  std::uint32_t beyondRoom = 0;   // T above the 4000 entries there is room for
  int outOfGrid = 0;              // entries naming slots outside the grid
  int repeated = 0;               // entries naming a slot an earlier entry filled (the first one wins)
};

// What a load found, for checkers.
struct LoadReport {
  bool fileRead = false;
  std::string readError;  // why the file could not be read ("cannot read PATH: reason")
  std::size_t fileSize = 0;
  bool outerMarkersValid = false;
  std::uint32_t storedL1 = 0;
  std::size_t innerBytes = 0;  // bytes the outer block decoded to
  bool innerOverflow = false;  // the stream held more than 45056 bytes
  bool innerMarkersValid = false;
  std::uint32_t storedL2 = 0;
  std::size_t packedBytes = 0;
  bool packedOverflow = false;
  UnpackReport unpack;
};
// DELVO_LoadNewData with a report of what was found.
KORVA_EXPORT LoadReport LoadFile(const char* path, std::uint8_t* image, std::uint8_t* names,
                                 std::uint8_t* channels);
// LoadFile for reading a file beside the one in use (comparing, exporting): the library's own state (the
// packed database and the outer block a later save carries over) is left as it was.
KORVA_EXPORT LoadReport ExamineFile(const char* path, std::uint8_t* image, std::uint8_t* names,
                                    std::uint8_t* channels);
// ExamineFile over the bytes of a file already read.
KORVA_EXPORT LoadReport ExamineBytes(std::span<const std::uint8_t> file, std::uint8_t* image,
                                     std::uint8_t* names, std::uint8_t* channels);
// What DELVO_SaveNewData would make of the three buffers, without writing anything or touching the library's
// state: the coded sizes of the packed database and of the inner image (0 when not reached) and the result as
// far as they decide it (KORVA_SAVE_OK, KORVA_SAVE_PACKED_TOO_BIG or KORVA_SAVE_INNER_TOO_BIG). A database of
// a few thousand varied transponders can need more room than the file has although it holds fewer than 3999.
struct SaveMeasure {
  int result = KORVA_SAVE_OK;
  std::size_t packedBytes = 0;
  std::size_t innerBytes = 0;
};
KORVA_EXPORT SaveMeasure MeasureSave(const std::uint8_t* image, const std::uint8_t* names,
                                     const std::uint8_t* channels);

}  // namespace korva
