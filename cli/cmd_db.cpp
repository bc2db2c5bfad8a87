// orvane-cli db: look at, check, create, export, compare and merge database image files without the editor
// window.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "channeldb/database_check.h"
#include "channeldb/include/korva.h"
#include "channeldb/records.h"
#include "channelimport/channel_sources.h"
#include "channelimport/merge.h"
#include "cli/command.h"
#include "common/file_io.h"
#include "common/latin1_utf8.h"
#include "editor/database_files.h"
#include "editor/database_report.h"
#include "editor/editor_core.h"

namespace {

using orvane::text::Latin1ToUtf8;

struct Buffers {
  std::unique_ptr<SatelliteImage> image = std::make_unique<SatelliteImage>();
  std::unique_ptr<SatelliteNameTable> names = std::make_unique<SatelliteNameTable>();
  std::unique_ptr<ChannelTable> channels = std::make_unique<ChannelTable>();
  std::unique_ptr<DATABASESATELLITETABLE> db = std::make_unique<DATABASESATELLITETABLE>();
};

// Show, export and diff work on what the file holds: a file that is not a sound database image file is
// refused with the reason, as the editor refuses it (`db defaults` writes the defaults the library would give
// instead).
bool LoadModel(const char* verb, const std::string& path, Buffers& b) {
  const std::string error = orvane::editor::ReadDatabaseFile(path, *b.db);
  if (!error.empty()) std::fprintf(stderr, "orvane-cli db %s: %s\n", verb, error.c_str());
  return error.empty();
}

// The editor's three lists, nested: each satellite row, its transponder rows, their channel rows.
int Show(const std::string& path) {
  Buffers b;
  if (!LoadModel("show", path, b)) return 2;
  const auto& db = *b.db;
  const std::vector<int> slots = orvane::editor::SatelliteRowSlots(db);
  std::string out;
  auto line = [&out](const std::string& latin1) { out += Latin1ToUtf8(latin1) + '\n'; };
  for (const int s : slots) {
    const auto& sat = db.satellites[static_cast<std::size_t>(s)];
    line(orvane::editor::SatelliteRow(s, sat));
    const int tps = orvane::editor::TransponderRowCount(sat);
    for (int t = 0; t < tps; ++t) {
      const auto& tp = sat.transponders[static_cast<std::size_t>(t)];
      line("    " + orvane::editor::TransponderRow(t, tp));
      const int chs = orvane::editor::ChannelRowCount(tp);
      for (int c = 0; c < chs; ++c)
        line("        " + orvane::editor::ChannelRow(tp.channels[static_cast<std::size_t>(c)], tp.analog()));
    }
  }
  line(orvane::editor::StatusLine(db, static_cast<int>(slots.size()), -1));
  std::fputs(out.c_str(), stdout);
  return 0;
}

int Check(const std::string& path) {
  Buffers b;
  const orvane::channeldb::DatabaseCheck check = orvane::channeldb::CheckDatabaseFile(path, b.db.get());
  for (const auto& l : check.lines) {
    if (l.problem)
      std::printf("problem: %s%s%s\n", l.text.c_str(), l.effect.empty() ? "" : "; ", l.effect.c_str());
    else
      std::printf("%s\n", l.text.c_str());
  }
  if (!check.imageFile) return 1;
  const std::vector<int> slots = orvane::editor::SatelliteRowSlots(*b.db);
  std::printf("%s\n", orvane::editor::StatusLine(*b.db, static_cast<int>(slots.size()), -1).c_str());
  std::printf(check.sound() ? "no problems found\n" : "%d problem(s) found\n", check.problems());
  return check.sound() ? 0 : 1;
}

int Defaults(const std::string& out) {
  Buffers b;
  DELVO_LoadDefaultData(b.image->bytes.data());
  const int result =
      DELVO_SaveNewData(out.c_str(), b.image->bytes.data(), b.names->bytes.data(), b.channels->bytes.data());
  if (result != KORVA_SAVE_OK) {
    orvane::editor::SaveOutcome outcome;
    outcome.result = result;
    outcome.savedErrno = errno;
    std::fprintf(stderr, "%s\n", orvane::editor::SaveFailureText(out, outcome).c_str());
    return 1;
  }
  std::printf("wrote the default database to %s\n", out.c_str());
  return 0;
}

// An empty model saved as the editor saves: every slot unused, named Other01 onwards.
int Create(const std::string& out) {
  Buffers b;
  const orvane::editor::SaveOutcome outcome =
      orvane::editor::SaveDatabaseFile(out, *b.db, 0, *b.image, *b.names, *b.channels);
  if (!outcome.ok()) {
    std::fprintf(stderr, "%s\n", orvane::editor::SaveFailureText(out, outcome).c_str());
    return 1;
  }
  std::printf("wrote an empty database to %s\n", out.c_str());
  return 0;
}

int Export(const std::string& path, const std::string& out) {
  namespace files = orvane::files;
  try {
    // Writing the CSV over the database it came from would lose the database.
    std::error_code ec;
    if (std::filesystem::equivalent(path, files::ResolveWriteTarget(out), ec)) {
      std::fprintf(stderr, "orvane-cli db export: %s is the database being exported; nothing was written\n",
                   out.c_str());
      return 1;
    }
    Buffers b;
    if (!LoadModel("export", path, b)) return 2;
    files::WriteFileWhole(out, orvane::editor::DatabaseCsv(*b.db));
  } catch (const files::FileError& e) {
    std::fprintf(stderr, "orvane-cli db export: %s\n", e.what());
    return 1;
  }
  std::printf("wrote %s\n", out.c_str());
  return 0;
}

int Diff(const std::string& pathA, const std::string& pathB) {
  constexpr int kEqual = 0, kDifferent = 1, kTrouble = 2;
  try {
    Buffers a, b;
    if (!LoadModel("diff", pathA, a) || !LoadModel("diff", pathB, b)) return kTrouble;
    const orvane::editor::DatabaseDiff diff = orvane::editor::CompareDatabases(*a.db, *b.db);
    std::fputs(orvane::editor::DiffReport(*a.db, *b.db, diff, pathA, pathB).c_str(), stdout);
    return diff.equal() ? kEqual : kDifferent;
  } catch (const std::exception& e) {  // status 1 would read as "different"
    std::fprintf(stderr, "orvane-cli db diff: %s\n", e.what());
    return kTrouble;
  }
}

int Usage(std::FILE* out);

// The comparison of BASE with the result as db diff prints it, then what was left out. OUT is written through
// the editor's save path and keeps what BASE carries beyond the channel data (its key table), as Open and
// Save do.
int Merge(const std::vector<std::string>& args) {
  namespace ci = orvane::channelimport;
  constexpr int kTrouble = 2;
  auto fail = [](const std::string& why) {
    std::fprintf(stderr, "orvane-cli db merge: %s\n", why.c_str());
    return kTrouble;
  };
  std::vector<std::string> paths;
  std::string out;
  std::vector<std::uint32_t> only;
  ci::MergeOptions options;
  bool dryRun = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool valued = a == "-o" || a == "--only" || a == "--mode";
    if (valued && i + 1 == args.size()) return Usage(stderr);
    if (a == "-o") {
      out = args[++i];
    } else if (a == "--only") {
      std::string_view list = args[++i];
      while (!list.empty()) {
        const std::string_view pos = list.substr(0, list.find(','));
        list.remove_prefix(std::min(list.size(), pos.size() + 1));
        const std::optional<std::uint32_t> at = ci::ParsePosition(pos);
        if (!at) return fail("'" + std::string(pos) + "' is no position (write it like 19.2E or 30.0W)");
        only.push_back(*at);
      }
    } else if (a == "--mode") {
      const std::optional<ci::MergeMode> mode = ci::ParseMergeMode(args[++i]);
      if (!mode) return fail("'" + args[i] + "' is no mode (update, add or replace)");
      options.mode = *mode;
    } else if (a == "--dry-run") {
      dryRun = true;
    } else if (a.size() > 1 && a[0] == '-') {
      return Usage(stderr);
    } else {
      paths.push_back(a);
    }
  }
  if (paths.size() < 2 || (out.empty() && !dryRun)) return Usage(stderr);
  const std::string& base = paths.front();

