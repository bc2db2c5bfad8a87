// The editor's three lists as models over the program's database: the satellites (with the map from rows to
// the slots they stand for), the transponders of one satellite and the channels of one transponder. A row
// shows the record as it is now. Every change of the database is reported once, through DatabaseChanges, and
// each model follows the changes of its own list: an edited record repaints its row, appended records add
// rows, reworked rows are counted again. Which satellite and transponder a list shows is the window's choice.
#pragma once

#include <QAbstractListModel>
#include <QObject>
#include <vector>

#include "channeldb/records.h"
#include "editor/editor_state.h"

namespace orvane::editor {

// The database the editor shows and the one signal that tells what changed in it: whatever changes the
// database reports the change here, whatever shows it listens.
class DatabaseChanges : public QObject {
  Q_OBJECT

 public:
  explicit DatabaseChanges(DATABASESATELLITETABLE& db, QObject* parent = nullptr)
      : QObject(parent), db_(db) {}

  DATABASESATELLITETABLE& db() const { return db_; }
  // Tells everything that shows the database about a change already made.
  void Report(const orvane::editor::DatabaseChange& change) { emit Changed(change); }

 signals:
  void Changed(const orvane::editor::DatabaseChange& change);

 private:
  DATABASESATELLITETABLE& db_;
};

// What the three lists share: the database they show and the repainting of one row.
class RecordListModel : public QAbstractListModel {
 protected:
  RecordListModel(DatabaseChanges& changes, QObject* parent);
  // Follows a change of the database, from the moment the model exists.
  virtual void Follow(const DatabaseChange& change) = 0;
  // The record of `row` has changed.
  void RowChanged(int row);

  const DATABASESATELLITETABLE& db_;
};

// A list whose rows are the first slots of a table of `slotCount` (the transponders of a satellite, the
// channels of a transponder).
class LeadingSlotsModel : public RecordListModel {
 public:
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;

 protected:
  LeadingSlotsModel(DatabaseChanges& changes, int slotCount, QObject* parent)
      : RecordListModel(changes, parent), slotCount_(slotCount) {}
  bool IsListedRow(const QModelIndex& index) const;
  // The rows as the shown table lists them now.
  virtual int ListedRows() const = 0;
  // Counts the rows again, after `choose` has picked what the list shows (inside the reset, as views expect).
  template <class Choose>
  void CountRows(Choose choose) {
    beginResetModel();
    choose();
    rows_ = ListedRows();
    endResetModel();
  }
  void CountRows() {
    CountRows([] {});
  }
  // Follows a change of the shown table; `slot` is the record it names.
  void FollowRows(const DatabaseChange& change, int slot);

 private:
  int rows_ = 0;
  int slotCount_;
};

class SatelliteListModel : public RecordListModel {
  Q_OBJECT

 public:
  explicit SatelliteListModel(DatabaseChanges& changes, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  // Row i stands for slot RowSlots()[i].
  const std::vector<int>& RowSlots() const { return rowSlots_; }
  // The row that shows `slot`, or -1.
  int RowOf(int slot) const;

 private:
  // Reworked rows are the used slots; an added satellite gets a row after the last one, the rows before it
  // keeping their selection.
  void Follow(const DatabaseChange& change) override;

  std::vector<int> rowSlots_;
};

class TransponderListModel : public LeadingSlotsModel {
  Q_OBJECT

 public:
  explicit TransponderListModel(DatabaseChanges& changes, QObject* parent = nullptr);

  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  int Satellite() const { return satellite_; }
  // The listed transponders of satellite `slot` (TransponderRowCount).
  void ShowSatellite(int slot);

 private:
  void Follow(const DatabaseChange& change) override;
  int ListedRows() const override;

  int satellite_ = 0;
};

class ChannelListModel : public LeadingSlotsModel {
  Q_OBJECT

 public:
  explicit ChannelListModel(DatabaseChanges& changes, QObject* parent = nullptr);

  // The channels read as analog or digital as their transponder is now.
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  // The listed channels of transponder `transponderSlot` of satellite `satelliteSlot` (ChannelRowCount).
  void ShowTransponder(int satelliteSlot, int transponderSlot);

 private:
  void Follow(const DatabaseChange& change) override;
  int ListedRows() const override;
  const DATABASETRANSPONDERINFO& Transponder() const;

  int satellite_ = 0;
  int transponder_ = 0;
};

}  // namespace orvane::editor
