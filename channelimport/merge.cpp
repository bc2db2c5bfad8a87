/*
 * Plans merging satellites, transponders and channels read from source files into a copy of a
 * satellite table; the model stays untouched until ApplyImport copies the changed slots back.
 * Planner builds one SatellitePlan per source satellite in file order. Run then copies the model
 * into plan.result, matches each source satellite to a model row or a new satellite by position,
 * places new satellites in free slots, and merges transponders and channels by mode. Additions are
 * taken out again from the end of the save's walk until the transponder count, the channel count
 * and the coded size fit. SlotWork and its marks tie each result row to the source entry that
 * added or found it, which the fitting steps and the texts rely on.
 */
#include "channelimport/merge.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <utility>

#include "channeldb/korva_view.h"
#include "common/latin1_utf8.h"
#include "editor/database_find.h"
#include "editor/editor_core.h"

namespace orvane::channelimport {

namespace {

// Positions are wrapped modulo this value, so 3600 and 0 name the same place.
constexpr std::uint32_t kFullCircle = 3600;  // tenths of a degree

const char* const kNoSatelliteSlot = "no free satellite slot (a database holds 156 satellites)";
const char* const kSatelliteFull = "its satellite already holds 120 transponders";
const char* const kTransponderFull = "its transponder already holds 32 channels";
const char* const kSaveTransponders = "a database file holds 3,999 transponders";
const char* const kSaveChannels = "a database file holds 400 channels";
const char* const kSaveRoom =
    "the database file has no room left for it (its data would not compress into it)";
const char* const kNoFrequency = "it has no frequency";
const char* const kEmptyChannel = "its first two values are 0, which marks an empty channel slot";

// Shortest way round the circle between two positions. Example: 3590 and 10 differ by 3580 one way
// and by 20 the other, so the result is 20 (2.0 degrees).
std::uint32_t Distance(std::uint32_t a, std::uint32_t b) {
  a %= kFullCircle;
  b %= kFullCircle;
  const std::uint32_t d = a > b ? a - b : b - a;
  return std::min(d, kFullCircle - d);
}

std::string Utf8(std::string_view latin1) {
  return text::Latin1ToUtf8(latin1);
}

// Example: Plural(1, "channel", "channels") gives "1 channel"; 0 and 2 take the second word.
std::string Plural(int n, const char* one, const char* many) {
  return std::to_string(n) + ' ' + (n == 1 ? one : many);
}

// A nameless satellite is labelled by its position text alone, with no trailing space.
std::string SatelliteLabel(std::uint32_t position, const std::string& name) {
  return name.empty() ? PositionText(position) : PositionText(position) + ' ' + Utf8(name);
}

int ChannelCount(const SourceSatellite& sat) {
  return std::accumulate(
      sat.transponders.begin(), sat.transponders.end(), 0,
      [](int n, const SourceTransponder& tp) { return n + static_cast<int>(tp.channels.size()); });
}

std::string TransponderLabel(std::int32_t frequency, std::int32_t polarity, std::int32_t symbolRate) {
  return std::to_string(frequency) + ' ' + editor::PolarityText(polarity) + ' ' + std::to_string(symbolRate);
}

// Indexes past the end of options.enabled count as enabled, so an empty list enables every source
// satellite.
bool Enabled(const MergeOptions& options, std::size_t i) {
  return i >= options.enabled.size() || options.enabled[i];
}

// What the import did to a channel slot of the result: the source channel (of plan row `plan`, listed by
// transponder `from`) that added it or found it there; nothing for a channel it did not touch.
struct ChannelMark {
  // Index into plan_.satellites of the source satellite that added or found the channel; -1 while
  // the slot is untouched.
  int plan = -1;
  // True when the import wrote the channel into the slot; false when it matched a channel already
  // there.
  bool added = false;
  const SourceChannel* source = nullptr;
  const SourceTransponder* from = nullptr;
};

// Per result transponder row: whether the import appended it (added) and which plan row and source
// transponder claimed it first.
struct TransponderMark {
  bool added = false;
  bool found = false;  // added or refreshed by this import: later listings of it change nothing
  int plan = -1;
  const SourceTransponder* source = nullptr;
  std::vector<ChannelMark> channels;  // kChannelSlots entries once the import adds or finds a channel
};

// What the import does to one satellite slot of the result.
struct SlotWork {
  // Set by Work() on first use; only touched slots are fitted, counted in changedSlots or given
  // additions.
  bool touched = false;
  int rows = 0;  // listed transponders
  std::vector<TransponderMark> marks;
  // Replace: the model's transponders that stay, and the plan row that is told about those that go.
  bool replacing = false;
  // One flag per model row of the slot: true once a source transponder took that row back into the
  // result.
  std::vector<bool> kept;
  int modelRows = 0;
  // Plan row charged with the model transponders Replace drops, in CountRemoved.
  int firstPlan = -1;
};

// A satellite that no model row matched. slot stays -1 until PlaceNewSatellites finds a free slot,
// and stays -1 for good if none is left.
struct NewSatellite {
  std::uint32_t position = 0;
  std::string name;
  bool named = false;  // false: named by its position until a source gives a name
  bool ordered = false;
  int file = 0;
  int slot = -1;
};

class Planner {
 public:
  // Resets the plan but keeps its result table, so Run can copy into memory already allocated.
  // sources_ flattens every satellite of every file in order; index i in sources_ and in
  // plan_.satellites is the same satellite, and options.enabled is read by that same flat index.
  Planner(const DATABASESATELLITETABLE& model, const std::vector<SourceFile>& sources,
          const MergeOptions& options, ImportPlan& plan)
      : model_(model), options_(options), work_(kSatelliteSlots), plan_(plan) {
    std::unique_ptr<DATABASESATELLITETABLE> storage = std::move(plan_.result);
    plan_ = ImportPlan{};
    plan_.result = std::move(storage);
    plan_.mode = options.mode;
    for (std::size_t f = 0; f < sources.size(); ++f) {
      const SourceFile& file = sources[f];
      plan_.files.push_back({file.path, file.report});
      for (const SourceSatellite& sat : file.satellites) {
        sources_.push_back({static_cast<int>(f), &file, &sat});
        SatellitePlan p;
        p.file = file.path;
        p.origin = sat.origin;
        p.eastPosition = sat.eastPosition % kFullCircle;
        p.name = sat.name;
        p.enabled = Enabled(options, plan_.satellites.size());
        plan_.satellites.push_back(std::move(p));
      }
    }
    landing_.assign(sources_.size(), -1);
  }

