// Prints the throughput and the stream sizes of the LZSS coders on 2 MiB inputs: the classic coder, Korva's
// (which must write the same bytes) and LzssCompress (the shortest stream, for software images).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

#include "channeldb/lzss.h"
#include "channeldb/reference/lzss_inputs.h"
#include "channeldb/reference/lzss_reference.h"
#include "common/bench_timing.h"
#include "pictures/lzsscompress/lzsscompress.h"

namespace {
using orvane::bench::BestSeconds;
using orvane::bench::Clock;

void BenchLzss() {
  constexpr std::size_t kSize = 2 * 1024 * 1024;
  constexpr int kRounds = 3;
  const std::pair<const char*, std::vector<std::uint8_t>> inputs[] = {
      {"random", testdata::Random(kSize, 1)},
      {"text-like", testdata::TextLike(kSize, 2)},
      {"executable", testdata::Executable(kSize)},
  };
  // All three coders run on the same bytes in memory, each best of the same number of rounds. Korva's coder
  // writes the classic coder's bytes; LzssCompress (software images) writes the shortest stream.
  std::printf("LZSS encode, 2 MiB in memory, single thread, best of %d rounds each:\n", kRounds);
  std::printf("  %-10s  %-32s %9s %7s %8s %8s  %s\n", "input", "coder", "bytes", "ratio", "seconds", "MiB/s",
              "vs classic");
  std::vector<std::uint8_t> send(LZSS_SEND_BUFFER_SIZE);
  for (const auto& [name, data] : inputs) {
    const double mib = data.size() / 1048576.0;
    std::vector<std::uint8_t> ref;
    const double classic = BestSeconds(kRounds, [&] { ref = ReferenceLzssEncode(data); });
    std::vector<std::uint8_t> out;
    const double korva = BestSeconds(kRounds, [&] { orvane::lzss::Encode(data, out); });
    std::int32_t length = -1;
    const double shortest = BestSeconds(kRounds, [&] {
      LzssCompress(data.data(), static_cast<std::int32_t>(data.size()), send.data(), &length);
    });
    auto row = [&](const char* input, const char* coder, std::size_t bytes, double seconds, bool compare) {
      std::printf("  %-10s  %-32s %9zu %7.3f %8.3f %8.1f", input, coder, bytes, double(bytes) / data.size(),
                  seconds, mib / seconds);
      if (compare)
        std::printf("  %+.2f%% size, %.2fx time", 100.0 * (double(bytes) / ref.size() - 1.0),
                    seconds / classic);
      std::printf("\n");
    };
    row(name, "classic transcription", ref.size(), classic, false);
    row("", out == ref ? "Korva's coder (identical)" : "Korva's coder (DIFFERS)", out.size(), korva, true);
    row("", "LzssCompress (shortest stream)", static_cast<std::size_t>(length), shortest, true);
    std::vector<std::uint8_t> back(data.size());
    const double dec = BestSeconds(kRounds, [&] { orvane::lzss::Decode(out, back); });
    std::printf("  %-10s  %-32s %35.1f\n", "", "decode (Korva)", mib / dec);
  }
}

}  // namespace

int main() {
  BenchLzss();
  return 0;
}
