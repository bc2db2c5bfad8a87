#include "channelimport/merge.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "channeldb/korva_view.h"
#include "channelimport/tests/source_builder.h"
#include "editor/editor_core.h"
#include "editor/tests/test_databases.h"

namespace orvane::channelimport {
namespace {

using namespace testdb;
using Source = SourceBuilder;

ImportPlan Plan(const DATABASESATELLITETABLE& model, std::vector<SourceFile> sources,
                MergeMode mode = MergeMode::Update, std::vector<bool> enabled = {}) {
  // The plan points at nothing of the sources once made: let them go before it is looked at.
  return PlanImport(model, sources, {mode, std::move(enabled)});
}

const DATABASESATELLITEINFO& At(const ImportPlan& plan, int slot) {
  return plan.result->satellites[static_cast<std::size_t>(slot)];
}

std::vector<std::string> LeftOutLines(const ImportPlan& plan) {
  std::vector<std::string> lines;
  for (const auto& item : plan.leftOut) lines.push_back(LeftOutLine(item));
  return lines;
}

struct Counts {
  int added, changed, unchanged, leftOut, removed;
  bool operator==(const Counts&) const = default;
};
Counts Of(const ItemCounts& c) {
  return {c.added, c.changed, c.unchanged, c.leftOut, c.removed};
}
void PrintTo(const Counts& c, std::ostream* os) {
  *os << "{" << c.added << ", " << c.changed << ", " << c.unchanged << ", " << c.leftOut << ", " << c.removed
      << "}";
}

// A model like the built-in defaults: nameless satellites at whole degrees, and two named ones at one
// position.
std::unique_ptr<DATABASESATELLITETABLE> Model() {
  auto db = Empty();
  Put(*db, 0, "", 190, {Tp(10714, 22000, H)});
  Put(*db, 1, "Hot Bird", 130, {Tp(10719, 27500, V)});
  Put(*db, 2, "Eutelsat 28A", 282);
  Put(*db, 3, "Astra 2", 282);
  Put(*db, 4, "Thor", 3590);
  db->satellites[0].diseqc = 3;
  return db;
}

TEST(MergeSatellites, WhereEachSourceSatelliteLands) {
  const auto model = Model();
  const ImportPlan plan = Plan(
      *model, {Source("a.xml")
                   .Sat(192, "Astra 1N/1P")   // 0.2 degrees off the nameless 19.0E: takes its name
                   .Sat(130, "Hotbird 13")    // same position, another name
                   .Sat(282, "Astra 2")       // two at 28.2E: the one of the same name
                   .Sat(284, "Badr")          // equally near both: the first in list order
                   .Sat(3592, "Thor 5")       // 0.8W, 0.2 degrees from 1.0W
                   .Sat(2269, "Galaxy 33")    // C band of 133.0W: new
                   .Sat(2270, "Galaxy 33")    // Ku band: lands on what the C band added
                   .Sat(100, "Eutelsat 10A")  // new, before 133.0W by position
                   .Sat(196, "Astra 1Z"),     // 0.6 degrees off 19.0E: new
               Source("b.lamedb").Sat(50, "").Sat(2271, "")});  // nameless: named by position; 133W again
  struct Case {
    SatelliteMatch match;
    int slot;
    const char* matchText;
  } expected[] = {
      {SatelliteMatch::Existing, 0, "001 (19.0 E)"},
      {SatelliteMatch::Existing, 1, "002 Hot Bird(13.0 E)"},
      {SatelliteMatch::Existing, 3, "004 Astra 2(28.2 E)"},
      {SatelliteMatch::Existing, 2, "003 Eutelsat 28A(28.2 E)"},
      {SatelliteMatch::Existing, 4, "005 Thor(359.0 E)"},
      {SatelliteMatch::New, 8, "new 009 Galaxy 33(226.9 E)"},
      {SatelliteMatch::New, 8, "new 009 Galaxy 33(226.9 E)"},
      {SatelliteMatch::New, 6, "new 007 Eutelsat 10A(10.0 E)"},
      {SatelliteMatch::New, 7, "new 008 Astra 1Z(19.6 E)"},
      {SatelliteMatch::New, 5, "new 006 5.0E(5.0 E)"},
      {SatelliteMatch::New, 8, "new 009 Galaxy 33(226.9 E)"},
  };
  ASSERT_EQ(plan.satellites.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(plan.satellites[i].match, expected[i].match) << i;
    EXPECT_EQ(plan.satellites[i].slot, expected[i].slot) << i;
    EXPECT_EQ(plan.satellites[i].matchText, expected[i].matchText) << i;
  }
  EXPECT_TRUE(plan.satellites[0].takesName);
  EXPECT_EQ(At(plan, 0).name, "Astra 1N/1P");
  EXPECT_EQ(At(plan, 0).eastPosition, 190u) << "positions are kept";
  EXPECT_EQ(At(plan, 0).diseqc, 3) << "DiSEqC codes are kept";
  EXPECT_EQ(At(plan, 1).name, "Hot Bird") << "a named satellite keeps its name";
  // The new ones after the listed ones, by position.
  EXPECT_EQ(editor::SatelliteRowSlots(*plan.result), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_TRUE(plan.leftOut.empty());
}

// One model satellite, one source satellite, the three modes.
TEST(MergeModes, WhatEachModeDoes) {
  auto model = Empty();
  Put(*model, 0, "Astra", 192,
      {Tp(11000, 27500, H, kFec34, {testdb::Ch(101, 102, 103, "One"), testdb::Ch(201, 202, 203, "Two")}),
       Tp(11500, 22000, V, 4, {testdb::Ch(301, 302, 303, "Three")}),
       Tp(3600, 0, H, 0, {testdb::Ch(720, 720, 1, "TV")})});
  model->satellites[0].diseqc = 7;
  Put(*model, 1, "Hot Bird", 130, {Tp(10719, 27500, V)});
  const SourceFile source = Source("s.xml")
                                .Sat(192, "Astra 1N")
                                .Tp(11001, 22000, H, 2)  // 11000 H within 2 MHz
                                .Ch(101, 102, "One HD")  // same PIDs: the same channel
                                .Ch(211, 212, "Two")     // same name: the same channel
                                .Ch(401, 402, "Four")
                                .Tp(12000, 27500, H)
                                .Ch(501, 502, "Five")
                                .Tp(3601, 27500, H)       // digital: not the analog 3600
                                .Tp(10999, 30000, H, 5);  // 11000 H again: the first listing wins

  struct Case {
    MergeMode mode;
    std::vector<std::vector<int>> rows;  // frequency, symbol rate, FEC, channels of each listed transponder
    Counts transponders, channels;
  } cases[] = {
      {MergeMode::Update,
       {{11000, 22000, 2, 3},
        {11500, 22000, 4, 1},
        {3600, 0, 0, 1},
        {12000, 27500, 3, 1},
        {3601, 27500, 3, 0}},
       {2, 1, 1, 0, 0},
       {2, 0, 2, 0, 0}},
      {MergeMode::Add,
       {{11000, 27500, 3, 3},
        {11500, 22000, 4, 1},
        {3600, 0, 0, 1},
        {12000, 27500, 3, 1},
        {3601, 27500, 3, 0}},
       {2, 0, 2, 0, 0},
       {2, 0, 2, 0, 0}},
      {MergeMode::Replace,
       {{11001, 22000, 2, 3}, {12000, 27500, 3, 1}, {3601, 27500, 3, 0}},
       {2, 1, 1, 0, 2},
       {2, 0, 2, 0, 2}},
  };
  for (const auto& c : cases) {
    const ImportPlan plan = PlanImport(*model, {source}, {c.mode, {}});
    const auto& sat = At(plan, 0);
    std::vector<std::vector<int>> rows;
    for (int t = 0; t < editor::TransponderRowCount(sat); ++t) {
      const auto& tp = sat.transponders[static_cast<std::size_t>(t)];
      rows.push_back({tp.frequency, tp.symbolRate, tp.fec, editor::ChannelRowCount(tp)});
    }
    const char* mode = MergeModeName(c.mode);
    EXPECT_EQ(rows, c.rows) << mode;
    EXPECT_EQ(Of(plan.satellites[0].transponders), c.transponders) << mode;
    EXPECT_EQ(Of(plan.satellites[0].channels), c.channels) << mode;
    EXPECT_EQ(sat.name, "Astra") << mode;
    EXPECT_EQ(sat.diseqc, 7) << mode;
    // The found channels keep their own values; the new ones follow them.
    const auto& first = sat.transponders[0];
    EXPECT_EQ(first.channels[0], testdb::Ch(101, 102, 103, "One")) << mode;
    EXPECT_EQ(first.channels[1], testdb::Ch(201, 202, 203, "Two")) << mode;
    EXPECT_EQ(first.channels[2], testdb::Ch(401, 402, 401, "Four")) << mode;
    EXPECT_EQ(plan.changedSlots, std::vector<int>{0}) << mode;
  }
  EXPECT_EQ(MergeModeName(MergeMode::Replace), std::string("replace"));
  EXPECT_EQ(ParseMergeMode("add"), MergeMode::Add);
  EXPECT_FALSE(ParseMergeMode("Update").has_value());
}

// Several source satellites on one model satellite in Replace: together they make its list.
TEST(MergeModes, ReplaceWithTheBandsOfOnePosition) {
  auto model = Empty();
  Put(*model, 0, "Galaxy", 2270,
      {Tp(4020, 27500, V, kFec34, {testdb::Ch(1, 2, 3, "C")}), Tp(11980, 27500, H)});
  const ImportPlan plan = Plan(*model,
                               {Source("s.xml")
                                    .Sat(2269, "Galaxy 33")
                                    .Tp(4020, 30000, V)
                                    .Sat(2270, "Galaxy 33")
                                    .Tp(11720, 20000, H)
                                    .Tp(11980, 20000, H)},
                               MergeMode::Replace);
  const auto& sat = At(plan, 0);
  ASSERT_EQ(editor::TransponderRowCount(sat), 3);
  EXPECT_EQ(sat.transponders[0].channels[0].name, "C");
  EXPECT_EQ(sat.transponders[1].frequency, 11720);
  EXPECT_EQ(sat.transponders[2].frequency, 11980);
  EXPECT_EQ(plan.satellites[0].transponders.removed + plan.satellites[1].transponders.removed, 0);
}

// An ordered source (the CSV export) keeps two satellites of one position apart and its own order.
TEST(MergeSatellites, OrderedSourcesKeepTheirSatellites) {
  const auto model = Empty();
  const ImportPlan plan = Plan(*model, {Source("db.csv", true)
                                            .Sat(282, "Astra 2")
                                            .Tp(11000, 27500, H)
                                            .Sat(282, "Eutelsat 28A")
                                            .Sat(130, "Hot Bird")});
  EXPECT_EQ(editor::SatelliteRowSlots(*plan.result), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(At(plan, 0).name, "Astra 2");
  EXPECT_EQ(At(plan, 1).name, "Eutelsat 28A");
  EXPECT_EQ(At(plan, 2).name, "Hot Bird");
  EXPECT_EQ(editor::TransponderRowCount(At(plan, 1)), 0);
}

// What a CSV export of a database holds, read back: every listed satellite, transponder and channel in order.
SourceFile Exported(const DATABASESATELLITETABLE& db) {
  SourceBuilder out("db.csv", true);
  for (const int s : editor::SatelliteRowSlots(db)) {
    const auto& sat = db.satellites[static_cast<std::size_t>(s)];
    out.Sat(sat.eastPosition, sat.name);
    for (int t = 0; t < editor::TransponderRowCount(sat); ++t) {
      const auto& tp = sat.transponders[static_cast<std::size_t>(t)];
      out.Tp(tp.frequency, tp.symbolRate, tp.polarity, tp.fec);
      for (int c = 0; c < editor::ChannelRowCount(tp); ++c) {
        const auto& ch = tp.channels[static_cast<std::size_t>(c)];
        out.Ch(ch.videoPid, ch.audioPid, ch.name, ch.pcrPid);
      }
    }
  }
  return out;
}

// An export merged into an empty database gives the database back, and merged into the database itself
// changes nothing: nameless satellites, two satellites at one position, transponders 2 MHz apart and channels
// that share PIDs or a name all stay apart.
TEST(MergeSatellites, AnExportGoesBackWhole) {
  auto db = Empty();
  Put(*db, 0, "", 190, {Tp(10959, 6398, H), Tp(10959, 5632, H), Tp(10961, 27500, H)});
  Put(*db, 1, "Eutelsat 28A", 282,
      {Tp(11000, 27500, V, kFec34,
          {testdb::Ch(101, 102, 103, "Same"), testdb::Ch(101, 102, 104, "Same"),
           testdb::Ch(201, 202, 0, "Same")})});
  Put(*db, 2, "Astra 2", 282, {Tp(11000, 27500, V), Tp(3600, 0, H, 1, {testdb::Ch(720, 700, 1, "Analog")})});
  Put(*db, 3, "", 280);
  Put(*db, 4, "Thor", 3590);
  const SourceFile csv = Exported(*db);

  const ImportPlan intoEmpty = Plan(*Empty(), {csv});
  const editor::DatabaseDiff back = editor::CompareDatabases(*db, *intoEmpty.result);
  EXPECT_TRUE(back.equal()) << editor::DiffReport(*db, *intoEmpty.result, back, "db", "back");
  EXPECT_TRUE(intoEmpty.leftOut.empty());

  for (const MergeMode mode : {MergeMode::Update, MergeMode::Add, MergeMode::Replace}) {
    const ImportPlan again = Plan(*db, {csv}, mode);
    EXPECT_TRUE(again.changedSlots.empty()) << MergeModeName(mode);
    EXPECT_TRUE(again.diff.equal()) << MergeModeName(mode);
  }
}

// The four limits: each addition that does not fit is named with its origin and why, nothing of the model is
// pushed out, and a save keeps everything the result holds.
TEST(MergeLimits, WhatDoesNotFitIsNamed) {
  // 120 transponders a satellite, 32 channels a transponder.
  {
    auto model = Empty();
    auto& sat = Put(*model, 0, "Full", 100);
    for (int t = 0; t < 119; ++t)
      sat.transponders[static_cast<std::size_t>(t)] = Tp(10000 + 10 * t, 27500, H);
    for (int c = 0; c < 31; ++c)
      sat.transponders[0].channels[static_cast<std::size_t>(c)] = testdb::Ch(10 + c, 20 + c, 0, "x");
    const ImportPlan plan = Plan(*model, {Source("f.xml")
                                              .Sat(100, "Full")
                                              .Tp(10000, 27500, H)
                                              .Ch(501, 502, "fits")
                                              .Ch(601, 602, "no room")
                                              .Tps(3, 12000, 1)});
    EXPECT_EQ(LeftOutLines(plan),
              (std::vector<std::string>{"f.xml:4: channel no room (601/602) on 10000 H of 10.0E Full: its "
                                        "transponder already holds 32 channels",
                                        "f.xml:7: transponder 12010 H 27500 of 10.0E Full with its 1 "
                                        "channel: its satellite already holds 120 "
                                        "transponders",
                                        "f.xml:9: transponder 12020 H 27500 of 10.0E Full with its 1 "
                                        "channel: its satellite already holds 120 "
                                        "transponders"}));
    EXPECT_EQ(Of(plan.satellites[0].transponders), (Counts{1, 0, 1, 2, 0}));
    EXPECT_EQ(Of(plan.satellites[0].channels), (Counts{2, 0, 0, 3, 0}));
  }
  // What a save holds: the model has room for two more transponders and two more channels. The additions
  // latest in the save's walk go: those of the new satellite (whose first transponder costs nothing, its
  // slot 0 being stored anyway) and then the last of satellite 0's.
  {
    auto model = Empty();
    // 33 satellites with 117 or 118 transponders (each of the other 123 slots stores one), and 398 channels
    // on the last of them.
    for (int s = 0; s < 33; ++s) {
      auto& sat = Put(*model, s, "S" + std::to_string(s), static_cast<unsigned>(100 + 10 * s));
      const int n = s >= 1 && s <= 13 ? 118 : 117;
      for (int t = 0; t < n; ++t)
        sat.transponders[static_cast<std::size_t>(t)] = Tp(10000 + 10 * t, 27500, H);
    }
    for (int c = 0; c < 398; ++c)
      model->satellites[32]
          .transponders[static_cast<std::size_t>(c / 32)]
          .channels[static_cast<std::size_t>(c % 32)] = testdb::Ch(10 + c % 32, 20 + c % 32, 0, "x");
    int saved = 0, savedChannels = 0;
    for (const auto& sat : model->satellites) {
      saved += SavedTransponderSlots(sat);
      savedChannels += SavedChannelSlots(sat);
    }
    ASSERT_EQ(saved, kMaxStoredTransponders - 2);
    ASSERT_EQ(savedChannels, kChannelTableEntries - 2);
    const ImportPlan plan = Plan(*model, {Source("s.xml")
                                              .Sat(100, "S0")
                                              .Tp(10000, 27500, H)  // found
                                              .Ch(1, 2, "a")
                                              .Ch(3, 4, "b")
                                              .Ch(5, 6, "c")
                                              .Tps(3, 12000)
                                              .Sat(1800, "New")
                                              .Tps(2, 11000, 1)});
    EXPECT_EQ(plan.transponders, kMaxStoredTransponders);
    EXPECT_EQ(plan.channels, kChannelTableEntries);
    EXPECT_EQ(
        LeftOutLines(plan),
        (std::vector<std::string>{
            "s.xml:12: transponder 11010 H 27500 of 180.0E New with its 1 channel: a database file holds "
            "3,999 "
            "transponders",
            "s.xml:8: transponder 12020 H 27500 of 10.0E S0: a database file holds 3,999 transponders",
            "s.xml:11: channel C0 (1000/2000) on 11000 H of 180.0E New: a database file holds 400 channels",
            "s.xml:5: channel c (5/6) on 10000 H of 10.0E S0: a database file holds 400 channels"}));
    EXPECT_EQ(Of(plan.satellites[0].transponders), (Counts{2, 0, 1, 1, 0}));
    EXPECT_EQ(Of(plan.satellites[0].channels), (Counts{2, 0, 0, 1, 0}));
    EXPECT_EQ(Of(plan.satellites[1].transponders), (Counts{1, 0, 0, 1, 0}));
    EXPECT_EQ(Of(plan.satellites[1].channels), (Counts{0, 0, 0, 2, 0}));
    // Nothing of the model went, and a save keeps all of the result.
    const editor::DatabaseDiff diff = editor::CompareDatabases(*model, *plan.result);
    EXPECT_EQ(diff.transponders.removed + diff.channels.removed + diff.satellites.removed, 0);
    auto image = std::make_unique<SatelliteImage>();
    auto names = std::make_unique<SatelliteNameTable>();
    auto channels = std::make_unique<ChannelTable>();
    const ModelToImageReport stored = ModelToImage(*plan.result, 34, *image, *names, *channels);
    EXPECT_EQ(stored.transpondersStored, kMaxStoredTransponders);
    EXPECT_EQ(stored.channelsLeftOut, 0);
    EXPECT_EQ(stored.channelsStored, kChannelTableEntries);
  }
  // 156 satellites: the new ones beyond the last free slot, by position.
  {
    auto model = Empty();
    for (int s = 0; s < kSatelliteSlots - 1; ++s) Put(*model, s, "S", static_cast<unsigned>(10 * s + 1));
    const ImportPlan plan = Plan(
        *model, {Source("x.xml").Sat(3586, "West").Tps(2, 11000, 1).Sat(3596, "0.4W").Sat(3300, "Hispasat")});
    EXPECT_EQ(plan.satellites[0].match, SatelliteMatch::LeftOut);
    EXPECT_EQ(plan.satellites[1].slot, 0) << "0.4W lies half a degree from 0.1E";
    EXPECT_EQ(plan.satellites[2].slot, 155);
    EXPECT_EQ(LeftOutLines(plan),
              std::vector<std::string>{"x.xml:1: satellite 1.4W West (2 transponders, 2 "
                                       "channels): no free satellite slot (a database holds 156 "
                                       "satellites)"});
    EXPECT_EQ(Of(plan.satellites[0].channels), (Counts{0, 0, 0, 2, 0}));
  }
}

// Varied transponders compress badly: well below 3,999 of them the packed database outgrows its room in the
// file. The plan keeps the most additions, from the start of the save's walk, with which the file still
// saves.
TEST(MergeLimits, WhatTheFileHasNoRoomForIsNamed) {
  SourceBuilder source("noise.xml");
  std::uint32_t x = 12345;
  auto random = [&](int n) { return static_cast<int>((x = x * 1103515245u + 12345u) >> 8) % n; };
  for (int s = 0; s < 150; ++s) {
    source.Sat(static_cast<std::uint32_t>(20 * s + 1), "S" + std::to_string(s));
    for (int t = 0; t < 26; ++t)
      source.Tp(10700 + 3 * t + 80 * random(25), 1000 + random(29000), t % 2, random(6));
  }
  const ImportPlan plan = Plan(*Empty(), {source});
  ASSERT_FALSE(plan.leftOut.empty());
  EXPECT_LT(plan.transponders, kMaxStoredTransponders);
  for (const auto& item : plan.leftOut)
    EXPECT_EQ(item.why, "the database file has no room left for it (its data would not compress into it)");
  // What went is the end of the walk: the last satellites' last transponders.
  const std::string& first = plan.leftOut.front().origin.file;
  EXPECT_EQ(first, "noise.xml");
  for (std::size_t i = 1; i < plan.leftOut.size(); ++i)
    EXPECT_LT(plan.leftOut[i - 1].origin.line, plan.leftOut[i].origin.line);
  EXPECT_EQ(plan.leftOut.back().origin.line, 150 * 27);

  auto saves = [](const DATABASESATELLITETABLE& db) {
    auto image = std::make_unique<SatelliteImage>();
    auto names = std::make_unique<SatelliteNameTable>();
    auto channels = std::make_unique<ChannelTable>();
    ModelToImage(db, editor::NamedSatelliteSlots(editor::SatelliteRowSlots(db)), *image, *names, *channels);
    return korva::MeasureSave(image->bytes.data(), names->bytes.data(), channels->bytes.data()).result ==
           KORVA_SAVE_OK;
  };
  EXPECT_TRUE(saves(*plan.result));
  // With the first one left out it would not: each satellite (slot s) is 27 lines, its transponders follow
  // it.
  const int line = plan.leftOut.front().origin.line - 1;
  const SourceFile file = source;
  const SourceTransponder& next = file.satellites[static_cast<std::size_t>(line / 27)]
                                      .transponders[static_cast<std::size_t>(line % 27 - 1)];
  auto more = Copy(*plan.result);
  auto& sat = more->satellites[static_cast<std::size_t>(line / 27)];
  sat.transponders[static_cast<std::size_t>(editor::TransponderRowCount(sat))] =
      Tp(next.frequency, next.symbolRate, next.polarity, next.fec);
  EXPECT_FALSE(saves(*more));
}

// The real excerpt onto the built-in defaults (whole degrees, no names): every entry lands on the defaults'
// satellite of its position (4.8E on 5.0E) and names it. (Its 133.0W Ku-band entry holds only DVB-S2, which
// the reader leaves out.)
TEST(MergeRealData, TheExcerptOntoTheDefaults) {
  const std::string path = std::string(ORVANE_SHARED_DIR) + "/fixtures/modern/satellites_excerpt.xml";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "the shared fixture " << path << " is not there";
  auto image = std::make_unique<SatelliteImage>();
  auto names = std::make_unique<SatelliteNameTable>();
  auto channels = std::make_unique<ChannelTable>();
  DELVO_LoadDefaultData(image->bytes.data());
  auto defaults = Empty();
  ImageToModel(*image, *names, *channels, *defaults);

  const ImportPlan plan = PlanImport(*defaults, {ReadSourceFile(path)}, {});
  std::vector<std::pair<std::uint32_t, std::uint32_t>> landed;  // source position, position landed on
  for (const SatellitePlan& p : plan.satellites) {
    ASSERT_EQ(p.match, SatelliteMatch::Existing) << p.matchText;
    landed.emplace_back(p.eastPosition, defaults->satellites[static_cast<std::size_t>(p.slot)].eastPosition);
    EXPECT_EQ(At(plan, p.slot).name, p.name);
  }
  EXPECT_EQ(landed, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{
                        {2270, 2270}, {3300, 3300}, {48, 50}, {70, 70}, {420, 420}}));
  EXPECT_TRUE(plan.leftOut.empty());
  EXPECT_GT(plan.satellites[4].transponders.added, 0) << "42.0E brings transponders the defaults lack";
  EXPECT_EQ(
      plan.transponders, 1379 + 23 + [&] {
        int added = 0;
        for (const SatellitePlan& p : plan.satellites) added += p.transponders.added;
        return added;
      }());
}

// Planning leaves the model alone; applying makes it the plan's result; unchecked satellites do nothing.
TEST(MergePlan, PlanApplyAndUncheckedSatellites) {
  const auto model = Model();
  const auto before = Copy(*model);
  const std::vector<SourceFile> sources = {
      Source("a.xml").Sat(192, "Astra").Tp(11000, 27500, H).Sat(100, "E10").Tp(11000, 27500, H),
      Source("b.xml").Sat(3300, "Hispasat").Tp(12000, 27500, V)};
  ImportPlan plan = PlanImport(*model, sources, {MergeMode::Update, {true, false}});
  EXPECT_EQ(*model, *before);
  EXPECT_FALSE(plan.satellites[1].enabled);
  EXPECT_EQ(plan.satellites[1].matchText, "new satellite");
  EXPECT_EQ(plan.satellites[2].slot, 5) << "the unchecked one takes no slot";
  EXPECT_EQ(plan.changedSlots, (std::vector<int>{0, 5}));

  auto applied = Copy(*model);
  ApplyImport(plan, *applied);
  EXPECT_EQ(*applied, *plan.result);
  EXPECT_EQ(editor::TransponderRowCount(applied->satellites[0]), 2);

  // Made again into the same plan (a check box changed): the same as a fresh plan.
  PlanImport(*model, sources, {MergeMode::Update, EnabledNear(sources, {100})}, plan);
  const ImportPlan fresh = PlanImport(*model, sources, {MergeMode::Update, {false, true, false}});
  EXPECT_EQ(*plan.result, *fresh.result);
  EXPECT_EQ(plan.changedSlots, std::vector<int>{5});
  EXPECT_EQ(At(plan, 5).name, "E10");
}

TEST(MergePlan, LeftOutReportNamesTheReadersCountsToo) {
  SourceFile file = Source("a.xml").Sat(3300, "H").Sat(3300, "H");
  file.report.leftOut = {{"DVB-S2 transponders", 3}, {"H.264 HD services", 1}};
  file.report.namesCut = 2;
  auto model = Empty();
  for (int s = 0; s < kSatelliteSlots; ++s) Put(*model, s, "S", static_cast<unsigned>(10 * s + 1));
  const ImportPlan plan = Plan(*model, {file});
  EXPECT_EQ(
      LeftOutReport(plan),
      "a.xml: not for this receiver: 3 DVB-S2 transponders, 1 H.264 HD services\n"
      "a.xml: 2 names cut to what a database file keeps\n"
      "a.xml:1: satellite 30.0W H (0 transponders, 0 channels): no free satellite slot (a database holds 156 "
      "satellites)\n"
      "a.xml:2: satellite 30.0W H (0 transponders, 0 channels): no free satellite slot (a database holds 156 "
      "satellites)\n");
}

}  // namespace
}  // namespace orvane::channelimport