  // The order matters: placing needs the new satellites that matching collects; CountRemoved needs
  // every merge done; the three fits each see what the one before left; the totals, changedSlots
  // and diff are taken from the fitted result.
  void Run() {
    // Fresh memory of the table's size costs ten times what copying into memory already touched does.
    if (plan_.result)
      *plan_.result = model_;
    else
      plan_.result = std::make_unique<DATABASESATELLITETABLE>(model_);
    MatchSatellites();
    PlaceNewSatellites();
    // Disabled source satellites, and those left without a slot, merge nothing.
    for (std::size_t i = 0; i < sources_.size(); ++i)
      if (plan_.satellites[i].enabled && plan_.satellites[i].slot >= 0) MergeSatellite(static_cast<int>(i));
    CountRemoved();
    FitTransponders();
    FitChannels();
    FitSave();
    const DATABASESATELLITETABLE& result = *plan_.result;
    for (int s = 0; s < kSatelliteSlots; ++s) {
      const auto& sat = result.satellites[static_cast<std::size_t>(s)];
      // Counts come from the final result, so they include model rows as well as what the import
      // kept.
      plan_.transponders += SavedTransponderSlots(sat);
      plan_.channels += SavedChannelSlots(sat);
      // Only slots the import touched and that really differ from the model are copied back by
      // ApplyImport.
      if (work_[static_cast<std::size_t>(s)].touched &&
          !(sat == model_.satellites[static_cast<std::size_t>(s)]))
        plan_.changedSlots.push_back(s);
    }
    plan_.diff = editor::CompareDatabases(model_, result);
  }

 private:
  struct Source {
    int file;
    const SourceFile* sf;
    const SourceSatellite* sat;
  };

  DATABASESATELLITEINFO& Result(int slot) { return plan_.result->satellites[static_cast<std::size_t>(slot)]; }
  // Lazy start for a slot: rows is read from the result slot as it stands (the model's copy, or a
  // freshly cleared new satellite), and marks gets one entry per transponder slot.
  SlotWork& Work(int slot) {
    SlotWork& w = work_[static_cast<std::size_t>(slot)];
    if (!w.touched) {
      w.touched = true;
      w.rows = editor::TransponderRowCount(Result(slot));
      w.marks.resize(kTransponderSlots);
    }
    return w;
  }

  // ---- Satellites

  // landing_[i]: the model slot (>= 0) or the new satellite (-2 - index) source satellite i lands on; -1
  // none.
  static int NewLanding(std::size_t k) { return -2 - static_cast<int>(k); }
  // Inverse of NewLanding: -2 maps to 0, -3 to 1; -1 never reaches it.
  static std::size_t NewIndex(int landing) { return static_cast<std::size_t>(-2 - landing); }

  // For each source satellite, picks the nearest candidate within kSamePositionTenths; model rows
  // come first, then new satellites made by earlier sources, so several source satellites at one
  // position land on one place. Disabled satellites are matched too, but never create a new
  // satellite.
  void MatchSatellites() {
    const std::vector<int> rows = editor::SatelliteRowSlots(model_);
    for (std::size_t i = 0; i < sources_.size(); ++i) {
      const Source& src = sources_[i];
      const std::uint32_t position = src.sat->eastPosition % kFullCircle;
      int best = -1;
      std::uint32_t bestDistance = 0;
      bool bestSameName = false;
      // Candidates in list order: the model's rows, then the satellites added so far; the first of equals
      // stays.
      auto consider = [&](std::uint32_t at, const std::string& name, int landing) {
        const std::uint32_t d = Distance(at, position);
        if (d > kSamePositionTenths) return;
        const bool sameName = !name.empty() && name == src.sat->name;
        // Nearer always wins; at equal distance a same-named candidate beats an earlier one
        // without the name. Example: a model row at distance 3 named otherwise, then a new
        // satellite at distance 3 with the same name: the new one is taken.
        if (best == -1 || d < bestDistance || (d == bestDistance && sameName && !bestSameName)) {
          best = landing;
          bestDistance = d;
          bestSameName = sameName;
        }
      };
      for (const int slot : rows) {
        const auto& sat = model_.satellites[static_cast<std::size_t>(slot)];
        consider(sat.eastPosition, sat.name, slot);
      }
      for (std::size_t k = 0; k < news_.size(); ++k) {
        // An ordered source never merges into a satellite its own file created, so each of its
        // satellites keeps a place of its own.
        if (src.sf->ordered && news_[k].file == src.file) continue;
        consider(news_[k].position, news_[k].name, NewLanding(k));
      }
      SatellitePlan& p = plan_.satellites[i];
      if (best == -1 && p.enabled) {
        NewSatellite fresh;
        fresh.position = position;
        // A database's own satellite (an ordered source) may be nameless; a slot at position 0 may not (it
        // would count as unused), which PlaceNewSatellites sees to.
        fresh.named = !src.sat->name.empty();
        // An unnamed satellite from an unordered source is named by its position text, but named
        // stays false so a later source's name can still replace it.
        fresh.name = fresh.named || src.sf->ordered ? src.sat->name : PositionText(position);
        fresh.ordered = src.sf->ordered;
        fresh.file = src.file;
        news_.push_back(std::move(fresh));
        best = NewLanding(news_.size() - 1);
      } else if (best <= -2 && p.enabled && !news_[NewIndex(best)].named && !src.sat->name.empty()) {
        news_[NewIndex(best)].name = src.sat->name;
        news_[NewIndex(best)].named = true;
      }
      landing_[i] = best;
      // Model slots are known now; new satellites receive theirs in PlaceNewSatellites.
      if (best >= 0) {
        p.match = SatelliteMatch::Existing;
        p.slot = best;
        p.matchText = Utf8(editor::SatelliteRow(best, model_.satellites[static_cast<std::size_t>(best)]));
      }
    }
  }

