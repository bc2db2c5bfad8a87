// Prints, per JPEG of the picture fixtures, what the picture windows cost and make of it: the median time of
// Load (decode, stretch, work file written and read back), of Set (darkening, work file, raw frame, encode
// with the size search) and of decoding the slot for the panel's preview, the encoded bytes at 2,000,000 and
// 3,000,000 bit/s, the fill of the target (or of the slot where the target is larger) and the PSNR-Y of the
// decoded frame against the darkened source.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "common/bench_timing.h"
#include "common/bytes.h"
#include "pictures/bench/bench_support.h"
#include "pictures/library_encoder.h"
#include "pictures/picture_decoder.h"
#include "pictures/picture_pipeline.h"

namespace pics = orvane::pictures;
namespace fs = std::filesystem;

namespace {

constexpr int kRuns = 7;
constexpr int kBrightness = 30;  // the upload window's default
constexpr pics::PictureKind kKind = pics::PictureKind::Opening;

using orvane::bench::Median;
using orvane::bench::MsSince;

}  // namespace

int main() {
  const auto files = orvane::bench::FixtureJpegs();
  if (files.empty()) {
    std::printf("no picture fixtures in ../shared/fixtures/pictures\n");
    return 0;
  }
  std::string t = (fs::temp_directory_path() / "orvane-bench-XXXXXX").string();
  const fs::path work = ::mkdtemp(t.data());
  auto encoder = pics::MakeLibraryEncoder();
  pics::PictureSet set(0x00, *encoder, (work / pics::kWorkFileName).string());
  const std::size_t limit = pics::Geometry(kKind).limit;

  std::printf("Opening slot, brightness %d, median of %d runs; view: the slot decoded for the preview\n",
              kBrightness, kRuns);
  std::printf("%-40s %8s %8s %7s %7s %9s %7s %7s %6s %7s\n", "picture", "load ms", "bit/s", "set ms",
              "view ms", "set+view", "target", "bytes", "fill", "PSNR-Y");
  for (const auto& file : files) {
    std::vector<double> loads;
    try {
      for (int r = 0; r < kRuns; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        set.Load(kKind, file.string());
        loads.push_back(MsSince(t0));
      }
    } catch (const std::exception& e) {
      std::printf("%-40s %s\n", file.filename().c_str(), e.what());
      continue;
    }
    // The darkened source as the encoder sees it, for the PSNR.
    pics::Frame darkened(pics::kFrameBytes);
    for (std::size_t i = 0; i < darkened.size(); ++i)
      darkened[i] = pics::Darken(set.Source(kKind)[i], kBrightness);
    std::vector<std::uint8_t> raw(pics::kFrameBytes);
    pics::ToRawFrame(darkened, raw);
    const auto luma = orvane::bench::LumaOf(raw);

    for (const char* rate : {"2000000", "3000000"}) {
      std::vector<double> sets, views, both;
      pics::SetResult result;
      for (int r = 0; r < kRuns; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        result = set.Set(kKind, {file.string(), kBrightness, rate}, [] { return true; });
        const double setMs = MsSince(t0);
        const auto t1 = std::chrono::steady_clock::now();
        if (result.outcome == pics::SetOutcome::Success)
          pics::DecodeStream(pics::SlotStream(set.Slot(kKind), kKind));
        const double viewMs = MsSince(t1);
        sets.push_back(setMs);
        views.push_back(viewMs);
        both.push_back(setMs + viewMs);
      }
      const std::size_t target = static_cast<std::size_t>(result.bitrate / 200);
      const std::size_t aim = std::min(target, limit);
      std::string psnr = "-";
      if (result.outcome == pics::SetOutcome::Success) {
        char text[16];
        std::snprintf(text, sizeof text, "%.2f",
                      orvane::bench::PsnrY(pics::SlotStream(set.Slot(kKind), kKind), luma));
        psnr = text;
      }
      std::printf("%-40s %8.1f %8s %7.1f %7.1f %9.1f %7zu %7d %5.1f%% %7s%s\n", file.filename().c_str(),
                  Median(loads), rate, Median(sets), Median(views), Median(both), target,
                  result.encodedLength, 100.0 * result.encodedLength / static_cast<double>(aim), psnr.c_str(),
                  result.outcome == pics::SetOutcome::TooBig ? "  Too Big Compressed Size" : "");
    }
  }
  fs::remove_all(work);
  return 0;
}
