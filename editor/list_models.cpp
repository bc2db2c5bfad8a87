/*
 * Three list models over the database that DatabaseChanges holds; each one subscribes to the
 * Changed signal when it is built and keeps itself current from then on. The satellite list keeps
 * a vector that maps rows to slots, and it grows or rebuilds that vector as changes arrive. The
 * transponder and channel lists share LeadingSlotsModel, which caches a row count and then either
 * inserts appended rows at the end or recounts through a model reset. ShowSatellite and
 * ShowTransponder set the shown satellite and transponder as clamped slot numbers, and data reads
 * the record live on every call.
 */
#include "editor/list_models.h"

#include <algorithm>

#include "common/latin1.h"
#include "editor/editor_core.h"

namespace orvane::editor {

namespace {

using Rows = DatabaseChange::Rows;
using List = DatabaseChange::List;

// Accepts only a top-level row in column 0 with a row number from 0 to rows-1; data checks this
// before indexing the database, so an index past the current count reads nothing.
bool IsRow(const QModelIndex& index, int rows) {
  return index.isValid() && !index.parent().isValid() && index.column() == 0 && index.row() >= 0 &&
         index.row() < rows;
}

}  // namespace

RecordListModel::RecordListModel(DatabaseChanges& changes, QObject* parent)
    : QAbstractListModel(parent), db_(changes.db()) {
  // The lambda reaches the derived class's Follow; because `this` is the context object, the
  // connection ends when the model is destroyed.
  connect(&changes, &DatabaseChanges::Changed, this,
          [this](const DatabaseChange& change) { Follow(change); });
}

void RecordListModel::RowChanged(int row) {
  // Rows that do not exist are ignored, such as the -1 that RowOf gives for a satellite with no
  // row.
  if (row < 0 || row >= rowCount()) return;
  const QModelIndex i = index(row);
  emit dataChanged(i, i, {Qt::DisplayRole});
}

int LeadingSlotsModel::rowCount(const QModelIndex& parent) const {
  // Returns the cached count, which changes only inside reset or insert notifications, so views
  // never see a count the model has not announced; it stays 0 until a Show call or a reworked
  // change counts the rows.
  return parent.isValid() ? 0 : rows_;
}

bool LeadingSlotsModel::IsListedRow(const QModelIndex& index) const {
  return IsRow(index, rows_);
}

void LeadingSlotsModel::FollowRows(const DatabaseChange& change, int slot) {
  switch (change.rows) {
    case Rows::Edited:
      RowChanged(slot);
      return;
    case Rows::Appended:
      if (slot != rows_) break;  // not right after the last row: count them all again
      // Clamped so the list never grows past the table: with rows_ 5, count 3 and a table of 6
      // slots, only row 5 is inserted; a count of 0 or less inserts nothing and still returns
      // without a recount.
      if (const int count = std::min(change.count, slotCount_ - rows_); count > 0) {
        beginInsertRows({}, rows_, rows_ + count - 1);
        rows_ += count;
        endInsertRows();
      }
      return;
    case Rows::Reworked:
      break;
  }
  // Appends that land elsewhere and reworked rows end up here: a full reset that asks ListedRows
  // again.
  CountRows();
}

// ---- Satellites
// ---------------------------------------------------------------------------------------------

SatelliteListModel::SatelliteListModel(DatabaseChanges& changes, QObject* parent)
    : RecordListModel(changes, parent) {}

int SatelliteListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rowSlots_.size());
}

QVariant SatelliteListModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !IsRow(index, rowCount())) return {};
  // The row's slot picks the record, so row 0 shows whichever slot the map puts first.
  const int slot = rowSlots_[static_cast<std::size_t>(index.row())];
  return orvane::text::FromLatin1(SatelliteRow(slot, db_.satellites[static_cast<std::size_t>(slot)]));
}

int SatelliteListModel::RowOf(int slot) const {
  const auto it = std::find(rowSlots_.begin(), rowSlots_.end(), slot);
  // A linear search of the map; returns -1 when the slot has no row.
  return it == rowSlots_.end() ? -1 : static_cast<int>(it - rowSlots_.begin());
}

