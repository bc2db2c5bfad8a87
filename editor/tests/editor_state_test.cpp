/*
 * Checks EditorState, which keeps the current satellite and transponder over the satellite table
 * it is built on and follows each DatabaseChange it is told of. Follow takes the change and the
 * satellite slots that have rows, moves the place where needed and returns which list must be
 * shown again. The analog flag is read when channels are shown, not on each query, and the status
 * line is recounted only for what a change touched. Drag mode and a copied satellite clipboard are
 * kept beside the place.
 */
#include "editor/editor_state.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "editor/tests/test_databases.h"

namespace ed = orvane::editor;
using Change = ed::DatabaseChange;
using Reshow = ed::EditorState::Reshow;
using namespace testdb;

namespace {

// Satellites in slots 1..3 (slot 0 unused): slot s has s+1 transponders, the last one analog.
std::unique_ptr<DATABASESATELLITETABLE> ThreeSatellites() {
  // Slot 0 is left empty, so a table whose rows are {1, 2, 3} has no row for satellite 0.
  auto db = Empty();
  for (int s = 1; s <= 3; ++s) {
    std::vector<DATABASETRANSPONDERINFO> tps;
    // t runs 0..s, giving s+1 transponders: slot 3 gets 11000..11003, and 11003 has symbol rate 0,
    // which counts as analog.
    for (int t = 0; t <= s; ++t) tps.push_back(Tp(11000 + t, t == s ? 0 : 27500, H));
    // East position is 10*s: 10, 20 and 30 for slots 1..3.
    Put(*db, s, "S" + std::to_string(s), static_cast<unsigned>(10 * s), tps);
  }
  return db;
}

}  // namespace

