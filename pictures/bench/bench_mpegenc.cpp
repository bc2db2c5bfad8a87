// Prints, per JPEG of the picture fixtures, what the still-frame encoder's search reaches with rounded levels
// (the encoder before trellis) and with trellis levels (the encoder now): bytes against the target, PSNR-Y of
// the decoded stream against the coded frame, the quantisers, the encodes run and the median time of the
// search, and the gain in PSNR-Y.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "pictures/bench/bench_support.h"
#include "pictures/mpegenc/still_encoder.h"

namespace fs = std::filesystem;
using namespace orvane::mpegenc;
using orvane::bench::LumaOf;
using orvane::bench::PsnrY;

namespace {

constexpr int kRuns = 7;  // after one warm-up; the median is printed

// The frame the pipeline hands the encoder: decoded, stretched, darkened as Set does, top-down RGB.
bool LoadFrame(const std::string& path, std::vector<std::uint8_t>& frame) {
  try {
    const orvane::pictures::Frame bgr = orvane::pictures::DecodeAndStretch(path);
    frame.resize(orvane::pictures::kFrameBytes);
    orvane::pictures::ToRawFrame(bgr, frame);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

struct Run {
  StillResult result;
  double ms = 0;
  double psnr = 0;
};

Run Measure(StillEncoder& encoder, const std::vector<std::uint8_t>& frame,
            const std::vector<std::uint8_t>& luma, std::int64_t rate, Levels levels) {
  Run run;
  std::vector<double> times;
  for (int i = 0; i <= kRuns; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    encoder.SetFrame(frame);
    run.result = encoder.EncodeToTarget(rate, 131072, levels);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (i > 0) times.push_back(ms);
  }
  std::sort(times.begin(), times.end());
  run.ms = times[times.size() / 2];
  run.psnr = PsnrY(run.result.stream, luma);
  return run;
}

std::string Codes(const StillResult& r) {
  std::string codes = std::to_string(r.coarse_q);
  if (r.fine_q) codes += "/" + std::to_string(r.fine_q);
  return r.levels == Levels::Rounded ? codes + "r" : codes;
}

}  // namespace

int main() {
  const std::vector<fs::path> files = orvane::bench::FixtureJpegs();
  if (files.empty()) {
    std::printf("no picture fixtures in ../shared/fixtures/pictures\n");
    return 0;
  }

  StillEncoder encoder(BuiltInSettings());
  std::printf("median of %d runs; q: coarse/fine quantiser_scale_code, r: rounded levels\n", kRuns);
  std::printf("%-38s %3s %7s %6s | %-22s | %-31s | %6s\n", "", "", "", "", "       rounded (before)",
              "           trellis (now)", "");
  std::printf("%-38s %3s %7s %6s | %6s %7s %7s | %6s %7s %7s %5s %2s | %6s\n", "picture", "brt", "bit/s",
              "target", "bytes", "PSNR-Y", "ms", "bytes", "q", "PSNR-Y", "ms", "n", "dB");
  for (const auto& file : files) {
    std::vector<std::uint8_t> source;
    if (!LoadFrame(file.string(), source)) {
      std::printf("%-38s cannot be decoded\n", file.filename().c_str());
      continue;
    }
    for (int brightness : {100, 30}) {
      std::vector<std::uint8_t> frame(source);
      for (auto& v : frame) v = orvane::pictures::Darken(v, brightness);
      const auto luma = LumaOf(frame);
      for (std::int64_t rate : {2000000, 3000000}) {
        const Run before = Measure(encoder, frame, luma, rate, Levels::Rounded);
        const Run now = Measure(encoder, frame, luma, rate, Levels::Trellis);
        std::printf("%-38s %3d %7lld %6lld | %6zu %7.2f %7.2f | %6zu %7s %7.2f %5.2f %2d | %+6.2f\n",
                    file.filename().c_str(), brightness, static_cast<long long>(rate),
                    static_cast<long long>(now.result.target), before.result.stream.size(), before.psnr,
                    before.ms, now.result.stream.size(), Codes(now.result).c_str(), now.psnr, now.ms,
                    now.result.encodes, now.psnr - before.psnr);
      }
    }
  }
  return 0;
}