  void PlaceNewSatellites() {
    std::vector<std::size_t> order(news_.size());
    std::iota(order.begin(), order.end(), 0);
    // Satellites of ordered sources go first, grouped by file index with the stable sort keeping
    // their listed order; the rest follow by ascending position.
    std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
      const NewSatellite &x = news_[a], &y = news_[b];
      if (x.ordered != y.ordered) return x.ordered;
      if (x.ordered) return x.file < y.file;
      return x.position < y.position;
    });
    // Free slots after the last listed satellite first, then those between the listed ones.
    std::vector<int> free;
    const std::vector<int> rows = editor::SatelliteRowSlots(model_);
    // Example: listed rows ending at slot 10 with slot 4 unused gives free slots 11, 12 and so on
    // to the last slot, then 4.
    const int last = rows.empty() ? -1 : rows.back();
    for (int s = last + 1; s < kSatelliteSlots; ++s) free.push_back(s);
    for (int s = 0; s < last; ++s)
      if (!SatelliteSlotUsed(model_.satellites[static_cast<std::size_t>(s)])) free.push_back(s);
    std::size_t next = 0;
    for (const std::size_t k : order) {
      // Once free slots run out, the remaining new satellites keep slot -1 and are left out below.
      if (next == free.size()) break;
      NewSatellite& fresh = news_[k];
      fresh.slot = free[next++];
      auto& sat = Result(fresh.slot);
      ClearSatellite(sat);
      sat.name = fresh.name;
      sat.eastPosition = fresh.position;
      // If the written slot still counts as unused, the position text is taken as its name so the
      // slot is not lost.
      if (!SatelliteSlotUsed(sat)) sat.name = PositionText(fresh.position);  // "Other..." at 0.0E
    }
    for (std::size_t i = 0; i < sources_.size(); ++i) {
      SatellitePlan& p = plan_.satellites[i];
      // Model matches were settled in MatchSatellites; -1 is only reached by a disabled satellite
      // that matched nothing.
      if (landing_[i] >= 0) continue;
      if (landing_[i] == -1) {
        p.match = SatelliteMatch::New;
        p.matchText = "new satellite";
        continue;
      }
      const NewSatellite& fresh = news_[NewIndex(landing_[i])];
      if (fresh.slot >= 0) {
        p.match = SatelliteMatch::New;
        p.slot = fresh.slot;
        p.matchText = "new " + Utf8(editor::SatelliteRow(fresh.slot, Result(fresh.slot)));
        continue;
      }
      p.match = SatelliteMatch::LeftOut;
      p.matchText = std::string("left out: ") + kNoSatelliteSlot;
      // A disabled satellite is marked left out but adds no counts or report line.
      if (!p.enabled) continue;
      const SourceSatellite& sat = *sources_[i].sat;
      p.transponders.leftOut = static_cast<int>(sat.transponders.size());
      p.channels.leftOut = ChannelCount(sat);
      plan_.leftOut.push_back({LeftOutLevel::Satellite, sat.origin,
                               "satellite " + SatelliteLabel(p.eastPosition, sat.name) + " (" +
                                   Plural(p.transponders.leftOut, "transponder", "transponders") + ", " +
                                   Plural(p.channels.leftOut, "channel", "channels") + ")",
                               kNoSatelliteSlot});
    }
  }

  // ---- Transponders and channels

