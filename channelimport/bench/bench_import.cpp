// Reading today's channel data: a full-size satellites.xml (212 satellites x 16 transponders, made up), a
// 2,000-service lamedb (made up) and Debian's scan tables for DVB-S (the whole folder, from disk). For each:
// the read time (median of several runs) and the peak heap memory of one read. Memory is counted at the
// allocator (every operator new), as the kernel's peak-RSS mark is not kept exactly on every system.
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "channelimport/bench/synthetic_sources.h"
#include "channelimport/channel_sources.h"

namespace {
std::atomic<long long> g_live{0};
std::atomic<long long> g_peak{0};

void* Counted(std::size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (p == nullptr) throw std::bad_alloc();
  const long long now = g_live += static_cast<long long>(malloc_usable_size(p));
  long long peak = g_peak.load();
  while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
  }
  return p;
}
void Uncounted(void* p) {
  if (p == nullptr) return;
  g_live -= static_cast<long long>(malloc_usable_size(p));
  std::free(p);
}
}  // namespace

void* operator new(std::size_t n) {
  return Counted(n);
}
void* operator new[](std::size_t n) {
  return Counted(n);
}
void operator delete(void* p) noexcept {
  Uncounted(p);
}
void operator delete[](void* p) noexcept {
  Uncounted(p);
}
void operator delete(void* p, std::size_t) noexcept {
  Uncounted(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  Uncounted(p);
}

namespace {

using orvane::channelimport::SourceFile;
constexpr int kRuns = 15;
constexpr double kGoalMs = 100;
constexpr const char* kScanTables = "/usr/share/dvb/dvb-s";

long long g_base = 0;
void ResetPeak() {
  g_base = g_live.load();
  g_peak = g_base;
}
double PeakMiB() {
  return static_cast<double>(g_peak.load() - g_base) / 1048576.0;
}

struct Counts {
  int files = 0, satellites = 0, transponders = 0, channels = 0, leftOut = 0;
};
Counts CountOf(const std::vector<SourceFile>& files) {
  Counts c;
  for (const auto& f : files) {
    ++c.files;
    for (const auto& [kind, n] : f.report.leftOut) c.leftOut += n;
    for (const auto& s : f.satellites) {
      ++c.satellites;
      for (const auto& t : s.transponders) {
        ++c.transponders;
        c.channels += static_cast<int>(t.channels.size());
      }
    }
  }
  return c;
}

// Runs `read` kRuns times (after one run that warms caches) and prints the median time and the peak memory.
void Measure(const char* what, double inputMB, const std::function<std::vector<SourceFile>()>& read) {
  read();
  std::vector<double> ms;
  double peak = 0;
  Counts counts;
  for (int run = 0; run < kRuns; ++run) {
    ResetPeak();
    const auto t0 = std::chrono::steady_clock::now();
    const auto files = read();
    const auto t1 = std::chrono::steady_clock::now();
    peak = std::max(peak, PeakMiB());
    ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    counts = CountOf(files);
  }
  std::sort(ms.begin(), ms.end());
  std::printf("%s (%.2f MB, %d file%s): %d satellites, %d transponders, %d channels, %d left out\n", what,
              inputMB, counts.files, counts.files == 1 ? "" : "s", counts.satellites, counts.transponders,
              counts.channels, counts.leftOut);
  std::printf("  read: median %.2f ms (min %.2f, max %.2f; %d runs; goal < %.0f ms), peak memory %.2f MiB\n",
              ms[ms.size() / 2], ms.front(), ms.back(), kRuns, kGoalMs, peak);
}

}  // namespace

int main() {
  namespace ci = orvane::channelimport;
  const std::string xml = ci::bench::SyntheticSatellitesXml();
  Measure("satellites.xml, 212 satellites x 16 transponders", xml.size() / 1e6,
          [&] { return std::vector<SourceFile>{ci::ParseSource(xml, "satellites.xml")}; });

  const std::string lamedb = ci::bench::SyntheticLamedb();
  Measure("lamedb, 2,000 services", lamedb.size() / 1e6,
          [&] { return std::vector<SourceFile>{ci::ParseSource(lamedb, "lamedb")}; });

  std::error_code ec;
  if (!std::filesystem::is_directory(kScanTables, ec)) {
    std::printf("%s is not there (Debian's dtv-scan-tables): its figures are skipped\n", kScanTables);
    return 0;
  }
  double bytes = 0;
  for (const auto& e : std::filesystem::directory_iterator(kScanTables, ec))
    if (e.is_regular_file(ec)) bytes += static_cast<double>(e.file_size(ec));
  Measure("the scan tables of /usr/share/dvb/dvb-s, read from disk", bytes / 1e6,
          [&] { return ci::ReadSources(kScanTables); });
  return 0;
}
