// The editor's undoable steps. Each keeps only what it changed: one record for a record edit or add, one
// transponder (channel commands) or one satellite (transponder commands) for the commands that rework a list,
// a row order for the satellite moves and sorts (plus the satellites a delete took away), and a compressed
// snapshot of the earlier model for an import or an Open. Undo and redo exchange the kept value with the
// model's, so a step holds one copy whichever way it was last run. Every run reports its change through
// DatabaseChanges, so that the lists follow by themselves.
#pragma once

#include <QByteArray>
#include <QUndoCommand>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "channeldb/records.h"
#include "editor/editor_state.h"
#include "editor/record_adapters.h"

namespace orvane::editor {

class DatabaseChanges;

// A step, made with the place the lists stood at. Its first run reports the change it makes; an undo and
// every later redo report the whole model shown again at that place.
class ModelCommand : public QUndoCommand {
 public:
  ModelCommand(DatabaseChanges& changes, const QString& text, EditorPlace place, const DatabaseChange& first);
  void redo() final;
  void undo() final;
  // The bytes this step keeps for undo and redo (its own object included).
  virtual std::size_t HeldBytes() const = 0;

 protected:
  // Makes the step (`first`: the first time, when it is pushed) and takes it back.
  virtual void Do(bool first) = 0;
  virtual void Undo() = 0;
  DATABASESATELLITETABLE& db() const;

 private:
  DatabaseChanges& changes_;
  EditorPlace place_;
  DatabaseChange first_;
  bool done_ = false;
};

// The steps. Each factory takes the value after the step and the change its first run makes, which also names
// the record it changes; the returned command makes it when pushed.
// A satellite's header: SatelliteEdited or SatelliteAppended.
std::unique_ptr<ModelCommand> SetSatelliteHeader(DatabaseChanges& changes, SatelliteHeader after,
                                                 const DatabaseChange& change, const QString& text,
                                                 EditorPlace place);
// A transponder's fields: TransponderEdited or TranspondersAppended (of one).
std::unique_ptr<ModelCommand> SetTransponderFields(DatabaseChanges& changes, TransponderFields after,
                                                   const DatabaseChange& change, const QString& text,
                                                   EditorPlace place);
// One channel: ChannelEdited or ChannelAppended.
std::unique_ptr<ModelCommand> SetChannel(DatabaseChanges& changes, DATABASECHANNELINFO after,
                                         const DatabaseChange& change, const QString& text,
                                         EditorPlace place);
// A whole transponder with its channels: ChannelsReworked.
std::unique_ptr<ModelCommand> SetTransponder(DatabaseChanges& changes, DATABASETRANSPONDERINFO after,
                                             const DatabaseChange& change, const QString& text,
                                             EditorPlace place);
// A whole satellite with its transponders: TranspondersReworked or TranspondersAppended.
std::unique_ptr<ModelCommand> SetSatellite(DatabaseChanges& changes,
                                           std::unique_ptr<DATABASESATELLITEINFO> after,
                                           const DatabaseChange& change, const QString& text,
                                           EditorPlace place);

// Satellite `rowSlots[order[i]]` moves to `rowSlots[i]` (a drop or a sort of the satellite list).
std::unique_ptr<ModelCommand> ReorderSatellites(DatabaseChanges& changes, std::vector<int> rowSlots,
                                                std::vector<int> order, const QString& text,
                                                EditorPlace place);
// The selected rows go, the others move up, every slot after them becomes empty (DeleteSatellites).
std::unique_ptr<ModelCommand> DeleteSatelliteRows(DatabaseChanges& changes, std::vector<int> rowSlots,
                                                  const std::vector<bool>& selected, const QString& text,
                                                  EditorPlace place);

// A step that has already replaced the whole model (an import, an Open): `before` is SnapshotModel of the
// model as it was. Undo brings that back; redo the model as the step left it. `scratch` is where undo and
// redo write the snapshot of the model they replace (reused, owned by the caller, who outlives the command).
// Its first run reports `first` (the lists start again at the first satellite, or stay at a place).
std::unique_ptr<ModelCommand> ReplacedModel(DatabaseChanges& changes, const std::string& before,
                                            std::string& scratch, const QString& text, EditorPlace place,
                                            const DatabaseChange& first);

}  // namespace orvane::editor