  Buffers b;
  if (const std::string error =
          orvane::editor::OpenDatabaseFile(base, *b.db, *b.image, *b.names, *b.channels);
      !error.empty())
    return fail(error);
  std::vector<ci::SourceFile> sources;
  try {
    for (std::size_t i = 1; i < paths.size(); ++i) {
      std::vector<ci::SourceFile> read = ci::ReadSources(paths[i]);
      std::move(read.begin(), read.end(), std::back_inserter(sources));
    }
  } catch (const std::exception& e) {  // a SourceError names the file and the line
    return fail(e.what());
  }
  if (!only.empty()) {
    options.enabled = ci::EnabledNear(sources, only);
    if (std::find(options.enabled.begin(), options.enabled.end(), true) == options.enabled.end())
      std::fprintf(stderr,
                   "orvane-cli db merge: no satellite of the sources lies within half a degree of --only\n");
  }

  const ci::ImportPlan plan = ci::PlanImport(*b.db, sources, options);
  const std::string result = out.empty() ? base + " after the merge" : out;
  std::fputs(orvane::editor::DiffReport(*b.db, *plan.result, plan.diff, base, result).c_str(), stdout);
  if (const std::string leftOut = ci::LeftOutReport(plan); !leftOut.empty())
    std::printf("left out:\n%s", leftOut.c_str());
  std::printf("%s holds %d of 3,999 transponders and %d of 400 channels\n", result.c_str(), plan.transponders,
              plan.channels);
  if (dryRun) {
    std::printf("nothing written (--dry-run)\n");
    return 0;
  }
  const DATABASESATELLITETABLE& merged = *plan.result;
  const orvane::editor::SaveOutcome outcome = orvane::editor::SaveDatabaseFile(
      out, merged, orvane::editor::NamedSatelliteSlots(orvane::editor::SatelliteRowSlots(merged)), *b.image,
      *b.names, *b.channels);
  if (!outcome.ok()) {
    std::fprintf(stderr, "%s\n", orvane::editor::SaveFailureText(out, outcome).c_str());
    return kTrouble;
  }
  std::printf("wrote %s\n", out.c_str());
  return 0;
}

