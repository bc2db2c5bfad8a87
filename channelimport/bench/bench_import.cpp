// Reading today's channel data: a full-size satellites.xml (212 satellites x 16 transponders, made up), a
// 2,000-service lamedb (made up) and Debian's scan tables for DVB-S (the whole folder, from disk). For each:
// the read time (median of several runs) and the peak heap memory of one read; then the plan of merging it
// into the built-in defaults, the report the import window shows and the apply, timed the same way. Memory is
// counted at the allocator (every operator new), as the kernel's peak-RSS mark is not kept exactly on every
// system.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "channeldb/include/korva.h"
#include "channeldb/records.h"
#include "channelimport/bench/synthetic_sources.h"
#include "channelimport/channel_sources.h"
#include "channelimport/merge.h"
#include "common/bench_timing.h"
#include "common/heap_peak.h"
#include "editor/database_report.h"

namespace {

using orvane::bench::PeakMiB;
using orvane::bench::ResetPeak;
using orvane::channelimport::SourceFile;
constexpr int kRuns = 15;
constexpr double kGoalMs = 100;
constexpr const char* kScanTables = "/usr/share/dvb/dvb-s";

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

// Merges `files` into the built-in defaults as the import window does: a first plan, the same plan made again
// into the storage of the first (every check box and mode change), the report the window shows, and the
// apply. Median times and the peak memory of each.
void MeasureMerge(const std::vector<SourceFile>& files) {
  namespace ci = orvane::channelimport;
  auto image = std::make_unique<SatelliteImage>();
  auto names = std::make_unique<SatelliteNameTable>();
  auto channels = std::make_unique<ChannelTable>();
  auto model = std::make_unique<DATABASESATELLITETABLE>();
  DELVO_LoadDefaultData(image->bytes.data());
  ImageToModel(*image, *names, *channels, *model);

  struct Figure {
    std::vector<double> ms;
    double peak = 0;
    void Add(double t) {
      ms.push_back(t);
      peak = std::max(peak, PeakMiB());
    }
    double Median() const { return orvane::bench::Median(ms); }
  } plan, again, report, apply;
  const auto since = orvane::bench::MsSince;
  ci::ImportPlan reused = ci::PlanImport(*model, files, {});
  for (int run = 0; run < kRuns; ++run) {
    ResetPeak();
    auto t0 = std::chrono::steady_clock::now();
    const ci::ImportPlan fresh = ci::PlanImport(*model, files, {});
    plan.Add(since(t0));

    ResetPeak();
    t0 = std::chrono::steady_clock::now();
    ci::PlanImport(*model, files, {}, reused);
    again.Add(since(t0));

    ResetPeak();
    t0 = std::chrono::steady_clock::now();
    const std::string text =
        orvane::editor::DiffReport(*model, *reused.result, reused.diff, "a", "b") + ci::LeftOutReport(reused);
    report.Add(since(t0));

    auto target = std::make_unique<DATABASESATELLITETABLE>(*model);
    ResetPeak();
    t0 = std::chrono::steady_clock::now();
    ci::ApplyImport(reused, *target);
    apply.Add(since(t0));
  }
  std::printf(
      "  merged into the built-in defaults: %d of 3,999 transponders, %d of 400 channels after, %zu "
      "things left out, %zu satellites changed\n",
      reused.transponders, reused.channels, reused.leftOut.size(), reused.changedSlots.size());
  std::printf(
      "  plan: median %.2f ms, peak memory %.2f MiB; made again into the same plan: median %.2f ms, peak "
      "memory %.2f MiB\n",
      plan.Median(), plan.peak, again.Median(), again.peak);
  std::printf(
      "  comparison report and left-out list: median %.2f ms; apply: median %.2f ms, peak memory %.2f "
      "MiB (goal < %.0f ms each)\n",
      report.Median(), apply.Median(), apply.peak, kGoalMs);
}

}  // namespace

int main() {
  namespace ci = orvane::channelimport;
  const std::string xml = ci::bench::SyntheticSatellitesXml();
  Measure("satellites.xml, 212 satellites x 16 transponders", xml.size() / 1e6,
          [&] { return std::vector<SourceFile>{ci::ParseSource(xml, "satellites.xml")}; });
  MeasureMerge({ci::ParseSource(xml, "satellites.xml")});

  const std::string lamedb = ci::bench::SyntheticLamedb();
  Measure("lamedb, 2,000 services", lamedb.size() / 1e6,
          [&] { return std::vector<SourceFile>{ci::ParseSource(lamedb, "lamedb")}; });
  MeasureMerge({ci::ParseSource(lamedb, "lamedb")});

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
  MeasureMerge(ci::ReadSources(kScanTables));
  return 0;
}