  void MergeSatellite(int i) {
    // Merges one enabled source satellite into its slot, taking the source's name only if the slot
    // has none. In Replace mode the first source to reach a slot empties its transponders in the
    // result, so the rows are rebuilt only from source transponders; model rows come back through
    // the kept bookkeeping in MergeTransponder.
    const Source& src = sources_[static_cast<std::size_t>(i)];
    SatellitePlan& p = plan_.satellites[static_cast<std::size_t>(i)];
    const int slot = p.slot;
    auto& sat = Result(slot);
    SlotWork& w = Work(slot);
    if (sat.name.empty() && !src.sat->name.empty()) {
      sat.name = src.sat->name;
      p.takesName = true;
    }
    if (options_.mode == MergeMode::Replace && !w.replacing) {
      w.replacing = true;
      w.firstPlan = i;
      w.modelRows = editor::TransponderRowCount(model_.satellites[static_cast<std::size_t>(slot)]);
      w.kept.assign(static_cast<std::size_t>(w.modelRows), false);
      // Channels go with their transponders; a kept model transponder brings its channels back
      // when it is copied.
      for (auto& tp : sat.transponders) tp = DATABASETRANSPONDERINFO{};
      w.rows = 0;
      w.marks.assign(kTransponderSlots, TransponderMark{});
    }
    for (const SourceTransponder& stp : src.sat->transponders) MergeTransponder(i, slot, stp);
  }

  // A transponder left out takes all its listed channels with it in the counts.
  void LeaveOutTransponder(int i, const SourceTransponder& stp, const char* why) {
    SatellitePlan& p = plan_.satellites[static_cast<std::size_t>(i)];
    const int channels = static_cast<int>(stp.channels.size());
    ++p.transponders.leftOut;
    p.channels.leftOut += channels;
    plan_.leftOut.push_back({LeftOutLevel::Transponder, stp.origin, TransponderWhat(i, stp, channels), why});
  }

  std::string TransponderWhat(int i, const SourceTransponder& stp, int channels) const {
    const SatellitePlan& p = plan_.satellites[static_cast<std::size_t>(i)];
    std::string what = "transponder " + TransponderLabel(stp.frequency, stp.polarity, stp.symbolRate) +
                       " of " + SatelliteLabel(p.eastPosition, p.name);
    if (channels > 0) what += " with its " + Plural(channels, "channel", "channels");
    return what;
  }

  // Finds the result row a source transponder stands for, refreshes or appends it, then merges its
  // channels into that row. A row already claimed by an earlier listing in this import is counted
  // unchanged and never edited again.
  void MergeTransponder(int i, int slot, const SourceTransponder& stp) {
    SatellitePlan& p = plan_.satellites[static_cast<std::size_t>(i)];
    if (stp.frequency == 0) return LeaveOutTransponder(i, stp, kNoFrequency);
    auto& sat = Result(slot);
    SlotWork& w = Work(slot);
    // A digital and an analog transponder are never one, whatever their frequencies. The rows of an ordered
    // source satellite are a database's own slots: none of them stands for another.
    const bool analog = stp.symbolRate == 0;
    const bool ordered = sources_[static_cast<std::size_t>(i)].sf->ordered;
    // Skipped rows: those of the other kind (analog versus digital), and for an ordered source the
    // rows this same plan row already claimed, so repeated entries of one database get rows of
    // their own.
    const editor::SkipRow skip = [&sat, &w, analog, ordered, i](int r) {
      return sat.transponders[static_cast<std::size_t>(r)].analog() != analog ||
             (ordered && w.marks[static_cast<std::size_t>(r)].plan == i);
    };
    // -1 when no row fits; only the first w.rows rows are searched.
    int row = editor::NearestTransponder(sat, w.rows, stp.frequency, stp.polarity, skip);
    if (row >= 0 && w.marks[static_cast<std::size_t>(row)].found) {
      ++p.transponders.unchanged;  // an earlier listing added or refreshed it
    } else if (row >= 0) {
      auto& tp = sat.transponders[static_cast<std::size_t>(row)];
      auto& mark = w.marks[static_cast<std::size_t>(row)];
      mark.found = true;
      mark.plan = i;
      mark.source = &stp;
      // Only Update refreshes an existing transponder's symbol rate and FEC; Add and Replace count
      // it unchanged.
      if (options_.mode == MergeMode::Update && (tp.symbolRate != stp.symbolRate || tp.fec != stp.fec)) {
        tp.symbolRate = stp.symbolRate;
        tp.fec = stp.fec;
        ++p.transponders.changed;
      } else {
        ++p.transponders.unchanged;
      }
    } else if (w.rows >= kTransponderSlots) {
      return LeaveOutTransponder(i, stp, kSatelliteFull);
    } else {
      // A new row always goes at the end of the rows in use, so rows stay packed from slot 0.
      row = w.rows++;
      auto& tp = sat.transponders[static_cast<std::size_t>(row)];
      auto& mark = w.marks[static_cast<std::size_t>(row)];
      mark.found = true;
      mark.plan = i;
      mark.source = &stp;
      // Replace looks for a model transponder of the same kind not yet kept, so a source
      // transponder that the model already had keeps its model channels instead of starting empty.
      const int modelRow =
          w.replacing ? editor::NearestTransponder(model_.satellites[static_cast<std::size_t>(slot)],
                                                   w.modelRows, stp.frequency, stp.polarity,
                                                   [&](int r) {
                                                     return w.kept[static_cast<std::size_t>(r)] ||
                                                            model_.satellites[static_cast<std::size_t>(slot)]
                                                                    .transponders[static_cast<std::size_t>(r)]
                                                                    .analog() != analog;
                                                   })
                      : -1;
      if (modelRow >= 0) {
        // Replace keeps the model's transponder with its channels, taking the source's values.
        w.kept[static_cast<std::size_t>(modelRow)] = true;
        tp = model_.satellites[static_cast<std::size_t>(slot)]
                 .transponders[static_cast<std::size_t>(modelRow)];
        const bool same = tp.frequency == stp.frequency && tp.symbolRate == stp.symbolRate &&
                          tp.polarity == stp.polarity && tp.fec == stp.fec;
        ++(same ? p.transponders.unchanged : p.transponders.changed);
      } else {
        tp = DATABASETRANSPONDERINFO{};
        mark.added = true;
        ++p.transponders.added;
      }
      // Whichever way the row was made, it ends up with the source's four values.
      tp.frequency = stp.frequency;
      tp.symbolRate = stp.symbolRate;
      tp.polarity = stp.polarity;
      tp.fec = stp.fec;
    }
    MergeChannels(i, slot, row, stp);
  }

