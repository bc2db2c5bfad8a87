// orvane-cli satcodx: the SatCoDX import and the Internet download without a window.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "channeldb/include/korva.h"
#include "channeldb/records.h"
#include "cli/command.h"
#include "common/latin1_utf8.h"
#include "editor/database_files.h"
#include "satcodx/satcodx_download.h"
#include "satcodx/satcodx_import.h"
#include "urlfetch/include/quonel.h"

namespace {

using namespace orvane::satcodx;
using orvane::text::Latin1ToUtf8;

// The list pads names to this width in characters.
constexpr long kListNameWidth = 40;

constexpr char kUsage[] =
    "usage: orvane-cli satcodx [--dir DIR] COMMAND\n"
    "  import [OUT.tpd]      import ./satcodx.imp and ./import/*, print the satellite rows, save a database "
    "image\n"
    "  list                  print the satellites of ./satcodx.imp with their row numbers (from 1)\n"
    "  download --all        fetch every listing of the index, then import\n"
    "  download ROW...       fetch the listings of these rows (numbers from 'list'), then import\n"
    "--dir DIR sets the working folder (default: the current folder). Names are printed as UTF-8.\n"
    "download exits with 1 when a listing could not be fetched (each failure is printed), 2 for bad "
    "arguments.\n";

// Counts only the transponders whose used() is true, across every satellite.
int TransponderCount(const DATABASESATELLITETABLE& db) {
  int n = 0;
  for (const auto& s : db.satellites)
    for (const auto& t : s.transponders) n += t.used() ? 1 : 0;
  return n;
}

void PrintModel(const DATABASESATELLITETABLE& db) {
  const auto rows = ImportSatelliteRows(db);
  for (const auto& r : rows) std::printf("%s\n", Latin1ToUtf8(r.text).c_str());
  std::printf("satellites %d, transponders %d\n", static_cast<int>(rows.size()), TransponderCount(db));
}

// The counts go to stdout, and each refused name goes to stderr as a separate line.
void PrintReport(const ImportReport& r) {
  std::printf("index lines %d, listings read %d, missing %d, left out for want of slots %d\n", r.indexLines,
              r.listingsRead, r.listingsMissing, r.listingsLeftOut);
  std::printf("transponders past 120 left out %d, records with a polarisation digit 4-9 passed over %d\n",
              r.transpondersLeftOut, r.recordsUnmapped);
  for (const auto& refused : r.refusedNames)
    std::fprintf(stderr, "orvane-cli satcodx: passed over %s\n", Latin1ToUtf8(refused).c_str());
}

// The three tables are heap-allocated and passed to SaveDatabaseFile along with the number of
// import rows.
int Save(const DATABASESATELLITETABLE& db, const std::string& out) {
  auto image = std::make_unique<SatelliteImage>();
  auto names = std::make_unique<SatelliteNameTable>();
  auto channels = std::make_unique<ChannelTable>();
  const auto outcome = orvane::editor::SaveDatabaseFile(
      out, db, static_cast<int>(ImportSatelliteRows(db).size()), *image, *names, *channels);
  if (!outcome.ok()) {
    std::fprintf(stderr, "orvane-cli satcodx: %s\n", orvane::editor::SaveFailureText(out, outcome).c_str());
    return 1;
  }
  // Saved, but what a file cannot hold is said, as the editor says it.
  for (const auto& loss : orvane::editor::SaveLossTexts(out, outcome))
    std::fprintf(stderr, "orvane-cli satcodx: warning: %s\n", loss.c_str());
  std::printf("saved %s\n", out.c_str());
  return 0;
}

int Import(const std::filesystem::path& dir, const std::vector<std::string>& args) {
  // import takes at most one argument, OUT; without it nothing is saved.
  if (args.size() > 1) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  auto db = std::make_unique<DATABASESATELLITETABLE>();
  try {
    const ImportReport report = ImportSatcodx(*db, dir);
    std::printf("%s\n", report.caption.c_str());
    PrintModel(*db);
    PrintReport(report);
  } catch (const SatcodxError& e) {
    std::fprintf(stderr, "orvane-cli satcodx: %s\n", e.what());
    // The model is printed after a failure too, so whatever the import had loaded before it
    // stopped can be seen.
    PrintModel(*db);  // what the model holds after the failure
    return 1;
  }
  return args.empty() ? 0 : Save(*db, args[0]);
}

// Rows are numbered from 1, as the editor numbers its satellites; `download ROW...` takes these numbers.
int List(const std::filesystem::path& dir) {
  // Counts rows across the callback calls, giving the numbers that download takes.
  int r = 0;
  try {
    ReadSelectionRows(dir, [&](const SelectionRow& row) {
      const std::string text = Latin1ToUtf8(row.text);
      // (padded by characters, not by the bytes UTF-8 takes)
      const auto chars = std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; });
      // A name of 40 characters or more gets no padding.
      const std::string pad(chars < kListNameWidth ? static_cast<std::size_t>(kListNameWidth - chars) : 0,
                            ' ');
      std::printf("%3d  %s%s %s\n", ++r, text.c_str(), pad.c_str(), Latin1ToUtf8(row.address).c_str());
    });
  } catch (const SatcodxError& e) {
    std::fprintf(stderr, "orvane-cli satcodx: %s\n", e.what());
    return 1;
  }
  return 0;
}

