/*
 * Tests the free-text search and the helpers that find a transponder or channel again. It covers
 * which satellites, transponders and channels a query matches, how NextMatch steps through a match
 * list, which row NearestTransponder and MatchingChannel pick as the same thing, and which rows
 * DuplicateTransponderRows flags. Each case builds a small table with the testdb helpers Empty,
 * Put, Tp and Ch. Results are compared as (satellite, transponder, channel) triples, where -1
 * means the match stops at the level above.
 */
#include "editor/database_find.h"

#include <gtest/gtest.h>

#include "editor/tests/test_databases.h"

namespace ed = orvane::editor;
using namespace testdb;

namespace orvane::editor {
// gtest looks PrintTo up by argument-dependent lookup, so it must sit in FindMatch's namespace to
// print failures as triples instead of raw bytes.
void PrintTo(const FindMatch& m, std::ostream* os) {
  *os << "(" << m.satellite << "," << m.transponder << "," << m.channel << ")";
}
}  // namespace orvane::editor

namespace {

using M = ed::FindMatch;

// Positions are tenths of a degree east: 192 shows as 19.2 E and 3590 as 359.0 E, which the
// queries below also reach as 1.0 W. Astra has a digital transponder with two channels, a vertical
// one 3 MHz higher, and an analog one with symbol rate 0.
std::unique_ptr<DATABASESATELLITETABLE> Sample() {
  auto db = Empty();
  Put(*db, 0, "Astra 1L", 192,
      {Tp(11881, 27500, H, kFec34, {Ch(101, 102, 103, "Das Erste"), Ch(201, 202, 203, "Astra Info")}),
       Tp(11884, 22000, V), Tp(3600, 0, H, 0, {Ch(101, 720, 0, "Analog One")})});
  Put(*db, 1, "Caf\xe9 Sat", 3590, {Tp(10971, 27500, V)});
  Put(*db, 2, "Nineteen", 190, {Tp(11879, 29700, H)});
  return db;
}

// Trace of "11881 V": 11881 lies within 2 MHz of 11879 and 11881, but both are H, and the only
// nearby V transponder, 11884, is 3 MHz away, so nothing matches. "11883v" reaches 11884 V, 1 MHz
// off, and finds only (0,1,-1).
TEST(FindInDatabase, WhatAQueryFinds) {
  const auto db = Sample();
  struct Case {
    const char* query;
    std::vector<M> found;
  } cases[] = {
      {"", {}},
      {"  ", {}},
      {"astra", {{0, -1, -1}, {0, 0, 1}}},  // names, either case
      {" erste ", {{0, 0, 0}}},             // blanks around ignored
      {"CAF\xc9", {{1, -1, -1}}},           // Latin-1 capitals fold too
      {"19.2", {{0, -1, -1}}},              // exact position
      {"19.2 e", {{0, -1, -1}}},
      {"19", {{0, -1, -1}, {2, -1, -1}}},  // whole degrees: 19.0 to 19.9
      {"1W", {{1, -1, -1}}},               // 1.0 W is 359.0 E
      {"1.0 w", {{1, -1, -1}}},
      {"11881", {{0, 0, -1}, {2, 0, -1}}},  // within 2 MHz: 11879 and 11881, not 11884
      {"11883", {{0, 0, -1}, {0, 1, -1}}},
      {"27500", {{0, 0, -1}, {1, 0, -1}}},  // symbol rate
      {"101", {{0, 0, 0}}},                 // PID; the analog channel's 101 is an audio frequency
      {"203", {{0, 0, 1}}},
      {"h", {{0, 0, -1}, {0, 2, -1}, {2, 0, -1}}},
      {"V", {{0, 1, -1}, {1, 0, -1}}},
      {"11883v", {{0, 1, -1}}},  // frequency and polarity
      {"11881 V", {}},
      {"Sat", {{1, -1, -1}}},
  };
  // The query goes into the failure message so that a failing case can be told apart.
  for (const auto& c : cases) EXPECT_EQ(ed::FindInDatabase(*db, c.query), c.found) << c.query;
}

// Sample gives Astra's first transponder two channels, so slot 3 lies behind the empty slot 2.
// Transponder slot 3 is empty (frequency 0), which hides slot 4. None of these three may be
// searched.
TEST(FindInDatabase, OnlyListedThingsAreFound) {
  auto db = Sample();
  db->satellites[0].transponders[0].channels[3] = Ch(1, 2, 3, "Behind an empty slot");
  db->satellites[0].transponders[4] = Tp(12500, 27500, H, kFec34, {Ch(1, 2, 3, "Behind frequency 0")});
  db->satellites[5].name = "Other05";  // an unused slot
  for (const char* query : {"behind", "12500", "other"})
    EXPECT_TRUE(ed::FindInDatabase(*db, query).empty()) << query;
}

// NextMatch returns the index of the first match strictly after `from` in satellite, transponder,
// channel order. A channel (0,0,5) lies under transponder 0 but before transponder 2, so it gives
// 1. A position past the last match wraps to 0, and an empty list gives -1.
TEST(FindInDatabase, NextMatchStepsOnAndWraps) {
  const std::vector<M> matches = {{0, 0, -1}, {0, 2, -1}, {2, 0, -1}};
  struct Case {
    M from;
    int next;
  } cases[] = {
      {{0, -1, -1}, 0},                   // standing on the satellite: its transponders come next
      {{0, 0, -1}, 1},  {{0, 0, 5}, 1},   // a channel of transponder 0: on to transponder 2
      {{1, -1, -1}, 2}, {{2, 0, -1}, 0},  // past the last: round to the first
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ed::NextMatch(matches, c.from), c.next)
        << c.from.satellite << "," << c.from.transponder << "," << c.from.channel;
  }
  EXPECT_EQ(ed::NextMatch({}, {0, 0, 0}), -1);
}