  // Merges a source transponder's channels into result row `row`. A channel matches by the same
  // PIDs first, then by the same name; a match is counted unchanged and, for an ordered source,
  // marked as claimed so the next identical entry gets a slot of its own.
  void MergeChannels(int i, int slot, int row, const SourceTransponder& stp) {
    SatellitePlan& p = plan_.satellites[static_cast<std::size_t>(i)];
    auto& tp = Result(slot).transponders[static_cast<std::size_t>(row)];
    auto& mark = Work(slot).marks[static_cast<std::size_t>(row)];
    // As with transponders: the channels an ordered source lists for one transponder are all its own.
    const bool ordered = sources_[static_cast<std::size_t>(i)].sf->ordered;
    const editor::SkipRow skip = [&mark, &stp, ordered](int c) {
      // The empty check comes first: mark.channels only gets its kChannelSlots entries once a
      // channel is added or found.
      return ordered && !mark.channels.empty() && mark.channels[static_cast<std::size_t>(c)].from == &stp;
    };
    for (const SourceChannel& sch : stp.channels) {
      // Read again for every source channel, since each channel added in this loop raises it.
      const int n = editor::ChannelRowCount(tp);
      int c = editor::MatchingChannel(tp, n, editor::ChannelRule::SamePids, sch.videoPid, sch.audioPid,
                                      sch.name, skip);
      if (c < 0)
        c = editor::MatchingChannel(tp, n, editor::ChannelRule::SameName, sch.videoPid, sch.audioPid,
                                    sch.name, skip);
      const char* why = nullptr;
      if (c >= 0) {
        ++p.channels.unchanged;
        if (ordered) {
          if (mark.channels.empty()) mark.channels.resize(kChannelSlots);
          mark.channels[static_cast<std::size_t>(c)] = {i, false, &sch, &stp};
        }
        continue;
      }
      // A source channel whose first two values are 0 would read as an empty slot, so it is left
      // out before the full check.
      if (sch.videoPid == 0 && sch.audioPid == 0)
        why = kEmptyChannel;
      else if (n >= kChannelSlots)
        why = kTransponderFull;
      if (why) {
        ++p.channels.leftOut;
        plan_.leftOut.push_back({LeftOutLevel::Channel, sch.origin, ChannelWhat(i, stp, sch), why});
        continue;
      }
      // Appended at n, the first unused slot, so channels stay packed from slot 0.
      auto& ch = tp.channels[static_cast<std::size_t>(n)];
      ch.videoPid = sch.videoPid;
      ch.audioPid = sch.audioPid;
      ch.pcrPid = sch.pcrPid;
      ch.name = sch.name;
      if (mark.channels.empty()) mark.channels.resize(kChannelSlots);
      mark.channels[static_cast<std::size_t>(n)] = {i, true, &sch, &stp};
      ++p.channels.added;
    }
  }

  template <class Transponder>
  std::string ChannelWhat(int i, const Transponder& tp, const SourceChannel& sch) const {
    const SatellitePlan& p = plan_.satellites[static_cast<std::size_t>(i)];
    return "channel " + Utf8(sch.name) + " (" + std::to_string(sch.videoPid) + '/' +
           std::to_string(sch.audioPid) + ") on " + std::to_string(tp.frequency) + ' ' +
           editor::PolarityText(tp.polarity) + " of " + SatelliteLabel(p.eastPosition, p.name);
  }

  // Replace: the model's transponders no source satellite has are gone, with their channels.
  void CountRemoved() {
    // Model rows a Replace never took back are counted, with their channels, on the slot's first
    // plan row.
    for (int s = 0; s < kSatelliteSlots; ++s) {
      const SlotWork& w = work_[static_cast<std::size_t>(s)];
      if (!w.replacing) continue;
      SatellitePlan& p = plan_.satellites[static_cast<std::size_t>(w.firstPlan)];
      const auto& sat = model_.satellites[static_cast<std::size_t>(s)];
      for (int r = 0; r < w.modelRows; ++r) {
        if (w.kept[static_cast<std::size_t>(r)]) continue;
        ++p.transponders.removed;
        p.channels.removed += editor::ChannelRowCount(sat.transponders[static_cast<std::size_t>(r)]);
      }
    }
  }

  // ---- What a save keeps

  // Something the import added that a limit may take out again: a transponder (with its channels), or one
  // channel (channel >= 0). Taken out, the rows after it move up; put back (the last taken first), they move
  // down again.
  struct Addition {
    // slot and row index the result; channel -1 means the whole transponder, otherwise one channel
    // slot of that row.
    int slot = 0, row = 0, channel = -1;
  };
  // Everything Take removed, kept so PutBack can restore it exactly; `on` keeps the transponder's
  // values for the text of a taken channel.
  struct Taken {
    Addition at;
    DATABASETRANSPONDERINFO transponder;
    TransponderMark mark;
    DATABASECHANNELINFO channel;
    ChannelMark channelMark;
    struct {
      std::int32_t frequency = 0, polarity = 0;
    } on;  // the transponder of a channel, as the texts name it
  };

