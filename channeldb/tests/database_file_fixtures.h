// Database image files for tests that judge files: a sound one, and a sound one whose compressed data reach
// into the key table block at 0x6F00 (a save keeps that block only while they end before it).
#pragma once

#include <array>
#include <cstdint>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "channeldb/include/korva.h"
#include "channeldb/records.h"
#include "common/bytes.h"

namespace orvane::test {

// The built-in defaults saved at `path` with `fillEntries` bytes of the channel table's entries random (the
// count stays 0, so no entry is read back). Returns DELVO_SaveNewData's result and the stored L1 in `l1`.
inline int SaveDefaultsWithNoise(const std::string& path, std::size_t fillEntries,
                                 std::uint32_t* l1 = nullptr) {
  auto image = std::make_unique<SatelliteImage>();
  auto names = std::make_unique<SatelliteNameTable>();
  auto channels = std::make_unique<ChannelTable>();
  DELVO_LoadDefaultData(image->bytes.data());
  std::mt19937 rng(7);
  for (std::size_t i = 0; i < fillEntries && channel_layout::kFirstEntry + i < channel_layout::kEndMarker;
       ++i)
    channels->bytes[channel_layout::kFirstEntry + i] = static_cast<std::uint8_t>(rng());
  const int result =
      DELVO_SaveNewData(path.c_str(), image->bytes.data(), names->bytes.data(), channels->bytes.data());
  if (l1 && result == KORVA_SAVE_OK) {
    std::array<std::uint8_t, 8> head{};
    std::ifstream(path, std::ios::binary).read(reinterpret_cast<char*>(head.data()), head.size());
    *l1 = bytes::GetU32LE(head, 4);
  }
  return result;
}

// A sound database image file whose compressed data end past 0x6F00 (L1 above 0x6EF8). False when none
// could be made.
inline bool SaveDatabaseReachingKeyBlock(const std::string& path) {
  constexpr std::uint32_t kKeyBlockFree = 0x6F00 - 8;
  std::size_t low = 0, high = channel_layout::kEndMarker - channel_layout::kFirstEntry;
  while (low < high) {  // the least noise that pushes L1 past the key table block
    const std::size_t mid = (low + high) / 2;
    std::uint32_t l1 = 0;
    const int r = SaveDefaultsWithNoise(path, mid, &l1);
    if (r == KORVA_SAVE_INNER_TOO_BIG || (r == KORVA_SAVE_OK && l1 > kKeyBlockFree))
      high = mid;
    else
      low = mid + 1;
  }
  std::uint32_t l1 = 0;
  return SaveDefaultsWithNoise(path, low, &l1) == KORVA_SAVE_OK && l1 > kKeyBlockFree;
}

}  // namespace orvane::test