// What the comparison and the import count as the same transponder and the same channel.
TEST(FindingAgain, NearestTransponderAndMatchingChannel) {
  // Rows must have the same polarity and lie within 2 MHz. For 11002 H, row 1 (11003, 1 off) wins
  // over row 0 (2 off), and 10997 is 3 MHz from 11000, so it gives -1.
  DATABASESATELLITEINFO sat;
  sat.transponders[0] = Tp(11000, 27500, H);
  sat.transponders[1] = Tp(11003, 27500, H);
  sat.transponders[2] = Tp(11001, 27500, V);
  sat.transponders[3] = Tp(11005, 27500, H);
  struct Case {
    int frequency, polarity;
    int row;
  } cases[] = {{11000, H, 0}, {11001, H, 0},  {11002, H, 1},  {11004, H, 1},  // equally near: the first
               {11001, V, 2}, {10997, H, -1}, {11008, H, -1}, {11005, H, 3}};
  for (const auto& c : cases)
    EXPECT_EQ(ed::NearestTransponder(sat, 4, c.frequency, c.polarity), c.row)
        << c.frequency << " " << c.polarity;
  EXPECT_EQ(ed::NearestTransponder(sat, 3, 11005, H), 1) << "rows beyond the count are not looked at";
  // The predicate marks row 0 as skipped, so 11001 H falls to row 1, which lies 2 MHz off.
  EXPECT_EQ(ed::NearestTransponder(sat, 4, 11001, H, [](int r) { return r == 0; }), 1) << "skipped rows";

  // SamePids pairs on video and audio PIDs whatever the name, and SameName on the name alone. The
  // second argument limits how many channel slots are searched, which is why a count of 1 misses
  // "Two".
  const auto digital = Tp(11000, 27500, H, kFec34, {Ch(101, 102, 103, "One"), Ch(201, 202, 203, "Two")});
  using R = ed::ChannelRule;
  EXPECT_EQ(ed::MatchingChannel(digital, 2, R::SamePids, 201, 202, "x"), 1);
  EXPECT_EQ(ed::MatchingChannel(digital, 2, R::SamePids, 201, 203, "Two"), -1) << "audio PID differs";
  EXPECT_EQ(ed::MatchingChannel(digital, 2, R::SameName, 1, 2, "Two"), 1);
  EXPECT_EQ(ed::MatchingChannel(digital, 1, R::SameName, 1, 2, "Two"), -1);
  const auto analog = Tp(3600, 0, H, 0, {Ch(720, 720, 1, "TV")});
  EXPECT_EQ(ed::MatchingChannel(analog, 1, R::SamePids, 720, 720, "x"), -1)
      << "audio frequencies are no PIDs";
  EXPECT_EQ(ed::MatchingChannel(analog, 1, R::SameName, 0, 0, "TV"), 0);
}

// A row is flagged when it lies within 2 MHz, with the same polarity, of an earlier row that is
// kept. Comparing against kept rows rather than the row before is why 11004 survives in the chain
// case: 11002 is flagged, and 11004 is 4 MHz from the kept 11000.
TEST(DuplicateTransponderRows, RowsThatRepeatAKeptOne) {
  struct Case {
    const char* what;
    std::vector<DATABASETRANSPONDERINFO> tps;
    std::vector<int> rows;
  } cases[] = {
      {"none", {Tp(11000, 27500, H), Tp(11003, 27500, H)}, {}},
      {"polarity differs", {Tp(11000, 27500, H), Tp(11000, 27500, V)}, {}},
      {"within 2 MHz either way, any symbol rate",
       {Tp(11000, 27500, H), Tp(12000, 27500, V), Tp(11002, 22000, H), Tp(11998, 0, V)},
       {2, 3}},
      {"a chain: the third is 4 MHz from the kept first",
       {Tp(11000, 27500, H), Tp(11002, 27500, H), Tp(11004, 27500, H)},
       {1}},
      {"repeats of one", {Tp(11000, 27500, H), Tp(11000, 27500, H), Tp(10999, 27500, H)}, {1, 2}},
  };
  for (const auto& c : cases) {
    // A fresh satellite for each case, so rows left over from a longer earlier case cannot count.
    DATABASESATELLITEINFO sat;
    for (std::size_t t = 0; t < c.tps.size(); ++t) sat.transponders[t] = c.tps[t];
    EXPECT_EQ(ed::DuplicateTransponderRows(sat), c.rows) << c.what;
  }
  // Rows behind the first frequency 0 are not listed, so not offered for deletion.
  DATABASESATELLITEINFO sat;
  sat.transponders[0] = Tp(11000, 27500, H);
  // Slot 1 stays empty (frequency 0), so the repeat in slot 2 is not a listed row.
  sat.transponders[2] = Tp(11000, 27500, H);
  EXPECT_TRUE(ed::DuplicateTransponderRows(sat).empty());
}

}  // namespace
