// What the editor window shows besides the database itself, without widgets: which satellite and transponder
// are current, which list a running drag belongs to, the transponder clipboard and the status line's counts.
// Every change of the database is told as a DatabaseChange; the lists follow the rows it names, and the state
// follows it here and says which lists must be shown anew for the current satellite and transponder.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "channeldb/records.h"
#include "editor/editor_core.h"

namespace orvane::editor {

// Where the lists stand: a satellite slot and a transponder row.
struct EditorPlace {
  int satellite = 0;
  int transponder = 0;
  bool operator==(const EditorPlace&) const = default;
};

// Which list a running drag belongs to.
enum DragMode { kDragNone = 0, kDragChannels = 1, kDragTransponders = 2, kDragSatellites = 3 };

// One change of the database: the list it lies in and what it did to that list's rows. Records are named by
// their slots; the transponders and channels listed are the first slots, so their slot is their row.
struct DatabaseChange {
  enum class List { Satellites, Transponders, Channels };
  enum class Rows {
    Edited,    // the record at `satellite` (`transponder`, `channel`) changed; the rows stay
    Appended,  // `count` records from that slot on are new rows after the last one
    Reworked,  // the list holds other rows (deleted, moved, sorted, loaded)
  };
  List list = List::Satellites;
  Rows rows = Rows::Reworked;
  int satellite = 0;    // the satellite, or whose transponders or channels
  int transponder = 0;  // the transponder, or whose channels
  int channel = 0;
  int count = 1;
  // A reworked satellite list shown again at this place (after an undo or a redo: where the step was made);
  // without one, the lists start again at the first satellite row.
  std::optional<EditorPlace> place;

  static DatabaseChange SatelliteEdited(int slot);
  static DatabaseChange SatelliteAppended(int slot);
  static DatabaseChange SatellitesReworked();
  static DatabaseChange SatellitesShownAt(EditorPlace place);
  static DatabaseChange TransponderEdited(int satellite, int transponder);
  static DatabaseChange TranspondersAppended(int satellite, int firstTransponder, int count);
  static DatabaseChange TranspondersReworked(int satellite);
  static DatabaseChange ChannelEdited(int satellite, int transponder, int channel);
  static DatabaseChange ChannelAppended(int satellite, int transponder, int channel);
  static DatabaseChange ChannelsReworked(int satellite, int transponder);
};

class EditorState {
 public:
  explicit EditorState(const DATABASESATELLITETABLE& db);

  int Satellite() const { return satellite_; }
  int Transponder() const { return transponder_; }
  // Whether the current transponder was analog when its channels were last shown.
  bool TransponderIsAnalog() const { return analog_; }
  EditorPlace Place() const { return {satellite_, transponder_}; }

  // The transponders of satellite `slot` are shown, its transponder 0 current.
  void ShowSatellite(int slot);
  // The channels of one transponder are shown. Slots outside the table are taken as the nearest ones.
  void ShowTransponder(int satellite, int transponder);

  // Besides the rows of the list a change lies in (which that list's model follows): what must be shown anew.
  enum class Reshow {
    Nothing,
    Channels,      // the channels of the current transponder
    Transponders,  // the transponders of the current satellite, with the current transponder's channels
  };
  // Follows `change`; `satelliteRows` are the slots the satellite list shows after it.
  Reshow Follow(const DatabaseChange& change, const std::vector<int>& satelliteRows);

  // The status line for a list of `satelliteRows` rows, `selectedSlot` the selected row's slot or -1.
  std::string StatusLine(int satelliteRows, int selectedSlot) const;

  int Drag() const { return drag_; }
  void StartDrag(DragMode list) { drag_ = list; }
  void EndDrag() { drag_ = kDragNone; }
  // A drag over `list` is taken only when it is that list's own.
  bool Accepts(DragMode list) const { return drag_ == list; }

  const DATABASESATELLITEINFO& Clipboard() const { return *clipboard_; }
  // "Copy All TPs": the whole current satellite.
  void CopyCurrentSatellite();
  void EmptyClipboard();

 private:
  const DATABASESATELLITETABLE& db_;
  int satellite_ = 0;
  int transponder_ = 0;
  bool analog_ = false;
  int drag_ = kDragNone;
  // A whole satellite is ~186 KB: on the heap.
  std::unique_ptr<DATABASESATELLITEINFO> clipboard_;
  StatusCounts counts_;
};

}  // namespace orvane::editor