  // The additions of the result in the save's walk order; `channelsOnTheirOwn`: every added channel is one,
  // also those of an added transponder (which otherwise come with it).
  std::vector<Addition> Additions(bool channelsOnTheirOwn) const {
    // Walks slots, then rows, then channel slots. With channelsOnTheirOwn false, an added
    // transponder is one entry and only added channels on found transponders are listed singly.
    std::vector<Addition> out;
    for (int s = 0; s < kSatelliteSlots; ++s) {
      const SlotWork& w = work_[static_cast<std::size_t>(s)];
      if (!w.touched) continue;
      for (int r = 0; r < w.rows; ++r) {
        const TransponderMark& mark = w.marks[static_cast<std::size_t>(r)];
        // Its channels are skipped here because taking the transponder takes them too.
        if (mark.added && !channelsOnTheirOwn) {
          out.push_back({s, r, -1});
          continue;
        }
        for (int c = 0; c < static_cast<int>(mark.channels.size()); ++c)
          if (mark.channels[static_cast<std::size_t>(c)].added) out.push_back({s, r, c});
      }
    }
    return out;
  }

  template <class T>
  static void MoveUp(T* items, int from, int count) {
    T gone = std::move(items[from]);
    for (int k = from; k + 1 < count; ++k) items[k] = std::move(items[k + 1]);
    items[count - 1] = std::move(gone);
  }
  template <class T>
  static void MoveDown(T* items, int to, int count) {
    T back = std::move(items[count - 1]);
    for (int k = count - 1; k > to; --k) items[k] = std::move(items[k - 1]);
    items[to] = std::move(back);
  }

  // Removes one addition and returns it. A transponder is rotated past the rows in use and cut
  // off, so w.rows shrinks by one; a channel is rotated to the last of the kChannelSlots slots and
  // that slot emptied. Marks move in step with the rows they describe.
  Taken Take(const Addition& a) {
    SlotWork& w = work_[static_cast<std::size_t>(a.slot)];
    auto& sat = Result(a.slot);
    Taken t;
    t.at = a;
    if (a.channel < 0) {
      MoveUp(sat.transponders.data(), a.row, w.rows);
      MoveUp(w.marks.data(), a.row, w.rows);
      --w.rows;
      t.transponder = std::exchange(sat.transponders[static_cast<std::size_t>(w.rows)], {});
      t.mark = std::exchange(w.marks[static_cast<std::size_t>(w.rows)], {});
    } else {
      auto& tp = sat.transponders[static_cast<std::size_t>(a.row)];
      auto& mark = w.marks[static_cast<std::size_t>(a.row)];
      t.on.frequency = tp.frequency;
      t.on.polarity = tp.polarity;
      MoveUp(tp.channels.data(), a.channel, kChannelSlots);
      MoveUp(mark.channels.data(), a.channel, kChannelSlots);
      t.channel = std::exchange(tp.channels[kChannelSlots - 1], {});
      t.channelMark = std::exchange(mark.channels[kChannelSlots - 1], {});
    }
    return t;
  }

  // Exact inverse of Take: the item goes back into the last slot and rotates down to where it was.
  // Items must be put back in the reverse of the order they were taken, or the rows no longer line
  // up.
  void PutBack(Taken& t) {
    SlotWork& w = work_[static_cast<std::size_t>(t.at.slot)];
    auto& sat = Result(t.at.slot);
    if (t.at.channel < 0) {
      sat.transponders[static_cast<std::size_t>(w.rows)] = std::move(t.transponder);
      w.marks[static_cast<std::size_t>(w.rows)] = std::move(t.mark);
      ++w.rows;
      MoveDown(sat.transponders.data(), t.at.row, w.rows);
      MoveDown(w.marks.data(), t.at.row, w.rows);
    } else {
      auto& tp = sat.transponders[static_cast<std::size_t>(t.at.row)];
      auto& mark = w.marks[static_cast<std::size_t>(t.at.row)];
      tp.channels[kChannelSlots - 1] = std::move(t.channel);
      mark.channels[kChannelSlots - 1] = t.channelMark;
      MoveDown(tp.channels.data(), t.at.channel, kChannelSlots);
      MoveDown(mark.channels.data(), t.at.channel, kChannelSlots);
    }
  }

  // Counts and names what was taken out for good.
  void LeaveOut(const Taken& t, const char* why) {
    // A single channel is credited back to the plan row whose source added it.
    if (t.at.channel >= 0) {
      SatellitePlan& p = plan_.satellites[static_cast<std::size_t>(t.channelMark.plan)];
      --p.channels.added;
      ++p.channels.leftOut;
      plan_.leftOut.push_back({LeftOutLevel::Channel, t.channelMark.source->origin,
                               ChannelWhat(t.channelMark.plan, t.on, *t.channelMark.source), why});
      return;
    }
    // Every channel of a transponder the import added came from a source; each goes with it.
    int channels = 0;
    // Channels on an added transponder may come from other plan rows that listed the same
    // transponder later, so each is charged to its own row.
    for (const ChannelMark& cm : t.mark.channels) {
      if (!cm.added) continue;
      SatellitePlan& owner = plan_.satellites[static_cast<std::size_t>(cm.plan)];
      --owner.channels.added;
      ++owner.channels.leftOut;
      ++channels;
    }
    SatellitePlan& p = plan_.satellites[static_cast<std::size_t>(t.mark.plan)];
    --p.transponders.added;
    ++p.transponders.leftOut;
    plan_.leftOut.push_back({LeftOutLevel::Transponder, t.mark.source->origin,
                             TransponderWhat(t.mark.plan, *t.mark.source, channels), why});
  }

