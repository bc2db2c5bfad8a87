// The import preview driven through its widgets, over sources written by hand, and File / "Import..." of the
// editor over real files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QUndoStack>
#include <filesystem>
#include <fstream>
#include <map>

#include "channelimport/tests/source_builder.h"
#include "editor/EditSatelliteTransponder.h"
#include "editor/ImportPreview.h"
#include "editor/editor_core.h"
#include "editor/list_models.h"
#include "editor/tests/editor_windows.h"
#include "editor/tests/test_databases.h"
#include "ui/app_context.h"
#include "ui/tests/qt_app.h"

namespace ci = orvane::channelimport;
using namespace testdb;
using Source = ci::SourceBuilder;

namespace {

// Each test builds the preview over db_ with Reader() in place of the real file readers, so
// sources come from files_ rather than disk. File and folder dialogs answer with whatever the test
// queued in prompts_.
class ImportPreview : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    // Slot 0 is unnamed at 190 tenths (19.0 E) with one transponder at 10714 H and 22000 symbol
    // rate. The 19.2E satellite of a.xml is matched to it and shown as 001.
    Put(*db_, 0, "", 190, {Tp(10714, 22000, H)});
    Put(*db_, 1, "Hot Bird", 130, {Tp(10719, 27500, V, kFec34, {Ch(101, 102, 101, "One")})});
    // In a.xml, 10714 H has the same frequency as slot 0's transponder but symbol rate 27500
    // instead of 22000, so it counts as changed. 11000 V is new and carries the one channel.
    // Position 3300 is shown as 30.0W in the first column and as 330.0 E for the slot it would
    // get.
    files_["/lists/a.xml"] = Source("/lists/a.xml")
                                 .Sat(192, "Astra 1N/1P")
                                 .Tp(10714, 27500, H)
                                 .Tp(11000, 27500, V)
                                 .Ch(201, 202, "Two")
                                 .Sat(3300, "Hispasat")
                                 .Tp(12000, 27500, H);
    // The same position and transponder as Hot Bird in slot 1, with no name. The transponder
    // counts as unchanged and its one channel as new.
    files_["/lists/lamedb"] = Source("/lists/lamedb").Sat(130, "").Tp(10719, 27500, V).Ch(301, 302, "Three");
  }

  // Reads what the test wrote; a path it does not know is a file that cannot be parsed.
  TfrmImportPreview::SourceReader Reader() {
    return [this](const std::string& path) -> std::vector<ci::SourceFile> {
      read_.push_back(path);
      const auto it = files_.find(path);
      if (it == files_.end()) throw ci::SourceError(path, 12, "not a number where the frequency belongs");
      return {it->second};
    };
  }

  // A cell with no item reads as "(none)" rather than crashing, so an expected empty string still
  // tells a missing item from an empty one.
  static QString Cell(const TfrmImportPreview& w, int row, int column) {
    const QTableWidgetItem* item = w.sgSatellites->item(row, column);
    return item ? item->text() : QStringLiteral("(none)");
  }

  std::unique_ptr<DATABASESATELLITETABLE> db_ = Empty();
  std::map<std::string, ci::SourceFile> files_;
  std::vector<std::string> read_;
  orvane::ui::AppContext app_;
  orvane::ui::RecordingPrompts prompts_;
  // Declared after app_ and prompts_ so that it is built from both and destroyed before either.
  orvane::ui::ScopedPrompts scoped_{app_, prompts_};
};

