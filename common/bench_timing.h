// For benchmarks: the figures they print from repeated runs of a piece of work.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace orvane::bench {

using Clock = std::chrono::steady_clock;

// Milliseconds from `t0` to now.
inline double MsSince(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// The shortest of `runs` runs of `f`, in seconds.
inline double BestSeconds(int runs, const std::function<void()>& f) {
  double best = 1e9;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = Clock::now();
    f();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
  }
  return best;
}

// The middle value (of an even count, the upper of the two middle ones); 0 for none.
inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace orvane::bench
