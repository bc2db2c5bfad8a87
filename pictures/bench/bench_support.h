// What the picture benchmarks share: the fixture photos, a frame's BT.601 luma, and the PSNR-Y of an MPEG-2
// stream decoded by libavcodec against it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "pictures/picture_decoder.h"
#include "pictures/picture_pipeline.h"

namespace orvane::bench {

namespace fs = std::filesystem;

inline std::vector<fs::path> FixtureJpegs() {
  const fs::path dir = fs::path(ORVANE_SHARED_DIR) / "fixtures" / "pictures";
  std::vector<fs::path> files;
  if (fs::is_directory(dir))
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().extension() == ".jpg") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

// Studio-range luma of a top-down RGB frame.
inline std::vector<std::uint8_t> LumaOf(const std::vector<std::uint8_t>& rgb) {
  std::vector<std::uint8_t> y(pictures::kFramePixels);
  for (std::size_t i = 0; i < y.size(); ++i)
    y[i] = static_cast<std::uint8_t>(std::lround(
        16.0 + (65.481 * rgb[i * 3] + 128.553 * rgb[i * 3 + 1] + 24.966 * rgb[i * 3 + 2]) / 255.0));
  return y;
}

// PSNR-Y of the stream as libavcodec decodes it against `luma`; 0 when nothing decodes.
inline double PsnrY(std::span<const std::uint8_t> stream, const std::vector<std::uint8_t>& luma) {
  std::vector<std::uint8_t> decoded;
  try {
    decoded = pictures::DecodeStream(stream).luma;
  } catch (const pictures::StreamError&) {
    return 0;
  }
  double sse = 0;
  for (std::size_t i = 0; i < decoded.size(); ++i) {
    const double d = static_cast<double>(decoded[i]) - luma[i];
    sse += d * d;
  }
  return 10 * std::log10(255.0 * 255.0 * pictures::kFramePixels / std::max(sse, 1.0));
}

}  // namespace orvane::bench