TEST_F(ImportPreview, ShowsWhereEverySatelliteLandsAndPlansAgainOnEveryChoice) {
  TfrmImportPreview w(app_, *db_, Reader());
  w.show();
  EXPECT_FALSE(w.btnApply->isEnabled()) << "nothing to apply yet";
  // Before any file is added, the gauge shows the database's own count, and Apply stays disabled.
  EXPECT_EQ(w.ggTransponders->format(), "Transponders after the import: 156 / 3,999");

  // The next file dialog answers with both paths at once.
  prompts_.fileLists = {QStringList{"/lists/a.xml", "/lists/lamedb"}};
  w.btnAddFiles->click();
  // One row per satellite in the sources, in file order: a.xml's two, then lamedb's one.
  ASSERT_EQ(w.sgSatellites->rowCount(), 3);
  using C = TfrmImportPreview::Column;
  const QStringList expected[] = {
      {"19.2E", "Astra 1N/1P", "a.xml", "001 (19.0 E)", "1 new, 1 changed", "1 new"},
      {"30.0W", "Hispasat", "a.xml", "new 003 Hispasat(330.0 E)", "1 new", ""},
      {"13.0E", "", "lamedb", "002 Hot Bird(13.0 E)", "1 unchanged", "1 new"},
  };
  for (int r = 0; r < 3; ++r) {
    QStringList row;
    // Relies on the columns from kPositionColumn to kChannelsColumn being numbered without gaps,
    // six per expected row.
    for (int c = C::kPositionColumn; c <= C::kChannelsColumn; ++c) row << Cell(w, r, c);
    EXPECT_EQ(row, expected[r]) << r;
    // Every added satellite starts checked, i.e. included in the plan.
    EXPECT_EQ(w.sgSatellites->item(r, C::kPositionColumn)->checkState(), Qt::Checked);
  }
  EXPECT_EQ(w.ggTransponders->format(), "Transponders after the import: 157 / 3,999");
  EXPECT_EQ(w.ggChannels->format(), "Channels after the import: 3 / 400");
  const QString report = w.memoReport->toPlainText();
  EXPECT_TRUE(report.startsWith("comparing the database (-) with the database after the import (+)\n"))
      << report.toStdString();
  EXPECT_TRUE(report.contains("+ satellite 003 Hispasat(330.0 E) (1 transponder, 0 channels)"))
      << report.toStdString();
  EXPECT_TRUE(w.btnApply->isEnabled());

  // Unchecked: Hispasat takes no slot and the counts follow.
  w.sgSatellites->item(1, C::kPositionColumn)->setCheckState(Qt::Unchecked);
  // Unchecking the cell alone updates the plan, with no other call needed.
  EXPECT_FALSE(w.plan().satellites[1].enabled);
  EXPECT_EQ(Cell(w, 1, C::kTranspondersColumn), "");
  EXPECT_EQ(Cell(w, 1, C::kMatchColumn), "new satellite");
  // Slot 2, which Hispasat would have taken as new 003, drops out of the changed slots.
  EXPECT_EQ(w.plan().changedSlots, (std::vector<int>{0, 1}));
  // The report is rebuilt from the new plan, so the unchecked satellite leaves it too.
  EXPECT_FALSE(w.memoReport->toPlainText().contains("Hispasat"));

  // Replace: 19.0E keeps only what the list has.
  w.cbMode->setCurrentIndex(static_cast<int>(ci::MergeMode::Replace));
  EXPECT_EQ(w.plan().mode, ci::MergeMode::Replace);
  // Switching the mode replans at once: the same 19.2E row reads differently in Replace and in
  // Add.
  EXPECT_EQ(Cell(w, 0, C::kTranspondersColumn), "1 new, 1 changed");
  w.cbMode->setCurrentIndex(static_cast<int>(ci::MergeMode::Add));
  EXPECT_EQ(Cell(w, 0, C::kTranspondersColumn), "1 new, 1 unchanged");

  // A file already there is not added twice.
  prompts_.fileLists = {QStringList{"/lists/a.xml"}};
  // a.xml is already listed, so adding it again yields no new rows.
  w.btnAddFiles->click();
  EXPECT_EQ(w.sgSatellites->rowCount(), 3);
  // Adding files keeps the user's earlier choices rather than rebuilding the rows checked.
  EXPECT_EQ(w.sgSatellites->item(1, C::kPositionColumn)->checkState(), Qt::Unchecked) << "choices are kept";

  // Screenshots are saved only when ORVANE_SHOTS names a folder.
  if (const char* dir = std::getenv("ORVANE_SHOTS"))
    w.grab().save(QString::fromLocal8Bit(dir) + "/import-preview.png");

  w.btnApply->click();
  EXPECT_EQ(w.result(), QDialog::Accepted);
}