int Download(const std::filesystem::path& dir, const std::vector<std::string>& args) {
  if (args.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // --all counts only as the sole argument; in "--all 3" it is parsed as a row number and refused.
  const bool all = args.size() == 1 && args[0] == "--all";
  std::vector<long> wanted;  // row numbers of 'list', from 1
  for (const auto& a : all ? std::vector<std::string>{} : args) {
    char* end = nullptr;
    const long row = std::strtol(a.c_str(), &end, 10);
    // Refuses empty text, trailing characters ("3x") and numbers below 1 ("0", "-2"); a number
    // above the row count is caught after the rows are counted.
    if (a.empty() || *end != '\0' || row < 1) {
      std::fprintf(stderr, "orvane-cli satcodx: '%s' is not a row number of 'list'\n", a.c_str());
      return 2;
    }
    wanted.push_back(row);
  }
  int rows = 0;
  try {
    // A first pass counts the rows, so every row number is checked before anything is fetched.
    ReadSelectionRows(dir, [&](const SelectionRow&) { ++rows; });
  } catch (const SatcodxError& e) {
    std::fprintf(stderr, "orvane-cli satcodx: %s\n", e.what());
    return 1;
  }
  // One flag per row, all set for --all and all clear otherwise.
  std::vector<bool> marked(static_cast<std::size_t>(rows), all);
  for (const long row : wanted) {
    if (row > rows) {
      std::fprintf(stderr, "orvane-cli satcodx: %ld is not a row number of 'list' (1 to %d)\n", row, rows);
      return 2;
    }
    // A row given twice is just marked again.
    marked[static_cast<std::size_t>(row - 1)] = true;
  }

  auto db = std::make_unique<DATABASESATELLITETABLE>();
  auto buffer = std::make_unique<DownloadBuffer>();
  DownloadHooks hooks;
  hooks.setCaption = [](const std::string& c) {
    std::printf("%s\n", c.c_str());
    // The flush makes each caption show while the download is still running.
    std::fflush(stdout);
  };
  try {
    const DownloadReport report = DownloadAndLoad(*db, marked, *buffer, &OpenUrl, hooks, dir);
    // With row arguments at least one row is marked, so this is reached with --all on a list that
    // has no rows.
    if (report.marked == 0) {
      std::printf("no row marked: nothing fetched\n");
      return 0;
    }
    for (const auto& f : report.fetches) {
      const std::string url = Latin1ToUtf8(f.url);
      // Fetches hold 0-based rows; + 1 prints the numbers that list shows.
      std::printf("row %d %s: result %d, stage %d, status %d, %d bytes%s%s\n", f.row + 1, url.c_str(),
                  f.result, f.stage, f.status, f.size, f.written ? ", written to import/" : ", not written",
                  f.error.empty() ? "" : (" (" + f.error + ")").c_str());
      if (!f.written)
        std::fprintf(stderr, "orvane-cli satcodx: row %d %s: failed, %s\n", f.row + 1, url.c_str(),
                     FetchFailure(f).c_str());
    }
    PrintModel(*db);
    PrintReport(report.import);
    // The listings that were fetched are still imported and printed first; the status becomes 1
    // when any fetch failed.
    if (report.failed() > 0) {
      std::fprintf(stderr, "orvane-cli satcodx: %d of %d listings could not be fetched\n", report.failed(),
                   report.marked);
      return 1;
    }
  } catch (const SatcodxError& e) {
    std::fprintf(stderr, "orvane-cli satcodx: %s\n", e.what());
    PrintModel(*db);
    return 1;
  }
  return 0;
}

// args is taken by value because --dir and the subcommand are erased from it.
int Run(std::vector<std::string> args) {
  std::filesystem::path dir = ".";
  // --dir is recognised only as the first two arguments.
  if (args.size() >= 2 && args[0] == "--dir") {
    dir = args[1];
    args.erase(args.begin(), args.begin() + 2);
  }
  // --help or -h anywhere after --dir prints the usage to stdout with status 0.
  for (const auto& a : args)
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
  if (args.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string cmd = args[0];
  args.erase(args.begin());
  if (cmd == "import") return Import(dir, args);
  // list with further arguments falls through to the usage.
  if (cmd == "list" && args.empty()) return List(dir);
  if (cmd == "download") return Download(dir, args);
  std::fputs(kUsage, stderr);
  return 2;
}

// NOLINTNEXTLINE(cert-err58-cpp): registered at start-up, where a failure ends the program anyway
orvane::cli::Registrar reg({"satcodx", "SatCoDX import and Internet download (import, list, download)",
                            [](const std::vector<std::string>& args) { return Run(args); }});

}  // namespace