TEST(EditorState, FollowsEachChangeToWhatIsCurrentAndWhatMustBeShownAgain) {
  const auto db = ThreeSatellites();
  // The satellite slots that have rows, passed to Follow so it can pick a row when the current
  // satellite has none of its own.
  const std::vector<int> rows = {1, 2, 3};
  struct Case {
    const char* name;
    ed::EditorPlace before;
    Change change;
    std::vector<int> rows;
    ed::EditorPlace after;
    Reshow reshow;
  };
  // Places are {satellite, transponder}. Worked: {2, 9} lands on {2, 2} because slot 2 holds
  // transponders 0..2; {0, 1} has no row among {1, 2, 3}, so the first row, slot 1, is taken and
  // transponder row 1 kept. Among these cases only a rework of the current satellite's
  // transponders or an edit of the current transponder asks for channels; ChannelsReworked asks
  // for nothing.
  const Case cases[] = {
      {"reworked satellites: the first row",
       {3, 2},
       Change::SatellitesReworked(),
       rows,
       {1, 0},
       Reshow::Transponders},
      {"no satellite rows at all", {3, 2}, Change::SatellitesReworked(), {}, {0, 0}, Reshow::Transponders},
      {"shown at a place", {1, 0}, Change::SatellitesShownAt({3, 2}), rows, {3, 2}, Reshow::Transponders},
      {"a place past the last transponder",
       {1, 0},
       Change::SatellitesShownAt({2, 9}),
       rows,
       {2, 2},
       Reshow::Transponders},
      {"a place whose satellite has no row: the first row's, at the same transponder row",
       {3, 1},
       Change::SatellitesShownAt({0, 1}),
       rows,
       {1, 1},
       Reshow::Transponders},
      {"an edited satellite", {3, 2}, Change::SatelliteEdited(3), rows, {3, 2}, Reshow::Nothing},
      {"an appended satellite", {3, 2}, Change::SatelliteAppended(4), rows, {3, 2}, Reshow::Nothing},
      {"reworked transponders of the current satellite",
       {3, 2},
       Change::TranspondersReworked(3),
       rows,
       {3, 0},
       Reshow::Channels},
      {"reworked transponders of another satellite",
       {3, 2},
       Change::TranspondersReworked(2),
       rows,
       {3, 2},
       Reshow::Nothing},
      {"the current transponder edited",
       {3, 2},
       Change::TransponderEdited(3, 2),
       rows,
       {3, 2},
       Reshow::Channels},
      {"another transponder edited", {3, 2}, Change::TransponderEdited(3, 1), rows, {3, 2}, Reshow::Nothing},
      {"appended transponders", {3, 2}, Change::TranspondersAppended(3, 4, 2), rows, {3, 2}, Reshow::Nothing},
      {"channels", {3, 2}, Change::ChannelsReworked(3, 2), rows, {3, 2}, Reshow::Nothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh state per case, so no case sees the place or the cached flag left by the one before.
    ed::EditorState state(*db);
    state.ShowTransponder(c.before.satellite, c.before.transponder);
    // Follow both returns the reshow and moves the place, so Place is read only after it.
    EXPECT_EQ(state.Follow(c.change, c.rows), c.reshow);
    EXPECT_EQ(state.Place(), c.after);
  }
}

TEST(EditorState, TheAnalogFlagIsTakenWhenTheChannelsAreShown) {
  const auto db = ThreeSatellites();
  ed::EditorState state(*db);
  // Slot 2's last transponder, index 2, was built with symbol rate 0.
  state.ShowTransponder(2, 2);  // analog
  EXPECT_TRUE(state.TransponderIsAnalog());
  // The table is written behind the state's back; the flag it read stays as it was.
  db->satellites[2].transponders[2].symbolRate = 27500;
  EXPECT_TRUE(state.TransponderIsAnalog());  // not before the channels are shown again
  // Told of an edit to the current transponder, the state asks for the channels again and rereads
  // the flag.
  EXPECT_EQ(state.Follow(Change::TransponderEdited(2, 2), {1, 2, 3}), Reshow::Channels);
  EXPECT_FALSE(state.TransponderIsAnalog());
  // Indices out of range are clamped: 500 to the last slot, -4 to transponder 0.
  state.ShowTransponder(500, -4);  // outside the table: the nearest slots
  EXPECT_EQ(state.Place(), (ed::EditorPlace{kSatelliteSlots - 1, 0}));
}

// The status line is counted again only for what a change touched; it must read as a count of the whole
// database would.
TEST(EditorState, TheStatusLineFollowsEveryChangeAsAFullCountWould) {
  const auto db = ThreeSatellites();
  ed::EditorState state(*db);
  // Gives the state its starting counts over the whole table before the incremental steps.
  state.Follow(Change::SatellitesReworked(), {1, 2, 3});
  struct Step {
    const char* name;
    std::function<void(DATABASESATELLITETABLE&)> change;
    Change told;
  };
  // The steps build on each other: each runs on the table the step before left, and the state is
  // never rebuilt.
  const Step steps[] = {
      {"a channel added",
       [](auto& d) {
         d.satellites[2].transponders[0].channels[0] = {1, 2, 3, "a"};
       },
       Change::ChannelAppended(2, 0, 0)},
      {"a channel emptied", [](auto& d) { d.satellites[2].transponders[0].channels[0] = {}; },
       Change::ChannelEdited(2, 0, 0)},
      {"a transponder emptied", [](auto& d) { d.satellites[3].transponders[1] = {}; },
       Change::TransponderEdited(3, 1)},
      {"transponders appended",
       [](auto& d) { d.satellites[1].transponders[2] = Tp(12000, 27500, V, kFec34, {Ch(1, 1, 1, "x")}); },
       Change::TranspondersAppended(1, 2, 1)},
      {"a satellite added over old transponders", [](auto& d) { Put(d, 5, "New", 70, {Tp(1, 1, H)}); },
       Change::SatelliteAppended(5)},
      {"satellites reworked", [](auto& d) { d.satellites[1] = {}; }, Change::SatellitesReworked()},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.change(*db);
    state.Follow(step.told, {1, 2, 3});
    // Selections -1, 1, 3 and 5, where 5 is the slot the fifth step fills.
    for (int selected : {-1, 1, 3, 5})
      EXPECT_EQ(state.StatusLine(3, selected), ed::StatusLine(*db, 3, selected)) << selected;
  }
}

TEST(EditorState, ADragIsTakenOnlyByItsOwnListAndTheClipboardHoldsACopy) {
  const auto db = ThreeSatellites();
  ed::EditorState state(*db);
  EXPECT_EQ(state.Drag(), ed::kDragNone);
  // While a drag lasts only the list that started it accepts a drop; after EndDrag none does.
  state.StartDrag(ed::kDragTransponders);
  EXPECT_TRUE(state.Accepts(ed::kDragTransponders));
  EXPECT_FALSE(state.Accepts(ed::kDragChannels));
  EXPECT_FALSE(state.Accepts(ed::kDragSatellites));
  state.EndDrag();
  EXPECT_FALSE(state.Accepts(ed::kDragTransponders));

  state.ShowSatellite(2);
  // Copies slot 2 into the clipboard, so the later rename of the table's entry must not reach it.
  state.CopyCurrentSatellite();
  db->satellites[2].name = "changed after the copy";
  EXPECT_EQ(state.Clipboard().name, "S2");
  // Transponder 2 of slot 2 was built as 11000 + 2.
  EXPECT_EQ(state.Clipboard().transponders[2].frequency, 11002);
  state.EmptyClipboard();
  // Emptied, the clipboard equals a default-constructed satellite.
  EXPECT_EQ(state.Clipboard(), DATABASESATELLITEINFO{});
}