// One unreadable file fails the whole batch: a.xml, read alongside it, adds no rows either.
TEST_F(ImportPreview, ASourceThatCannotBeReadIsNamedAndAddsNothing) {
  TfrmImportPreview w(app_, *db_, Reader());
  prompts_.fileLists = {QStringList{"/lists/a.xml", "/lists/bad.xml"}};
  w.btnAddFiles->click();
  // The message is the path, the line and the reader's text, joined by colons.
  EXPECT_EQ(prompts_.Messages(), QStringList{"/lists/bad.xml:12: not a number where the frequency belongs"});
  EXPECT_EQ(prompts_.log.back().kind, orvane::ui::MessageKind::Error);
  EXPECT_EQ(w.sgSatellites->rowCount(), 0);
  EXPECT_TRUE(w.plan().changedSlots.empty());
  EXPECT_FALSE(w.btnApply->isEnabled());

  // A cancelled dialog gives nullopt. read_ stays at the two reads of the first batch, so a cancel
  // reads nothing.
  prompts_.fileLists = {std::nullopt};  // cancelled: nothing read
  w.btnAddFiles->click();
  EXPECT_EQ(read_.size(), 2u);

  w.btnCancel->click();
  EXPECT_EQ(w.result(), QDialog::Rejected);
}

// The scan-tables button depends on whether the folder exists. The folder dialog's answer is
// handed to the reader as it is.
TEST_F(ImportPreview, FoldersAndTheSystemsScanTables) {
  TfrmImportPreview w(app_, *db_, Reader());
  // A folder that does not exist disables the button.
  w.SetScanTablesFolder("/no/such/folder");
  EXPECT_FALSE(w.btnAddScanTables->isEnabled());
  const auto folder = std::filesystem::temp_directory_path();
  w.SetScanTablesFolder(QString::fromStdString(folder.string()));
  EXPECT_TRUE(w.btnAddScanTables->isEnabled());

  // The folder dialog answers with a path the fake reader knows, so a.xml's two satellites arrive.
  prompts_.files = {QString("/lists/a.xml")};
  w.btnAddFolder->click();
  EXPECT_EQ(prompts_.log.back().type, orvane::ui::RecordingPrompts::Entry::Type::FolderDialog);
  EXPECT_EQ(w.sgSatellites->rowCount(), 2);
  // The reader is given the scan-tables folder path itself, so mapping that path to lamedb's
  // content makes it readable.
  files_[folder.string()] = files_["/lists/lamedb"];
  w.btnAddScanTables->click();
  EXPECT_EQ(read_.back(), folder.string());
  EXPECT_EQ(w.sgSatellites->rowCount(), 3);
}

