// Merging what the readers found into the channel database, in two steps: a plan (where each source satellite
// lands, what is added, refreshed, kept, removed and left out, and the model as the import would leave it),
// then applying the plan. Planning never touches the model; applying is a copy of the satellites the plan
// changes. Toolkit-free: the editor's import preview and orvane-cli db merge both use it.
//
// Where things land:
//  - a source satellite lands on the nearest listed satellite of the model at most kSamePositionTenths away
//    (positions wrap round at 360 degrees); of equally near ones, on the one with the same name, else on the
//    first in list order. Satellites the import adds are candidates too, so the C-band and Ku-band entries of
//    one position, and the files of one position, land together. A source that keeps its own order (the CSV
//    export, one row per satellite of a database) never lands on a satellite it added itself: two of its
//    satellites at one position stay two.
//  - none near: a new satellite in a free slot after the listed ones (then in the free slots between them),
//    named as the source names it, or by its position ("19.2E") when the source names none (an ordered source
//    keeps its nameless satellites nameless unless they lie at 0.0E, where a slot without a name counts as
//    unused). New satellites of ordered sources come first, in their own
//    order; the others follow by position, east tenths ascending. Beyond the 156 slots they are left out.
//  - a transponder lands on the nearest one of the same polarity within 2 MHz (NearestTransponder, as the
//    comparison pairs them) of the same kind (digital or analog); a channel on one with the same video and
//    audio PIDs, else the same name (MatchingChannel). What an earlier source satellite added or refreshed is
//    found again and counts as unchanged: a transponder listed twice is added once, the first listing wins.
//    An ordered source stands for a database's own slots, so within one of its satellites (or transponders)
//    no row stands for another: each finds a row of its own or is added, and a CSV export merged into an
//    empty database gives back what was exported, nameless satellites and repeated frequencies included.
//
// Modes: Update adds what is missing and refreshes the symbol rate and FEC of the transponders it finds;
// Add only adds; Replace makes a satellite's transponders the source's, in the source's order (several source
// satellites landing on one satellite together), keeping the channels of the transponders that stay and
// adding the source's missing channels. Every mode keeps the satellites' DiSEqC codes, positions and order,
// and a nameless model satellite takes the source's name. Update and Add never remove anything of the model.
//
// Limits: 120 transponders a satellite and 32 channels a transponder, in the order things are added; then
// what a save keeps (3,999 transponders, 400 channels, counted as the save counts them): additions are left
// out from the end of the save's walk (satellite, then slot order) until the result fits, so the plan never
// adds what a save would drop and never pushes an entry of the model out. Everything left out is named with
// its origin.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "channeldb/records.h"
#include "channelimport/channel_sources.h"
#include "editor/database_report.h"

namespace orvane::channelimport {

enum class MergeMode { Update, Add, Replace };
const char* MergeModeName(MergeMode mode);  // "update", "add", "replace"
std::optional<MergeMode> ParseMergeMode(std::string_view text);

// A source satellite lands on a satellite at most this far away (tenths of a degree).
inline constexpr std::uint32_t kSamePositionTenths = 5;

struct MergeOptions {
  MergeMode mode = MergeMode::Update;
  // Per source satellite (the files in order, the satellites of each in order): whether it is merged. Entries
  // missing at the end count as true.
  std::vector<bool> enabled;
};

// The source satellites within kSamePositionTenths of one of `positions`, as MergeOptions::enabled.
std::vector<bool> EnabledNear(const std::vector<SourceFile>& sources,
                              const std::vector<std::uint32_t>& positions);

struct ItemCounts {
  int added = 0;
  int changed = 0;    // Update: symbol rate or FEC refreshed; Replace: any value taken from the source
  int unchanged = 0;  // found, and nothing to change (or found again after an earlier source satellite)
  int leftOut = 0;    // named in ImportPlan::leftOut (a transponder's channels are counted with it)
  int removed = 0;    // Replace: the model's transponders (and their channels) no source satellite has
};

enum class SatelliteMatch { Existing, New, LeftOut };

// One source satellite.
struct SatellitePlan {
  std::string file;
  Origin origin;
  std::uint32_t eastPosition = 0;
  std::string name;  // Latin-1, as the source names it
  bool enabled = true;
  SatelliteMatch match = SatelliteMatch::New;
  int slot = -1;           // the slot it lands on; -1 when left out (or new and not enabled)
  std::string matchText;   // UTF-8: "005 Astra(19.0 E)", "new 134 Astra 1N/1P(19.2 E)", "left out: ..."
  bool takesName = false;  // a nameless satellite of the model takes this one's name
  ItemCounts transponders, channels;
};

enum class LeftOutLevel { Satellite, Transponder, Channel };

struct LeftOutItem {
  LeftOutLevel level;
  Origin origin;
  std::string what;  // UTF-8: "satellite 30.0W Hispasat (12 transponders, 0 channels)", "transponder ..."
  std::string why;   // "no free satellite slot (a database holds 156)", ...
};
// "FILE:LINE: what: why"
std::string LeftOutLine(const LeftOutItem& item);

struct ImportPlan {
  MergeMode mode = MergeMode::Update;
  std::vector<SatellitePlan> satellites;
  std::vector<LeftOutItem> leftOut;
  // What each reader passed over, by file.
  struct FileRead {
    std::string path;
    ReadReport report;
  };
  std::vector<FileRead> files;
  // After the import, as a save counts them (every satellite slot stores at least its transponder slot 0).
  int transponders = 0;
  int channels = 0;
  // The model as the import leaves it, the slots that differ from the model, and the comparison of the two.
  std::unique_ptr<DATABASESATELLITETABLE> result;
  std::vector<int> changedSlots;
  editor::DatabaseDiff diff;
};

// The plan for merging `sources` into `model` (which it does not change). The plan refers to nothing of the
// sources.
ImportPlan PlanImport(const DATABASESATELLITETABLE& model, const std::vector<SourceFile>& sources,
                      const MergeOptions& options);
// The same into `plan`, whose result table is reused: a plan made again (a check box changed) then costs a
// copy into memory already touched instead of 29 MB of fresh memory.
void PlanImport(const DATABASESATELLITETABLE& model, const std::vector<SourceFile>& sources,
                const MergeOptions& options, ImportPlan& plan);

// Makes `model` what the plan's result is. `model` must be the model the plan was made for, unchanged since.
void ApplyImport(const ImportPlan& plan, DATABASESATELLITETABLE& model);

// What was left out and why, one line each: the readers' counts by file, then every satellite, transponder
// and channel of the plan's left-out list. Empty when nothing was.
std::string LeftOutReport(const ImportPlan& plan);

}  // namespace orvane::channelimport
