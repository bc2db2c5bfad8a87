// Inside the Korva library: the packed database, packing, defaults. Tests include this to look at the pieces;
// the program uses korva_view.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "channeldb/korva_view.h"
#include "channeldb/records.h"

namespace korva {

// The packed database. Frequencies and symbol rates are stored high byte first.
namespace packed_layout {
inline constexpr std::size_t kSize = 30352;
inline constexpr std::size_t kMarker = 0;
inline constexpr std::size_t kSatelliteBytes = 4;  // 156 x 2: reserved byte, DiSEqC code
inline constexpr std::size_t kIdentifiers = 316;   // 156 x 1: low byte of the identifier
inline constexpr std::size_t kPositions = 472;     // 156 x u16
inline constexpr std::size_t kCount = 784;         // u32: T
inline constexpr std::size_t kTpSatellite = 788;   // 4000 x 1
inline constexpr std::size_t kTpSlot = 4788;       // 4000 x 1
inline constexpr std::size_t kTpData = 8788;       // 4000 x 5
inline constexpr std::size_t kTpDataSize = 5;
inline constexpr std::size_t kSymbolRateLists = 28788;  // 156 x 5 x u16
inline constexpr std::size_t kEndMarker = 30348;
inline constexpr int kTransponderRoom = 4000;
constexpr std::size_t SatelliteReserved(int s) {
  return kSatelliteBytes + 2 * static_cast<std::size_t>(s);
}
constexpr std::size_t SatelliteDiseqc(int s) {
  return SatelliteReserved(s) + 1;
}
constexpr std::size_t Identifier(int s) {
  return kIdentifiers + static_cast<std::size_t>(s);
}
constexpr std::size_t Position(int s) {
  return kPositions + 2 * static_cast<std::size_t>(s);
}
static_assert(kTpData + kTransponderRoom * kTpDataSize == kSymbolRateLists);
static_assert(kSymbolRateLists +
                  static_cast<std::size_t>(kSatelliteSlots) * image_layout::kSymbolRateListEntries * 2 ==
              kEndMarker);
static_assert(kEndMarker + 4 == kSize);
}  // namespace packed_layout

using PackedDatabase = std::array<std::uint8_t, packed_layout::kSize>;

// Recomputes one satellite's SymbolRateList inside a SatelliteImage.
void ComputeSymbolRateList(std::span<std::uint8_t> image, int satellite);
// SatelliteImage (its SymbolRateLists recomputed in place) -> PackedDatabase. Returns the number of used
// transponders it met, stored or not.
int Pack(std::span<std::uint8_t> image, PackedDatabase& packed);
// PackedDatabase -> SatelliteImage; markers not valid: the defaults instead (and `packed` becomes them).
UnpackReport Unpack(PackedDatabase& packed, std::span<std::uint8_t> image);
// Builds the default database into `image`.
void BuildDefaults(std::span<std::uint8_t> image);

struct DefaultSatelliteRow {
  std::uint16_t east;  // whole degrees
  std::uint8_t identifier;
  std::uint8_t diseqc;
  std::uint8_t transponders;
};
// The fields in the order of the generated table's columns (data/ writes its rows positionally); the 2 bytes
// of padding per row are not worth a second order.
// NOLINTNEXTLINE(clang-analyzer-optin.performance.Padding): see above
struct DefaultTransponder {
  std::uint16_t frequency;
  std::uint8_t polarity;
  std::uint16_t symbolRate;
  std::uint8_t fec;
};
std::span<const DefaultSatelliteRow> DefaultSatelliteTable();
std::span<const DefaultTransponder> DefaultTransponders();

// The six picture blocks every saved file carries.
std::span<const std::uint8_t> DefaultPictureBlock(int index);

// The same over the bytes of a file already read (at most 65536 are used).
LoadReport LoadBytes(std::span<const std::uint8_t> file, std::uint8_t* image, std::uint8_t* names,
                     std::uint8_t* channels);

}  // namespace korva