  int SavedTransponders() const {
    int n = 0;
    for (const auto& sat : plan_.result->satellites) n += SavedTransponderSlots(sat);
    return n;
  }
  int SavedChannels() const {
    int n = 0;
    for (const auto& sat : plan_.result->satellites) n += SavedChannelSlots(sat);
    return n;
  }

  // Additions go from the end of the save's walk until the result fits. A satellite's only transponder costs
  // nothing (its slot 0 is stored anyway), so it stays.
  void FitTransponders() {
    // Walks additions from the end of the save's walk: taking a later row never shifts the rows of
    // earlier additions, so their indexes stay valid. It stops as soon as the total is within
    // kMaxStoredTransponders.
    int total = SavedTransponders();
    const std::vector<Addition> additions = Additions(false);
    for (auto a = additions.rbegin(); a != additions.rend() && total > kMaxStoredTransponders; ++a) {
      // Channel entries here only ride along on found transponders; they cost no transponder slot.
      if (a->channel >= 0) continue;
      const auto& sat = Result(a->slot);
      const int before = SavedTransponderSlots(sat);
      if (before == 1) continue;
      LeaveOut(Take(*a), kSaveTransponders);
      // Adjusted by the satellite's measured change rather than by one, since taking a row may
      // change the stored count by another amount.
      total += SavedTransponderSlots(sat) - before;
    }
  }

  void FitChannels() {
    // Every added channel counts singly here, those of added transponders too, and each one taken
    // frees exactly one stored channel.
    int total = SavedChannels();
    const std::vector<Addition> additions = Additions(true);
    for (auto a = additions.rbegin(); a != additions.rend() && total > kChannelTableEntries; ++a) {
      LeaveOut(Take(*a), kSaveChannels);
      --total;
    }
  }

  // The counts fitting, the compressed blocks must too: a few thousand varied transponders can need more room
  // than the file has. Excess() is the save's own packing and coding of the result: how many coded bytes it
  // has beyond its room, or (<= 0) how far it stays within it.
  long Excess() {
    namespace fl = korva::file_layout;
    namespace il = korva::inner_layout;
    // Writes the result into the reused buffers as a save would, then measures its packed and
    // inner parts against their maximum lengths.
    const DATABASESATELLITETABLE& result = *plan_.result;
    ModelToImage(result, editor::NamedSatelliteSlots(editor::SatelliteRowSlots(result)), *image_, *names_,
                 *channels_);
    const korva::SaveMeasure m =
        korva::MeasureSave(image_->bytes.data(), names_->bytes.data(), channels_->bytes.data());
    const long packed = static_cast<long>(m.packedBytes) - static_cast<long>(il::kMaxLength);
    const long inner = static_cast<long>(m.innerBytes) - static_cast<long>(fl::kMaxLength);
    // Example: packedBytes 100 under its limit and innerBytes 40 under its limit give -40, the
    // smaller margin. A result other than the three named ones returns 1, which always counts as
    // not fitting.
    switch (m.result) {
      case KORVA_SAVE_OK:
        return std::max(packed, inner);
      case KORVA_SAVE_PACKED_TOO_BIG:
        return packed;
      case KORVA_SAVE_INNER_TOO_BIG:
        return inner;
      default:
        return 1;
    }
  }

  // The most additions, from the start of the save's walk, with which the result still saves: found by taking
  // additions out from the end and putting them back. The coded size grows about evenly with what is added,
  // so a guess between the two ends of the bracket usually lands close; a guess that does not halve the
  // bracket is followed by a halving, so it never takes more than twice the tries of halving alone.
  void FitSave() {
    // Allocated once here; every Excess call in the search reuses them.
    image_ = std::make_unique<SatelliteImage>();
    names_ = std::make_unique<SatelliteNameTable>();
    channels_ = std::make_unique<ChannelTable>();
    long overHigh = Excess();
    // Nothing to fit when all additions already save.
    if (overHigh <= 0) return;
    const std::vector<Addition> additions = Additions(false);
    std::vector<Taken> taken;  // additions[kept..] taken out, the last one first
    // Moves the result to keeping exactly the first `kept` additions, taking from the end or
    // putting back the last taken, so indexes stay valid as in FitTransponders.
    auto keep = [&](std::size_t kept) {
      while (additions.size() - taken.size() > kept)
        taken.push_back(Take(additions[additions.size() - taken.size() - 1]));
      while (additions.size() - taken.size() < kept) {
        PutBack(taken.back());
        taken.pop_back();
      }
    };
    // The answer lies in [low, high): keeping `low` saves (or low is 0), keeping `high` does not.
    std::size_t low = 0, high = additions.size();
    // Excess of the best fitting count so far; unknown until a try fits, so the first guess is a
    // plain halving.
    std::optional<long> overLow;
    bool guessed = false;
    while (high - low > 1) {
      std::size_t next = low + (high - low) / 2;
      if (overLow && !guessed) {
        // Linear guess at where the excess crosses zero. Example: low 10 at -200, high 50 at +600:
        // share is 200/800, so next is 10 + 0.25 * 40 = 20, clamped to 11..49 so the bracket
        // always shrinks.
        const double share = static_cast<double>(-*overLow) / static_cast<double>(overHigh - *overLow);
        next = std::clamp(low + static_cast<std::size_t>(share * static_cast<double>(high - low)), low + 1,
                          high - 1);
      }
      const std::size_t before = high - low;
      keep(next);
      const long over = Excess();
      if (over <= 0) {
        low = next;
        overLow = over;
      } else {
        high = next;
        overHigh = over;
      }
      // True when this round, with a fitting excess known, left more than half its bracket, so the
      // next round halves instead of guessing.
      guessed = overLow && !guessed && 2 * (high - low) > before;
    }
    // low is the largest count known to save, or 0, in which case every addition is left out.
    keep(low);
    // taken holds the last addition first, so walking it backwards reports the left out items in
    // the save's walk order.
    for (auto t = taken.rbegin(); t != taken.rend(); ++t) LeaveOut(*t, kSaveRoom);
  }