// File / "Import..." in the editor, over real files read by the real readers: Apply is one step of the undo
// history that leaves the model unsaved; Cancel and a file that cannot be read change nothing.
class EditorImport : public ::testing::Test {
 protected:
  // Each test works in a temporary directory named after the process id and the test, so
  // concurrent runs do not share files.
  void SetUp() override {
    TestApp();
    dir_ = std::filesystem::temp_directory_path() /
           ("orvane-import-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    editor_ = &orvane::test::CreateEditorWindows(app_);
    auto& db = app_.program().database;
    ClearSatellites(db);
    Put(db, 0, "", 190, {Tp(10714, 22000, H)});
    // Refilled so the editor's list shows the slot put in after the windows were created.
    editor_->RefillSatelliteList();
    // One satellite at 192 with two transponders. The first has slot 0's frequency, so the import
    // changes the existing slot rather than adding one.
    std::ofstream(dir_ / "astra.xml")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<satellites>\n"
           "\t<sat name=\"19.2E Astra 1N/1P\" flags=\"1\" position=\"192\">\n"
           "\t\t<transponder frequency=\"10714000\" symbol_rate=\"22000000\" polarization=\"0\" "
           "fec_inner=\"5\" system=\"0\" modulation=\"1\" />\n"
           "\t\t<transponder frequency=\"10744000\" symbol_rate=\"22000000\" polarization=\"0\" "
           "fec_inner=\"5\" system=\"0\" modulation=\"1\" />\n"
           "\t</sat>\n</satellites>\n";
    // Position "1x2" and unclosed elements leave the real reader unable to parse the file.
    std::ofstream(dir_ / "broken.xml")
        << "<?xml version=\"1.0\"?>\n<satellites>\n<sat name=\"x\" position=\"1x2\">\n";
  }
  void TearDown() override {
    // The windows are cleared before the directory is removed.
    app_.windows().Clear();
    std::filesystem::remove_all(dir_);
  }
  // Runs File / "Import..." with `work` done in the preview.
  void Import(const std::function<void(TfrmImportPreview&)>& work) {
    // The modal preview opened by the Import action is handed to this callback instead of waiting
    // for a user. ASSERT_NE inside the lambda leaves only the lambda.
    orvane::ui::ScopedModalDriver driver(app_, [&](QDialog& d) {
      auto* preview = dynamic_cast<TfrmImportPreview*>(&d);
      ASSERT_NE(preview, nullptr);
      d.show();
      work(*preview);
      if (std::getenv("ORVANE_SHOTS") && preview->isVisible())
        preview->grab().save(QString::fromLocal8Bit(std::getenv("ORVANE_SHOTS")) +
                             "/import-preview-editor.png");
      // If `work` left the preview open, Cancel ends the modal run so trigger() can return.
      if (preview->isVisible()) preview->btnCancel->click();
    });
    // By the time trigger() returns, the preview has been driven and closed.
    editor_->Import1->trigger();
  }
  QString File(const char* name) const { return QString::fromStdString((dir_ / name).string()); }
  DATABASESATELLITETABLE& db() { return app_.program().database; }

  std::filesystem::path dir_;
  orvane::ui::AppContext app_;
  orvane::ui::RecordingPrompts prompts_;
  orvane::ui::ScopedPrompts scoped_{app_, prompts_};
  TfrmEditSatTP* editor_ = nullptr;
};

TEST_F(EditorImport, ApplyIsOneUndoStepAndCancelChangesNothing) {
  const auto before = Copy(db());
  const int steps = editor_->undoStack->count();

  Import([&](TfrmImportPreview& p) {
    prompts_.fileLists = {QStringList{File("astra.xml")}};
    p.btnAddFiles->click();
    p.btnCancel->click();
  });
  // Cancel after adding a file leaves the database and the undo history as they were.
  EXPECT_EQ(db(), *before);
  EXPECT_EQ(editor_->undoStack->count(), steps);

  Import([&](TfrmImportPreview& p) {
    prompts_.fileLists = {QStringList{File("astra.xml")}};
    p.btnAddFiles->click();
    ASSERT_EQ(p.sgSatellites->rowCount(), 1);
    EXPECT_EQ(p.sgSatellites->item(0, TfrmImportPreview::kMatchColumn)->text(), "001 (19.0 E)");
    p.btnApply->click();
  });
  // The list's name replaces the empty name in slot 0, and its two transponders fill that slot.
  EXPECT_EQ(db().satellites[0].name, "Astra 1N/1P");
  EXPECT_EQ(orvane::editor::TransponderRowCount(db().satellites[0]), 2);
  // The whole import is a single undo step, labelled "Import".
  EXPECT_EQ(editor_->undoStack->count(), steps + 1);
  EXPECT_EQ(editor_->undoStack->undoText(), "Import");
  EXPECT_TRUE(editor_->hasUnsavedEdits());
  // The title carries Qt's [*] window-modified marker.
  EXPECT_TRUE(editor_->windowTitle().endsWith("[*]")) << editor_->windowTitle().toStdString();
  // The list still has one row, because the import changed slot 0 rather than adding a satellite.
  EXPECT_EQ(editor_->satelliteModel()->rowCount(), 1);
  const auto after = Copy(db());
  // Undo restores the exact database from before the import, and redo the exact one after it.
  editor_->undoStack->undo();
  EXPECT_EQ(db(), *before);
  editor_->undoStack->redo();
  EXPECT_EQ(db(), *after);
}

// The broken file yields exactly one message, prefixed with its path and a colon; the database
// stays unchanged and unsaved.
TEST_F(EditorImport, AFileThatCannotBeReadIsNamedWithItsLine) {
  const auto before = Copy(db());
  Import([&](TfrmImportPreview& p) {
    prompts_.fileLists = {QStringList{File("broken.xml")}};
    p.btnAddFiles->click();
    EXPECT_FALSE(p.btnApply->isEnabled());
  });
  ASSERT_EQ(prompts_.Messages().size(), 1);
  EXPECT_TRUE(prompts_.Messages()[0].startsWith(File("broken.xml") + ":"))
      << prompts_.Messages()[0].toStdString();
  EXPECT_EQ(db(), *before);
  EXPECT_FALSE(editor_->hasUnsavedEdits());
}

}  // namespace
