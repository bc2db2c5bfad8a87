/*
 * Checks the satellite, transponder and channel list models the editor shows over a
 * DatabaseChanges feed. Rows carry the same text the core's SatelliteRow, TransponderRow and
 * ChannelRow functions produce. A satellite row maps to a database slot through RowSlots and
 * RowOf. The models change only on reports to `changes`: appends insert rows and edits signal one
 * row, without a model reset. An undoable delete is followed both ways through the reports its
 * command makes.
 */
#include "editor/list_models.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QUndoStack>
#include <memory>

#include "editor/editor_commands.h"
#include "editor/editor_core.h"
#include "editor/editor_state.h"
#include "ui/tests/qt_app.h"

namespace core = orvane::editor;
using Change = core::DatabaseChange;

namespace {

// Collects the first-column text of every row, so whole lists can be compared before and after a
// step.
QStringList Texts(const QAbstractItemModel& model) {
  QStringList rows;
  for (int r = 0; r < model.rowCount(); ++r) rows << model.index(r, 0).data().toString();
  return rows;
}

class ListModels : public ::testing::Test {
 public:
  // Slots 0 to 3 hold S0 to S3 at 10, 20, 30 and 40 tenths. Each has a digital transponder with
  // symbol rate 27500 in its first slot.
  void SetUp() override {
    TestApp();
    ClearSatellites(db);
    // S0..S3 at 1.0..4.0 E in slots 0..3; S1 has an analog transponder with two channels after a digital one.
    for (int s = 0; s < 4; ++s) {
      db.satellites[s].name = "S" + std::to_string(s);
      db.satellites[s].eastPosition = 10 * (s + 1);
      db.satellites[s].transponders[0] = {11000 + s, 27500, 0, 3, {}};
    }
    auto& analog = db.satellites[1].transponders[1];
    // A symbol rate of 0 makes this transponder analog, so its channels are shown in the analog
    // form.
    analog = {3800, 0, 1, 0, {}};
    analog.channels[0] = {100, 200, 0, "A"};
    analog.channels[1] = {101, 201, 1, "B"};
  }

  std::unique_ptr<DATABASESATELLITETABLE> table = std::make_unique<DATABASESATELLITETABLE>();
  DATABASESATELLITETABLE& db = *table;
  // Declared after db so that it is bound to the table already built.
  core::DatabaseChanges changes{db};
};

}  // namespace

TEST_F(ListModels, RowsShowTheRecordsAsTheCoreWritesThem) {
  core::SatelliteListModel sats(changes);
  // The model shows nothing until a SatellitesReworked report makes it read the table.
  changes.Report(Change::SatellitesReworked());
  ASSERT_EQ(sats.RowSlots(), (std::vector<int>{0, 1, 2, 3}));
  for (int r = 0; r < 4; ++r)
    EXPECT_EQ(sats.index(r, 0).data().toString().toStdString(), core::SatelliteRow(r, db.satellites[r]));
  // A row past the end gives an invalid QVariant rather than failing.
  EXPECT_FALSE(sats.index(4, 0).data().isValid());
  EXPECT_EQ(sats.RowOf(2), 2);
  // A slot that has no row, such as 9, gives -1.
  EXPECT_EQ(sats.RowOf(9), -1);

  core::TransponderListModel tps(changes);
  tps.ShowSatellite(1);
  // S1 has two transponders in use, so the model shows two rows; the empty slots give none.
  ASSERT_EQ(tps.rowCount(), 2);
  EXPECT_EQ(tps.index(1, 0).data().toString().toStdString(),
            core::TransponderRow(1, db.satellites[1].transponders[1]));

  core::ChannelListModel chs(changes);
  chs.ShowTransponder(1, 1);
  ASSERT_EQ(chs.rowCount(), 2);
  // The second argument selects the analog reading, which this transponder has because its symbol
  // rate is 0.
  EXPECT_EQ(chs.index(1, 0).data().toString().toStdString(),
            core::ChannelRow(db.satellites[1].transponders[1].channels[1], true));
  // A changed symbol rate turns the transponder digital: its channels read the other way at once.
  db.satellites[1].transponders[1].symbolRate = 27500;
  EXPECT_EQ(chs.index(0, 0).data().toString().toStdString(),
            core::ChannelRow(db.satellites[1].transponders[1].channels[0], false));
  // Clamped: -3 selects satellite 0 and 500 selects the last transponder slot.
  chs.ShowTransponder(-3, 500);  // out of range: the nearest slots
  EXPECT_EQ(chs.rowCount(), core::ChannelRowCount(db.satellites[0].transponders[kTransponderSlots - 1]));
}