void SatelliteListModel::Follow(const DatabaseChange& change) {
  if (change.list != List::Satellites) return;
  const int slot = change.satellite;
  switch (change.rows) {
    case Rows::Edited:
      RowChanged(RowOf(slot));
      return;
    case Rows::Appended: {
      // Slots outside the table and slots that already have a row are ignored, so a repeated
      // report adds no second row.
      if (slot < 0 || slot >= kSatelliteSlots || RowOf(slot) >= 0) return;
      const int row = rowCount();
      // Inserting at the end instead of resetting keeps the earlier rows and their selection.
      beginInsertRows({}, row, row);
      rowSlots_.push_back(slot);
      endInsertRows();
      return;
    }
    case Rows::Reworked:
      beginResetModel();
      // The map is rebuilt from the database inside the reset; it starts empty and only reported
      // changes fill it.
      rowSlots_ = SatelliteRowSlots(db_);
      endResetModel();
      return;
  }
}

// ---- Transponders
// -------------------------------------------------------------------------------------------

TransponderListModel::TransponderListModel(DatabaseChanges& changes, QObject* parent)
    : LeadingSlotsModel(changes, kTransponderSlots, parent) {}

QVariant TransponderListModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !IsListedRow(index)) return {};
  // satellite_ always lies in range, because ShowSatellite clamps it and it starts at 0.
  const auto& sat = db_.satellites[static_cast<std::size_t>(satellite_)];
  return orvane::text::FromLatin1(
      TransponderRow(index.row(), sat.transponders[static_cast<std::size_t>(index.row())]));
}

void TransponderListModel::ShowSatellite(int slot) {
  // The clamp runs inside the reset, before the recount, so a slot of -1 shows satellite 0.
  CountRows([&] { satellite_ = std::clamp(slot, 0, kSatelliteSlots - 1); });
}

int TransponderListModel::ListedRows() const {
  return TransponderRowCount(db_.satellites[static_cast<std::size_t>(satellite_)]);
}

void TransponderListModel::Follow(const DatabaseChange& change) {
  // Changes to the transponders of other satellites are not rows of this list and are dropped.
  if (change.list == List::Transponders && change.satellite == satellite_)
    FollowRows(change, change.transponder);
}

// ---- Channels
// -------------------------------------------------------------------------------------------------

ChannelListModel::ChannelListModel(DatabaseChanges& changes, QObject* parent)
    : LeadingSlotsModel(changes, kChannelSlots, parent) {}

const DATABASETRANSPONDERINFO& ChannelListModel::Transponder() const {
  return db_.satellites[static_cast<std::size_t>(satellite_)]
      .transponders[static_cast<std::size_t>(transponder_)];
}

QVariant ChannelListModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !IsListedRow(index)) return {};
  // tp.analog() is read on every call, so each row reads as analog or digital according to the
  // transponder as it is at that moment.
  const auto& tp = Transponder();
  return orvane::text::FromLatin1(
      ChannelRow(tp.channels[static_cast<std::size_t>(index.row())], tp.analog()));
}

void ChannelListModel::ShowTransponder(int satelliteSlot, int transponderSlot) {
  CountRows([&] {
    satellite_ = std::clamp(satelliteSlot, 0, kSatelliteSlots - 1);
    // Both slots are clamped separately, so even an out-of-range pair names a real transponder.
    transponder_ = std::clamp(transponderSlot, 0, kTransponderSlots - 1);
  });
}

int ChannelListModel::ListedRows() const {
  return ChannelRowCount(Transponder());
}

void ChannelListModel::Follow(const DatabaseChange& change) {
  // Only a change that names both the shown satellite and the shown transponder touches this list.
  if (change.list == List::Channels && change.satellite == satellite_ && change.transponder == transponder_)
    FollowRows(change, change.channel);
}

}  // namespace orvane::editor