  // The model, options and plan are held by reference; Planner only lives inside PlanImport, while
  // the caller's objects do.
  const DATABASESATELLITETABLE& model_;
  const MergeOptions& options_;
  std::vector<Source> sources_;
  std::vector<int> landing_;
  std::vector<NewSatellite> news_;
  std::vector<SlotWork> work_;
  ImportPlan& plan_;
  // The buffers a save would write, for measuring.
  std::unique_ptr<SatelliteImage> image_;
  std::unique_ptr<SatelliteNameTable> names_;
  std::unique_ptr<ChannelTable> channels_;
};

}  // namespace

// Any value outside the three modes gives "?".
const char* MergeModeName(MergeMode mode) {
  switch (mode) {
    case MergeMode::Update:
      return "update";
    case MergeMode::Add:
      return "add";
    case MergeMode::Replace:
      return "replace";
  }
  return "?";
}

// Accepts exactly the names MergeModeName gives, case included; anything else gives nullopt.
std::optional<MergeMode> ParseMergeMode(std::string_view text) {
  for (const MergeMode m : {MergeMode::Update, MergeMode::Add, MergeMode::Replace})
    if (text == MergeModeName(m)) return m;
  return std::nullopt;
}

// One flag per source satellite, in the same file-then-satellite order the planner reads
// options.enabled by: true when any given position lies within kSamePositionTenths of it, wrapping
// round the circle.
std::vector<bool> EnabledNear(const std::vector<SourceFile>& sources,
                              const std::vector<std::uint32_t>& positions) {
  std::vector<bool> enabled;
  for (const SourceFile& file : sources)
    for (const SourceSatellite& sat : file.satellites)
      enabled.push_back(std::any_of(positions.begin(), positions.end(), [&](std::uint32_t at) {
        return Distance(at, sat.eastPosition) <= kSamePositionTenths;
      }));
  return enabled;
}

std::string LeftOutLine(const LeftOutItem& item) {
  // "file:line" when the origin has a positive line, otherwise just the file.
  const std::string where =
      item.origin.line > 0 ? item.origin.file + ':' + std::to_string(item.origin.line) : item.origin.file;
  return where + ": " + item.what + ": " + item.why;
}

ImportPlan PlanImport(const DATABASESATELLITETABLE& model, const std::vector<SourceFile>& sources,
                      const MergeOptions& options) {
  ImportPlan plan;
  // The by-reference form reuses plan.result's table memory when the plan already has one.
  PlanImport(model, sources, options, plan);
  return plan;
}

void PlanImport(const DATABASESATELLITETABLE& model, const std::vector<SourceFile>& sources,
                const MergeOptions& options, ImportPlan& plan) {
  Planner(model, sources, options, plan).Run();
}

// Copies only the slots the plan marks changed, ignoring any index outside the table; without a
// result it does nothing.
void ApplyImport(const ImportPlan& plan, DATABASESATELLITETABLE& model) {
  if (!plan.result) return;
  for (const int s : plan.changedSlots)
    if (s >= 0 && s < kSatelliteSlots)
      model.satellites[static_cast<std::size_t>(s)] = plan.result->satellites[static_cast<std::size_t>(s)];
}

std::string LeftOutReport(const ImportPlan& plan) {
  std::string out;
  for (const auto& file : plan.files) {
    const ReadReport& r = file.report;
    // A passed-over file gets that one line and none of the counts below.
    if (!r.passedOver.empty()) {
      out += file.path + ": passed over: " + r.passedOver + '\n';
      continue;
    }
    std::string kinds;
    // Kinds with a zero count are left out of the list.
    for (const auto& [kind, count] : r.leftOut) {
      if (count == 0) continue;
      if (!kinds.empty()) kinds += ", ";
      kinds += std::to_string(count) + ' ' + kind;
    }
    if (!kinds.empty()) out += file.path + ": not for this receiver: " + kinds + '\n';
    if (r.namesCut > 0)
      out += file.path + ": " + Plural(r.namesCut, "name", "names") + " cut to what a database file keeps\n";
    if (r.namesReplaced > 0)
      out += file.path + ": " + Plural(r.namesReplaced, "name", "names") +
             " with characters outside Latin-1, each written as '?'\n";
  }
  // The planner's own left-out items follow the per-file lines, in the order they were recorded.
  for (const LeftOutItem& item : plan.leftOut) out += LeftOutLine(item) + '\n';
  return out;
}

}  // namespace orvane::channelimport