TEST_F(ListModels, AddsAppendRowsAndEditsChangeOneRowWithoutAReset) {
  ClearSatellite(db.satellites[2]);
  ClearSatellite(db.satellites[3]);
  core::SatelliteListModel sats(changes);
  changes.Report(Change::SatellitesReworked());
  // Emptied slots 2 and 3 give no rows.
  ASSERT_EQ(sats.RowSlots(), (std::vector<int>{0, 1}));
  QSignalSpy resets(&sats, &QAbstractItemModel::modelReset);
  QSignalSpy inserted(&sats, &QAbstractItemModel::rowsInserted);
  QSignalSpy changed(&sats, &QAbstractItemModel::dataChanged);
  changes.Report(Change::SatelliteAppended(3));
  // kSatelliteSlots is one past the last slot, so it is ignored.
  changes.Report(Change::SatelliteAppended(kSatelliteSlots));  // not a slot: no row
  EXPECT_EQ(sats.RowSlots(), (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(inserted.count(), 1);
  db.satellites[1].name = "Renamed";
  changes.Report(Change::SatelliteEdited(1));
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.front().at(0).toModelIndex().row(), 1);
  EXPECT_TRUE(sats.index(1, 0).data().toString().contains("Renamed"));
  EXPECT_EQ(resets.count(), 0);

  core::TransponderListModel tps(changes);
  tps.ShowSatellite(0);
  // The count is clamped to kTransponderSlots.
  changes.Report(Change::TranspondersAppended(0, 1, 500));  // never beyond the slots
  EXPECT_EQ(tps.rowCount(), kTransponderSlots);
  // A report about another satellite's transponders leaves these rows alone.
  changes.Report(Change::TranspondersAppended(1, 1, 1));  // another satellite's: not these rows
  EXPECT_EQ(tps.rowCount(), kTransponderSlots);
  core::ChannelListModel chs(changes);
  chs.ShowTransponder(1, 1);
  QSignalSpy channelResets(&chs, &QAbstractItemModel::modelReset);
  // A third channel is inserted as a row, without a reset.
  changes.Report(Change::ChannelAppended(1, 1, 2));
  EXPECT_EQ(chs.rowCount(), 3);
  EXPECT_EQ(channelResets.count(), 0);
  db.satellites[1].transponders[1].channels = {};
  changes.Report(Change::ChannelsReworked(1, 1));
  EXPECT_EQ(chs.rowCount(), 0);
}

TEST_F(ListModels, TheRowToSlotMapFollowsADeleteAndItsUndo) {
  core::SatelliteListModel sats(changes);
  changes.Report(Change::SatellitesReworked());
  const QStringList before = Texts(sats);
  QUndoStack stack;
  // The model follows the step's own report of what it changed, whichever way it runs.
  stack.push(core::DeleteSatelliteRows(changes, sats.RowSlots(), {false, true, false, true},
                                       QStringLiteral("Delete satellites"), {1, 0})
                 .release());
  EXPECT_EQ(sats.RowSlots(), (std::vector<int>{0, 1}));
  EXPECT_EQ(Texts(sats), (QStringList{before[0], "002 S2(3.0 E)"}));
  stack.undo();
  EXPECT_EQ(sats.RowSlots(), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(Texts(sats), before);
  stack.redo();
  EXPECT_EQ(sats.RowSlots(), (std::vector<int>{0, 1}));
}
