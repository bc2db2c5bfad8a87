/*
 * Builds DatabaseChange values and keeps the editor's current satellite, transponder and status
 * counts in step with them. Each factory fills the list, rows and slots through Make, and sets
 * count or place only where it needs them. Follow recounts for the satellite a change names, or
 * for all satellites when their list is reworked. It then moves the current place where the change
 * left it stale and tells the caller which lists to rebuild. ShowTransponder clamps any slot into
 * the table, so every later index into db_ stays in range.
 */
#include "editor/editor_state.h"

#include <algorithm>

namespace orvane::editor {

namespace {

using List = DatabaseChange::List;
using Rows = DatabaseChange::Rows;

// Slots a change does not name stay 0; count keeps its default of 1 and place stays empty, so
// factories that need either set it after Make.
DatabaseChange Make(List list, Rows rows, int satellite = 0, int transponder = 0, int channel = 0) {
  DatabaseChange change;
  change.list = list;
  change.rows = rows;
  change.satellite = satellite;
  change.transponder = transponder;
  change.channel = channel;
  return change;
}

}  // namespace

DatabaseChange DatabaseChange::SatelliteEdited(int slot) {
  return Make(List::Satellites, Rows::Edited, slot);
}
DatabaseChange DatabaseChange::SatelliteAppended(int slot) {
  return Make(List::Satellites, Rows::Appended, slot);
}
DatabaseChange DatabaseChange::SatellitesReworked() {
  return Make(List::Satellites, Rows::Reworked);
}
DatabaseChange DatabaseChange::SatellitesShownAt(EditorPlace place) {
  // Still a reworked satellite list, so Follow recounts everything; the place only changes where
  // the lists land afterwards.
  DatabaseChange change = SatellitesReworked();
  change.place = place;
  return change;
}
DatabaseChange DatabaseChange::TransponderEdited(int satellite, int transponder) {
  return Make(List::Transponders, Rows::Edited, satellite, transponder);
}
DatabaseChange DatabaseChange::TranspondersAppended(int satellite, int firstTransponder, int count) {
  // The first new slot goes into the transponder field, and count says how many follow it. For
  // example, appending 3 transponders at slot 5 names rows 5, 6 and 7.
  DatabaseChange change = Make(List::Transponders, Rows::Appended, satellite, firstTransponder);
  change.count = count;
  return change;
}
DatabaseChange DatabaseChange::TranspondersReworked(int satellite) {
  return Make(List::Transponders, Rows::Reworked, satellite);
}
DatabaseChange DatabaseChange::ChannelEdited(int satellite, int transponder, int channel) {
  return Make(List::Channels, Rows::Edited, satellite, transponder, channel);
}
DatabaseChange DatabaseChange::ChannelAppended(int satellite, int transponder, int channel) {
  return Make(List::Channels, Rows::Appended, satellite, transponder, channel);
}
DatabaseChange DatabaseChange::ChannelsReworked(int satellite, int transponder) {
  return Make(List::Channels, Rows::Reworked, satellite, transponder);
}

// db_ is held by reference, so the table must outlive this state. The clipboard is allocated once
// here and then only overwritten by copy and empty.
EditorState::EditorState(const DATABASESATELLITETABLE& db)
    : db_(db), clipboard_(std::make_unique<DATABASESATELLITEINFO>()) {}

void EditorState::ShowSatellite(int slot) {
  // Every change of satellite makes its transponder 0 current, whatever transponder was current
  // before.
  ShowTransponder(slot, 0);
}

void EditorState::ShowTransponder(int satellite, int transponder) {
  // Out-of-range slots go to the nearest end: -1 becomes 0, and kSatelliteSlots becomes
  // kSatelliteSlots - 1.
  satellite_ = std::clamp(satellite, 0, kSatelliteSlots - 1);
  transponder_ = std::clamp(transponder, 0, kTransponderSlots - 1);
  // Read only here, so analog_ goes stale until the next Show call; an edit of this transponder
  // must reach Follow to refresh it.
  analog_ = db_.satellites[static_cast<std::size_t>(satellite_)]
                .transponders[static_cast<std::size_t>(transponder_)]
                .analog();
}

EditorState::Reshow EditorState::Follow(const DatabaseChange& change, const std::vector<int>& satelliteRows) {
  switch (change.list) {
    case List::Satellites: {
      // An edited or appended satellite only changes its own counts; the current place stays valid
      // and nothing is shown anew.
      if (change.rows != Rows::Reworked) {
        counts_.Count(db_, change.satellite);
        return Reshow::Nothing;
      }
      counts_.CountAll(db_);
      const auto& rows = satelliteRows;
      // Without a place, the first row the list shows becomes current, or slot 0 when the list is
      // empty.
      if (!change.place) {
        ShowSatellite(rows.empty() ? 0 : rows.front());
        return Reshow::Transponders;
      }
      // The step's satellite where it still has a row, else the first row; its transponder row, or the last
      // one left.
      const EditorPlace& place = *change.place;
      const bool listed = std::find(rows.begin(), rows.end(), place.satellite) != rows.end();
      ShowSatellite(listed ? place.satellite : rows.empty() ? 0 : rows.front());
      // Counted on the satellite actually shown, which differs from place.satellite when that slot
      // has no row. For example, place.transponder 7 with 5 rows gives transponder 4; with 0 rows
      // or place.transponder 0, transponder 0 from ShowSatellite stays.
      const int transponders = TransponderRowCount(db_.satellites[static_cast<std::size_t>(satellite_)]);
      if (transponders > 0 && place.transponder > 0)
        ShowTransponder(satellite_, std::min(place.transponder, transponders - 1));
      return Reshow::Transponders;
    }
    case List::Transponders:
      counts_.Count(db_, change.satellite);
      // Another satellite's transponders changed: only its counts matter, and the shown lists stay
      // as they are.
      if (change.satellite != satellite_) return Reshow::Nothing;
      // Reworked rows start again at the first; an edited transponder may read analog or digital now.
      if (change.rows == Rows::Reworked) {
        ShowTransponder(satellite_, 0);
        return Reshow::Channels;
      }
      // An appended transponder, or an edit to a transponder that is not current, leaves the
      // current transponder and its channels alone.
      if (change.rows == Rows::Edited && change.transponder == transponder_) {
        ShowTransponder(satellite_, transponder_);
        return Reshow::Channels;
      }
      return Reshow::Nothing;
    case List::Channels:
      // The channel list's model follows its own rows; only the counts change, and the current
      // place never moves.
      counts_.Count(db_, change.satellite);
      return Reshow::Nothing;
  }
  // Reached only for a List value outside the three cases above.
  return Reshow::Nothing;
}

std::string EditorState::StatusLine(int satelliteRows, int selectedSlot) const {
  return counts_.Line(satelliteRows, selectedSlot);
}

// Replaces the clipboard with the whole current satellite record, all of its transponders
// included.
void EditorState::CopyCurrentSatellite() {
  *clipboard_ = db_.satellites[static_cast<std::size_t>(satellite_)];
}

// Resets the clipboard to a value-initialized record.
void EditorState::EmptyClipboard() {
  *clipboard_ = DATABASESATELLITEINFO{};
}

}  // namespace orvane::editor