// The subcommands, in the order the usage lists them. A new one is a row here: its words, its help and the
// function that runs it; the usage text and the one-line summary of `orvane-cli --help` follow from the rows.
struct Subcommand {
  const char* name;
  const char* operands;  // as the usage shows them; each word is one argument
  const char* help;      // lines after the first are indented under it
  int (*run)(const std::vector<std::string>& operands);
  bool options = false;  // takes any number of operands and options, and checks them itself
};

constexpr Subcommand kSubcommands[] = {
    {"show", "FILE", "print the satellite, transponder and channel lists",
     [](const std::vector<std::string>& a) { return Show(a[0]); }},
    {"check", "FILE", "say what is wrong with a database image file",
     [](const std::vector<std::string>& a) { return Check(a[0]); }},
    {"defaults", "OUT", "write the built-in default database to OUT",
     [](const std::vector<std::string>& a) { return Defaults(a[0]); }},
    {"create", "OUT", "write an empty database to OUT",
     [](const std::vector<std::string>& a) { return Create(a[0]); }},
    {"export", "FILE OUT.csv", "write the lists as CSV (UTF-8, one row per channel)",
     [](const std::vector<std::string>& a) { return Export(a[0], a[1]); }},
    {"diff", "A B",
     "list what B adds to, removes from and changes in A;\nexit status 0 when equal, 1 when not, 2 on "
     "trouble",
     [](const std::vector<std::string>& a) { return Diff(a[0], a[1]); }},
    {"merge", "BASE SOURCE... -o OUT [--only POS[,POS...]] [--mode update|add|replace] [--dry-run]",
     "merge channel lists (satellites.xml, dvbv5 scan tables, lamedb,\n"
     "CSV; files or folders) into BASE and write OUT; --only takes\n"
     "the satellites within half a degree of the positions (19.2E,\n"
     "30.0W); prints what changes and what is left out; exit status\n"
     "0 when done, 2 on trouble (OUT not written)",
     Merge, true},
};

std::size_t OperandCount(const Subcommand& c) {
  const std::string_view words = c.operands;
  return words.empty() ? 0 : 1 + static_cast<std::size_t>(std::count(words.begin(), words.end(), ' '));
}

int Usage(std::FILE* out) {
  constexpr std::size_t kHelpColumn = 37;
  const std::string indent(kHelpColumn, ' ');
  std::string text;
  for (const Subcommand& c : kSubcommands) {
    std::string line =
        std::string(text.empty() ? "usage: " : "       ") + "orvane-cli db " + c.name + " " + c.operands;
    line += line.size() < kHelpColumn ? std::string(kHelpColumn - line.size(), ' ') : "\n" + indent;
    for (const char* h = c.help; *h; ++h) line += *h == '\n' ? "\n" + indent : std::string(1, *h);
    text += line + "\n";
  }
  std::fputs(text.c_str(), out);
  return out == stderr ? 2 : 0;
}

// "show, check, defaults, create, export, diff or merge: database image files (*.tpd)"
std::string Summary() {
  std::string names;
  const std::size_t n = std::size(kSubcommands);
  for (std::size_t i = 0; i < n; ++i)
    names += (i == 0 ? "" : i + 1 == n ? " or " : ", ") + std::string(kSubcommands[i].name);
  return names + ": database image files (*.tpd)";
}

int Run(const std::vector<std::string>& args) {
  for (const auto& a : args)
    if (a == "--help" || a == "-h") return Usage(stdout);
  for (const Subcommand& c : kSubcommands)
    if (!args.empty() && args[0] == c.name && (c.options || args.size() == 1 + OperandCount(c)))
      return c.run(std::vector<std::string>(args.begin() + 1, args.end()));
  return Usage(stderr);
}

// NOLINTNEXTLINE(cert-err58-cpp): registered at start-up, where a failure ends the program anyway
orvane::cli::Registrar reg({"db", Summary(), Run});

}  // namespace
