/*
 * Drives the editor window TfrmEditSatTP as a user would, through its click and drop handlers,
 * keys, menus and modal dialogs, and checks the model in app.program().database, the three lists,
 * caption, status line, undo stack and written files. The EditorWindow fixture makes the window in
 * a fresh temporary working directory, so relative files such as satcodx.imp, import/ and
 * LastestTP.Dat land there. Prompts take their answers from queues in RecordingPrompts, and Drive
 * installs a modal driver that fills and closes each dialog. ShownEditor also shows the window for
 * keyboard tests; tests that import the shared listing skip without it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QUndoStack>
#include <filesystem>
#include <fstream>
#include <memory>

#include "channeldb/tests/database_file_fixtures.h"
#include "editor/AnalogChannelInfomation.h"
#include "editor/EditDigitalChannel.h"
#include "editor/EditSatelliteInfomation.h"
#include "editor/EditSatelliteTransponder.h"
#include "editor/EditTransponderInfo.h"
#include "editor/SelectDownSatelliteList.h"
#include "editor/database_files.h"
#include "editor/database_report.h"
#include "editor/editor_core.h"
#include "editor/editor_tools.h"
#include "editor/list_box.h"
#include "editor/tests/editor_windows.h"
#include "editor/tests/list_test_support.h"
#include "editor/tests/test_databases.h"
#include "ui/app_context.h"
#include "ui/tests/qt_app.h"
#include "urlfetch/tests/local_http_server.h"

namespace fs = std::filesystem;
using namespace orvane::test;
using orvane::ui::RecordingPrompts;

namespace {

// The shared fixtures lie beside the checkout; a clone of the project alone skips the tests that need them.
const std::filesystem::path kTurksatListing =
    std::filesystem::path(ORVANE_SHARED_DIR) / "fixtures/satcodx/turksat42e_v103_sirfi.sdx";
// Returns from the test as skipped, naming the missing file, when the fixture is absent; it goes
// before anything the test sets up.
#define SKIP_WITHOUT_SHARED_FIXTURE(path) \
  if (!std::filesystem::exists(path))     \
  GTEST_SKIP() << "needs " << (path).string() << " (the shared fixtures beside the checkout)"

// The whole file as bytes; a missing or unreadable file gives an empty string, since the stream
// iterator is at its end at once.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class EditorWindow : public ::testing::Test {
 public:
  // mkdtemp fills the XXXXXX of tmpl in place and makes the directory; the working directory moves
  // there so the editor's relative paths resolve inside it, and previous_ keeps the old one for
  // TearDown.
  void SetUp() override {
    TestApp();
    std::string tmpl = (fs::temp_directory_path() / "orvane-editor-XXXXXX").string();
    dir_ = ::mkdtemp(tmpl.data());
    previous_ = fs::current_path();
    fs::current_path(dir_);
    editor = &CreateEditorWindows(app);
    // Set before any handler runs; the right-button and Menu-key checks read the chosen menu from
    // lastPopupMenu.
    editor->showPopupMenus = false;
    // Every test starts from an empty satellite table.
    ClearSatellites(db());
  }
  void TearDown() override {
    // The windows go first, while the temporary directory is still current; the error_code
    // overload keeps remove_all from throwing during teardown.
    app.windows().Clear();
    fs::current_path(previous_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // The model the editor edits; tests write it directly and then refill the lists.
  DATABASESATELLITETABLE& db() { return app.program().database; }

  // Five satellites S0..S4 at 1.0..5.0 E; satellite s has s+2 digital transponders 11000+100*t, the first
  // transponder of S0 has three channels.
  void LoadFiveSatellites() {
    // Worked counts: s+2 transponders give 2+3+4+5+6 = 20, the All TPs(20) of the status line;
    // eastPosition 10*(s+1) shows as 1.0 E..5.0 E; polarity t%2 puts H on even rows and V on odd
    // ones.
    for (int s = 0; s < 5; ++s) {
      auto& sat = db().satellites[s];
      sat.name = "S" + std::to_string(s);
      sat.eastPosition = 10 * (s + 1);
      // Frequency, symbol rate, polarity and FEC; FEC 3 shows as 3/4 in the rows, as in "001
      // 11000-27500-H-3/4 (D)".
      for (int t = 0; t < s + 2; ++t) sat.transponders[t] = {11000 + 100 * t, 27500, t % 2, 3, {}};
    }
    auto& tp = db().satellites[0].transponders[0];
    // These give rows such as " 100  200  100 Ch0"; only S0's first transponder has channels, the
    // All define channels(3) of the status line.
    for (int c = 0; c < 3; ++c) tp.channels[c] = {100 + c, 200 + c, 100 + c, "Ch" + std::to_string(c)};
    // Needed because the model was written behind the window's back.
    editor->RefillSatelliteList();
  }

  // Makes the modal dialogs run through `driver` and counts how often one was shown.
  void Drive(std::function<void(QDialog&)> driver) {
    driver_.reset();  // restores the previous driver before the next one is installed
    // driver is captured by value, since the parameter dies when Drive returns. Showing the dialog
    // and processing events before and after lets its widgets lay out, and lets queued effects of
    // the driver's clicks run, before control goes back to the editor.
    driver_ = std::make_unique<orvane::ui::ScopedModalDriver>(app, [this, driver](QDialog& d) {
      ++dialogsShown;
      d.show();
      QApplication::processEvents();
      driver(d);
      QApplication::processEvents();
    });
  }

  orvane::ui::AppContext app;
  RecordingPrompts prompts;
  // Built after app and prompts, whose references it takes; destroyed before them, so the routing
  // ends first.
  orvane::ui::ScopedPrompts scoped_{app, prompts};
  TfrmEditSatTP* editor = nullptr;
  // Counts every dialog run through a driver set by Drive.
  int dialogsShown = 0;

 private:
  fs::path dir_, previous_;
  // Held by pointer so Drive can replace it; declared last, so it is destroyed before the other
  // members.
  std::unique_ptr<orvane::ui::ScopedModalDriver> driver_;
};

}  // namespace

// Checks the designed caption, size, object names and list fonts.
TEST_F(EditorWindow, ComponentsCarryTheirNamesAndTheListsAreFixedPitch) {
  EXPECT_EQ(editor->windowTitle(), "None");
  EXPECT_EQ(editor->size(), QSize(758, 595));
  for (const char* name : {"Button1", "Button2", "Button3", "lbSatelliteNameList", "lbTransponderList",
                           "lbManualAnalogChannelList", "pnStatusInfo", "pmSatelliteList",
                           "pmTransponderPopupMenu", "pmManualAnalogChannel", "MainMenu1"})
    EXPECT_NE(editor->findChild<QObject*>(name), nullptr) << name;
  // The undo-step test expects this same text as the name of the sort's step.
  EXPECT_EQ(editor->SorybyKUC1->text(), "Sory by KU->C");
  EXPECT_FALSE(editor->SatCoDX1->isEnabled());
  // Rows are padded into columns, as in " 100  200  100 Ch0", which line up only in a fixed-pitch
  // font.
  for (auto* list :
       {editor->lbSatelliteNameList, editor->lbTransponderList, editor->lbManualAnalogChannelList})
    EXPECT_TRUE(QFontInfo(list->font()).fixedPitch());
}

TEST_F(EditorWindow, RightButtonSelectsRowZeroAndMouseOrKeysMakeARowCurrent) {
  editor->RefillSatelliteList();
  // On an empty list the right button selects nothing and leaves no current row.
  editor->lbSatelliteNameListMouseDown(Qt::RightButton, {});  // empty list: nothing at all
  EXPECT_EQ(CurrentRow(editor->lbSatelliteNameList), -1);

  LoadFiveSatellites();
  editor->lbSatelliteNameList->clearSelection();
  // With rows, the right button selects row 0.
  editor->lbSatelliteNameListMouseDown(Qt::RightButton, {});
  EXPECT_TRUE(IsSelected(editor->lbSatelliteNameList, 0));

  SetCurrentRow(editor->lbSatelliteNameList, 4);
  // A key release reads the current row: satellite 4, whose 4+2 = 6 transponders fill the list.
  editor->lbSatelliteNameListKeyUp();
  EXPECT_EQ(editor->currentSatellite(), 4);
  EXPECT_EQ(RowCount(editor->lbTransponderList), 6);
  SetCurrentRow(editor->lbTransponderList, 2);
  // Mouse down on the transponder list makes its current row the current transponder.
  editor->lbTransponderListMouseDown(Qt::LeftButton, {});
  EXPECT_EQ(editor->currentTransponder(), 2);
  // 5 satellites, 20 transponders and the 3 channels of S0.
  EXPECT_TRUE(
      editor->pnStatusInfo->text().startsWith("All Satellites (5), All TPs(20), All define channels(3)"));

  editor->lbTransponderList->clearSelection();
  editor->lbTransponderListMouseDown(Qt::RightButton, {});
  EXPECT_TRUE(IsSelected(editor->lbTransponderList, 0));
  EXPECT_EQ(editor->currentTransponder(), 2);  // the pop-up does not change the current transponder
}

TEST_F(EditorWindow, ActivationEmptiesTheClipboardAndImportsTheListingsOnDisk) {
  SKIP_WITHOUT_SHARED_FIXTURE(kTurksatListing);
  LoadFiveSatellites();
  // Fills the transponder clipboard from the current satellite, so that the activation can be seen
  // emptying it.
  editor->CopyAllTPs1Click();
  EXPECT_NE(editor->transponderClipboard(), DATABASESATELLITEINFO{});

  // Address in columns 1-40, file name in 42-61, satellite name from 63.
  std::string line(62, ' ');
  // replace(0, 39, ...) fills from column 1; index 41 is column 42, and the 62-character line
  // makes the name start at column 63.
  line.replace(0, 39, "127.0.0.1:18123/sdxpos/0420/turksat.sdx");
  line.replace(41, 11, "turksat.sdx");
  line += "Turksat 3A/4A";
  // The first line of satcodx.imp gives the column layout; lines end in CR LF.
  std::ofstream("satcodx.imp", std::ios::binary) << "01 40 42 20 63 25\r\n" << line << "\r\n";
  fs::create_directories("import");
  // The listing is read from import/ under the file name given in the index.
  fs::copy_file(kTurksatListing, "import/turksat.sdx");
  // Showing the window runs the activation: the clipboard is emptied and the index's listings are
  // imported.
  editor->show();
  EXPECT_TRUE(prompts.Messages().isEmpty()) << prompts.Messages().join("; ").toStdString();
  EXPECT_EQ(editor->transponderClipboard(), DATABASESATELLITEINFO{});
  EXPECT_EQ(editor->windowTitle(), "satcodx data");
  const QStringList sats = Rows(editor->lbSatelliteNameList);
  ASSERT_FALSE(sats.isEmpty());
  // Rows read number, name, then east position, here 42.0.
  EXPECT_TRUE(sats[0].startsWith("001 Turksat 3A/4A(")) << sats[0].toStdString();
  EXPECT_TRUE(sats[0].endsWith("(42.0 E)")) << sats[0].toStdString();
  EXPECT_GT(RowCount(editor->lbTransponderList), 10);
  // The first transponder row is current after the import.
  EXPECT_EQ(CurrentRow(editor->lbTransponderList), 0);
  EXPECT_EQ(RowCount(editor->lbManualAnalogChannelList), 0);  // the import brings no channels
  EXPECT_TRUE(
      editor->pnStatusInfo->text().startsWith(QStringLiteral("All Satellites (%1), ").arg(sats.size())));
  // Pasting right after the activation appends nothing.
  const int rows = RowCount(editor->lbTransponderList);
  editor->PasteTPs1Click();
  EXPECT_EQ(RowCount(editor->lbTransponderList), rows);
  editor->hide();

  // Without the index every showing clears the database and says so; the lists show the empty model.
  fs::remove("satcodx.imp");
  editor->show();
  EXPECT_EQ(prompts.Messages(), QStringList{"File not found"});
  EXPECT_EQ(prompts.log.back().kind, orvane::ui::MessageKind::Error);
  EXPECT_EQ(RowCount(editor->lbSatelliteNameList), 0);
  EXPECT_EQ(RowCount(editor->lbTransponderList), 0);
  // The model itself is empty, not just the lists.
  EXPECT_EQ(ListedSatelliteCount(db()), 0);
  editor->hide();
}

TEST_F(EditorWindow, AnImportFailingPartWayLeavesTheListsShowingTheModel) {
  SKIP_WITHOUT_SHARED_FIXTURE(kTurksatListing);
  // Two listings; the second exists but cannot be read (reading /proc/self/mem at offset 0 fails).
  auto line = [](const std::string& file, const std::string& name) {
    std::string l(62, ' ');
    l.replace(0, 30, "127.0.0.1:18123/sdxpos/0420/" + file.substr(0, 2));
    l.replace(41, file.size(), file);
    return l + name;
  };
  std::ofstream("satcodx.imp", std::ios::binary) << "01 40 42 20 63 25\r\n"
                                                 << line("good.sdx", "Good") << "\r\n"
                                                 << line("bad.sdx", "Bad") << "\r\n";
  fs::create_directories("import");
  // The link makes bad.sdx exist, so its failure comes from reading it, not from a missing file.
  fs::create_symlink("/proc/self/mem", "import/bad.sdx");
  fs::copy_file(kTurksatListing, "import/good.sdx");
  LoadFiveSatellites();
  // Load downloaded data: good.sdx is listed first, and bad.sdx then stops the import with one
  // error.
  editor->Button1Click();
  ASSERT_EQ(prompts.Messages().size(), 1);
  EXPECT_EQ(prompts.log[0].kind, orvane::ui::MessageKind::Error);
  // However far the import got, the satellite list shows exactly as many rows as the model lists.
  const int listed = ListedSatelliteCount(db());
  ASSERT_GT(listed, 0);
  EXPECT_EQ(RowCount(editor->lbSatelliteNameList), listed);
  EXPECT_TRUE(RowText(editor->lbSatelliteNameList, 0).startsWith("001 Good("));
  // The transponder list follows satellite 0 of the new model, not the five satellites loaded
  // before.
  EXPECT_EQ(RowCount(editor->lbTransponderList), orvane::editor::TransponderRowCount(db().satellites[0]));
  EXPECT_EQ(editor->windowTitle(), "None");  // the caption is set only by an import that ends
}

// The library would show these as its defaults under the file's name, ready to be saved or sent as the
// customer's database: Open refuses them and leaves everything as it was.
TEST_F(EditorWindow, OpenRefusesWhatIsNotASoundDatabaseFile) {
  // Ten bytes, far short of the 65536-byte image.
  std::ofstream("ten.tpd", std::ios::binary) << "0123456789";
  // The right size but the wrong content.
  std::ofstream("noise.tpd", std::ios::binary) << std::string(65536, 'x');
  // A file saved with the library's defaults, then cut to 30000 bytes.
  ASSERT_EQ(orvane::test::SaveDefaultsWithNoise("cut.tpd", 0), KORVA_SAVE_OK);
  fs::resize_file("cut.tpd", 30000);
  struct Case {
    const char* file;
    const char* reason;
  };
  const Case cases[] = {
      {"no-such-file.tpd", "cannot read no-such-file.tpd: No such file or directory"},
      {"ten.tpd", "ten.tpd: it has 10 bytes; a database image file has 65536"},
      {"noise.tpd", "noise.tpd: it is not a database image file"},
      {"cut.tpd", "cut.tpd: it has 30000 bytes; a database image file has 65536"},
  };
  LoadFiveSatellites();
  // The loop checks that a refused file records no undo step.
  editor->undoStack->setClean();
  const QString caption = editor->windowTitle();
  // A deep copy of the model, compared after each refusal.
  const auto before = testdb::Copy(db());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    prompts.log.clear();
    // The file the open dialog hands back.
    prompts.files.push_back(QString::fromLatin1(c.file));
    editor->Open1Click();
    // Exactly one message, naming the file; the reason is in the detail.
    ASSERT_EQ(prompts.Messages(), QStringList{QStringLiteral("Cannot open ") + c.file});
    EXPECT_EQ(prompts.log.back().kind, orvane::ui::MessageKind::Error);
    EXPECT_TRUE(prompts.log.back().detail.startsWith(QString::fromLatin1(c.reason)))
        << prompts.log.back().detail.toStdString();
    EXPECT_TRUE(db() == *before);
    EXPECT_EQ(RowCount(editor->lbSatelliteNameList), 5);
    EXPECT_EQ(editor->windowTitle(), caption);
    EXPECT_EQ(editor->undoStack->count(), 0);
  }
}

TEST_F(EditorWindow, OpenRefillsTheThreeLists) {
  LoadFiveSatellites();
  auto& p = app.program();
  // Saves the five satellites with the program's image and table buffers, all five slots named.
  ASSERT_TRUE(orvane::editor::SaveDatabaseFile("five.tpd", db(), 5, p.satelliteImage, p.satelliteNameTable,
                                               p.channelTable)
                  .ok());
  // Cleared and refilled so the lists are known to be empty before Open.
  ClearSatellites(db());
  editor->RefillSatelliteList();
  ASSERT_EQ(RowCount(editor->lbSatelliteNameList), 0);

  prompts.files.push_back(QStringLiteral("five.tpd"));
  editor->Open1Click();
  // Only the open-file request is logged: no error and no question.
  ASSERT_EQ(prompts.log.size(), 1u);
  EXPECT_EQ(prompts.log[0].request.filter, "*.tpd|*.tpd");
  EXPECT_EQ(prompts.log[0].request.fileName, "sattpdat.tpd");
  EXPECT_EQ(Rows(editor->lbSatelliteNameList), (QStringList{"001 S0(1.0 E)", "002 S1(2.0 E)", "003 S2(3.0 E)",
                                                            "004 S3(4.0 E)", "005 S4(5.0 E)"}));
  // S0's two transponders; the first row is current, so its three channels fill the third list.
  EXPECT_EQ(Rows(editor->lbTransponderList),
            (QStringList{"001 11000-27500-H-3/4 (D)", "002 11100-27500-V-3/4 (D)"}));
  EXPECT_EQ(CurrentRow(editor->lbTransponderList), 0);
  EXPECT_EQ(Rows(editor->lbManualAnalogChannelList),
            (QStringList{" 100  200  100 Ch0", " 101  201  101 Ch1", " 102  202  102 Ch2"}));
  EXPECT_EQ(editor->windowTitle(), "five.tpd");
  // No satellite row is selected yet: the last count is 0.
  EXPECT_EQ(editor->pnStatusInfo->text(),
            "All Satellites (5), All TPs(20), All define channels(3), Current satellite define chanenls(0)");
  SetCurrentRow(editor->lbSatelliteNameList, 0);
  editor->lbSatelliteNameListMouseDown(Qt::LeftButton, {});
  EXPECT_TRUE(editor->pnStatusInfo->text().endsWith("Current satellite define chanenls(3)"));

  // A cancelled dialog changes nothing.
  editor->Open1Click();
  EXPECT_EQ(editor->windowTitle(), "five.tpd");
}

TEST_F(EditorWindow, SaveWritesTwoIdenticalFilesAndNeverReportsAFailureAsDone) {
  LoadFiveSatellites();
  prompts.files.push_back(QStringLiteral("chosen.tpd"));
  // Save As with chosen.tpd queued; the request's default name and first filter are checked.
  editor->Saveas1Click();
  ASSERT_EQ(prompts.log.size(), 1u);
  EXPECT_EQ(prompts.log[0].request.fileName, "./sattpdat.tpd");
  EXPECT_EQ(prompts.log[0].request.filterIndex, 1);
  const std::string chosen = ReadFile("chosen.tpd");
  // The full image size, 65536 bytes, as the refusals elsewhere expect.
  EXPECT_EQ(chosen.size(), 65536u);
  // The same bytes also go to LastestTP.Dat in the working directory.
  EXPECT_EQ(chosen, ReadFile("LastestTP.Dat"));
  EXPECT_EQ(editor->windowTitle(), "chosen.tpd");
  EXPECT_TRUE(prompts.Messages().isEmpty());

  // A folder that does not exist: an error, no caption change, and LastestTP.Dat is not rewritten.
  fs::remove("LastestTP.Dat");
  prompts.files.push_back(QStringLiteral("missing/out.tpd"));
  editor->Saveas1Click();
  ASSERT_EQ(prompts.Messages().size(), 1);
  EXPECT_TRUE(prompts.Messages()[0].startsWith("Could not save missing/out.tpd"))
      << prompts.Messages()[0].toStdString();
  EXPECT_EQ(prompts.log.back().kind, orvane::ui::MessageKind::Error);
  EXPECT_EQ(editor->windowTitle(), "chosen.tpd");
  EXPECT_FALSE(fs::exists("LastestTP.Dat"));

  // More channels than a file holds: the user is told what would be left out before anything is written
  // (once, not per file), and it is saved only on the user's word.
  for (int s : {1, 3, 4})  // 3 + 96 + 160 + 192 = 451 channels
    for (int t = 0; t < s + 2; ++t)
      for (int c = 0; c < 32; ++c) db().satellites[s].transponders[t].channels[c] = {1, 1, 1, "x"};
  // Removed so each answer below can be told apart by whether it is written again.
  fs::remove("LastestTP.Dat");
  for (const bool yes : {false, true}) {
    prompts.log.clear();
    // One answer for the question about channels left out.
    prompts.answers = {yes};
    prompts.files.push_back(QStringLiteral("many.tpd"));
    editor->Saveas1Click();
    // The save request and the question, which comes before anything is written.
    ASSERT_EQ(prompts.log.size(), 2u);
    EXPECT_EQ(prompts.log[1].type, RecordingPrompts::Entry::Type::Question);
    EXPECT_EQ(prompts.log[1].text, "many.tpd cannot hold the whole channel database. Save anyway?");
    // 451 - 400 = 51 channels beyond what the file holds.
    EXPECT_EQ(prompts.log[1].detail,
              "51 channels are left out of many.tpd: a database file holds at most 400 channels.");
    EXPECT_EQ(fs::exists("many.tpd"), yes);
    EXPECT_EQ(fs::exists("LastestTP.Dat"), yes);
    EXPECT_EQ(editor->windowTitle(), yes ? "many.tpd" : "chosen.tpd");
  }
  EXPECT_EQ(ReadFile("many.tpd"), ReadFile("LastestTP.Dat"));

  // A name without a suffix gets ".tpd", so that the file shows under the dialogs' filter.
  prompts.log.clear();
  // The model still holds 451 channels, so the question is asked again and needs its answer.
  prompts.answers = {true};
  prompts.files.push_back(QStringLiteral("plain"));
  editor->Saveas1Click();
  // The suffix is set on the request; the file lands as plain.tpd.
  EXPECT_EQ(prompts.log.front().request.defaultSuffix, "tpd");
  EXPECT_EQ(ReadFile("plain.tpd"), ReadFile("LastestTP.Dat"));
  EXPECT_FALSE(fs::exists("plain"));
  EXPECT_EQ(editor->windowTitle(), "plain.tpd");
}

TEST_F(EditorWindow, DropsReorderTheRowsAndTheirContent) {
  LoadFiveSatellites();
  // S3 has 3+2 = 5 transponders; the list is filled for it so it is the one dropped on.
  editor->RefillTransponderList(3);  // S3: five transponders 11000..11400
  auto* tps = editor->lbTransponderList;
  ASSERT_EQ(RowCount(tps), 5);
  // Maps each row back to its first index from its frequency, e.g. (11300 - 11000) / 100 = 3.
  auto order = [&] {
    std::vector<int> f;
    for (int t = 0; t < RowCount(tps); ++t)
      f.push_back((db().satellites[3].transponders[t].frequency - 11000) / 100);
    return f;
  };
  Select(tps, {1, 2});
  // Rows 1 and 2 dropped on row 4 move down and end as rows 3 and 4.
  editor->lbTransponderListDragDrop(4);
  EXPECT_EQ(order(), (std::vector<int>{0, 3, 4, 1, 2}));
  // Rows are renumbered: frequency 11100, once row 002, now reads 004.
  EXPECT_TRUE(RowText(tps, 3).startsWith("004 11100-"));

  // Refilled so the list holds the new order before the next selection.
  editor->RefillTransponderList(3);
  Select(tps, {3});
  // Row 3 dropped on row 1 moves up and takes row 1.
  editor->lbTransponderListDragDrop(1);
  EXPECT_EQ(order(), (std::vector<int>{0, 1, 3, 4, 2}));  // rows 0,3,1,2,4 of the previous order

  // Below the last row, or off the rows: nothing changes.
  Select(tps, {0});
  editor->lbTransponderListDragDrop(5);
  editor->lbTransponderListDragDrop(-1);
  EXPECT_EQ(order(), (std::vector<int>{0, 1, 3, 4, 2}));
  // A drop on no row also ends the drag: the drag mode is back to 0.
  EXPECT_EQ(editor->dragMode(), 0);

  Select(editor->lbSatelliteNameList, {0});
  // S0 dropped on row 2 takes that row; S1 and S2 move up.
  editor->lbSatelliteNameListDragDrop(2);
  EXPECT_EQ(Rows(editor->lbSatelliteNameList), (QStringList{"001 S1(2.0 E)", "002 S2(3.0 E)", "003 S0(1.0 E)",
                                                            "004 S3(4.0 E)", "005 S4(5.0 E)"}));
  EXPECT_EQ(db().satellites[2].transponders[0].channels[0].name, "Ch0");  // channels travel along

  // S0 is now in slot 2; its first transponder's three channels are listed.
  editor->RefillChannelList(2, 0);
  Select(editor->lbManualAnalogChannelList, {2});
  // Ch2 dropped on row 0 becomes the first row.
  editor->lbManualAnalogChannelListDragDrop(0);
  EXPECT_EQ(Rows(editor->lbManualAnalogChannelList)[0], " 102  202  102 Ch2");
}

TEST_F(EditorWindow, DeleteAndSortsRefillTheLists) {
  LoadFiveSatellites();
  Select(editor->lbSatelliteNameList, {1, 3});
  // Deleting rows 1 and 3 leaves S0, S2 and S4, in slots 0..2.
  editor->Delete1Click();
  EXPECT_EQ(Rows(editor->lbSatelliteNameList),
            (QStringList{"001 S0(1.0 E)", "002 S2(3.0 E)", "003 S4(5.0 E)"}));
  // The remaining satellites are packed to the front; every slot from 3 on is free.
  for (int s = 3; s < kSatelliteSlots; ++s) EXPECT_FALSE(SatelliteSlotUsed(db().satellites[s])) << s;

  // By slot: b at 1.0 E, a at 3.0 E, C at 5.0 E.
  db().satellites[0].name = "b";
  db().satellites[1].name = "a";
  db().satellites[2].name = "C";
  editor->RefillSatelliteList();
  editor->Sortbyname1Click();
  // The expected order puts C before a and b, so case is not ignored.
  EXPECT_EQ(Rows(editor->lbSatelliteNameList), (QStringList{"001 C(5.0 E)", "002 a(3.0 E)", "003 b(1.0 E)"}));
  editor->Sortbydegree2Click();
  // Sort by degree brings back 1.0, 3.0, 5.0.
  EXPECT_EQ(Rows(editor->lbSatelliteNameList), (QStringList{"001 b(1.0 E)", "002 a(3.0 E)", "003 C(5.0 E)"}));

  auto& sat = db().satellites[1];
  // Slot 1 now holds S2, whose 4 transponders get two C-band and two Ku-band frequencies.
  sat.transponders[0].frequency = 3600;
  sat.transponders[1].frequency = 11000;
  sat.transponders[2].frequency = 4000;
  sat.transponders[3].frequency = 12500;
  editor->RefillTransponderList(1);
  editor->SorybyKUC1Click();
  QStringList freqs;
  // Characters 4..8 of each row are the frequency after the "001 " number.
  for (const auto& row : Rows(editor->lbTransponderList)) freqs << row.mid(4, 5).trimmed();
  // Ku-band first, then C-band, each part in rising frequency.
  EXPECT_EQ(freqs, (QStringList{"11000", "12500", "3600", "4000"}));

  Select(editor->lbTransponderList, {0, 1, 2, 3});
  // All four rows deleted: the satellite has no transponder rows left.
  editor->DeleteTpClick();
  EXPECT_EQ(RowCount(editor->lbTransponderList), 0);
  // Commands on an empty list do nothing (and do not fail).
  editor->DeleteTpClick();
  editor->Sortbyfrequency1Click();
  editor->pmEditTransponderClick();
  editor->Delete2Click();
  editor->Edit2Click();
  EXPECT_EQ(RowCount(editor->lbTransponderList), 0);
}

TEST_F(EditorWindow, PasteAppendsUpTo120Transponders) {
  LoadFiveSatellites();
  auto& target = db().satellites[0];
  // Slot 0 gets 110 transponders, 10000..10109, over its first two.
  for (int t = 0; t < 110; ++t) target.transponders[t] = {10000 + t, 27500, 0, 0, {}};
  auto& source = db().satellites[1];
  // Slot 1 gets 20 transponders with polarity 1 and FEC 2.
  for (int t = 0; t < 20; ++t) source.transponders[t] = {12000 + t, 22000, 1, 2, {}};
  source.transponders[0].channels[0] = {5, 6, 7, "not pasted"};
  editor->RefillTransponderList(1);
  // Copies satellite 1's 20 transponders.
  editor->CopyAllTPs1Click();
  editor->RefillTransponderList(0);
  // 110 + 20 = 130 exceeds 120, so only the first 10 are appended.
  editor->PasteTPs1Click();
  EXPECT_EQ(RowCount(editor->lbTransponderList), 120);
  // Row 111 is the first one pasted: polarity 1 shows as V and FEC 2 as 2/3.
  EXPECT_EQ(RowText(editor->lbTransponderList, 110), "111 12000-22000-V-2/3 (D)");
  // Pasted transponders bring no channels.
  EXPECT_FALSE(target.transponders[110].channels[0].used());
  // A full list takes no more.
  editor->PasteTPs1Click();
  EXPECT_EQ(RowCount(editor->lbTransponderList), 120);

  // Add on a full transponder list shows no dialog.
  Drive([](QDialog&) { ADD_FAILURE() << "no dialog expected"; });
  editor->Add2Click();
  EXPECT_EQ(dialogsShown, 0);
}

TEST_F(EditorWindow, RecordDialogsThroughTheEditor) {
  LoadFiveSatellites();
  // Edit the current transponder: an unreadable frequency is stored as 0.
  Drive([](QDialog& d) {
    // The dialog opens on the current transponder, S0's first.
    auto& dlg = dynamic_cast<TfrmEditTransponderInfo&>(d);
    EXPECT_EQ(dlg.edFrequency->text(), "11000");
    dlg.edFrequency->setText("11a78");
    dlg.edSymbolRate->setText("0");  // now analog
    dlg.btnTransponderInfomationSave->click();
  });
  editor->pmEditTransponderClick();
  EXPECT_EQ(dialogsShown, 1);
  // The unreadable "11a78" is stored as 0.
  EXPECT_EQ(db().satellites[0].transponders[0].frequency, 0);
  // Symbol rate 0 turns the row to Radio with the (A) mark, both numbers reading 0.
  EXPECT_EQ(RowText(editor->lbTransponderList, 0), "001     0-    0-H-Radio (A)");
  // Its channels now read as analog ones.
  EXPECT_EQ(RowText(editor->lbManualAnalogChannelList, 0), "L(100) R(200) ? Ch0");

  // Add an analog channel: "x" gives the default 720, the name is cut to what the file gives back.
  Drive([](QDialog& d) {
    auto& dlg = dynamic_cast<TfrmAnalogChannelInfomation&>(d);
    // Not a number, so the audio field takes 720.
    dlg.edLeftAudioFrequency->setText("x");
    dlg.edChannelName->setText(QString(40, 'n'));
    dlg.btnEditSatelliteInfomationSave->click();
  });
  editor->Add1Click();
  // Appended after the three existing channels, at index 3.
  const auto& added = db().satellites[0].transponders[0].channels[3];
  // 720 lands in both the video and the audio field.
  EXPECT_EQ(added.videoPid, 720);
  EXPECT_EQ(added.audioPid, 720);
  // 40 characters are cut to 25.
  EXPECT_EQ(added.name.size(), 25u);
  EXPECT_EQ(RowCount(editor->lbManualAnalogChannelList), 4);

  // Satellite: -5 is kept as its 32-bit pattern; a cancelled dialog changes nothing.
  SetCurrentRow(editor->lbSatelliteNameList, 1);
  Drive([](QDialog& d) {
    auto& dlg = dynamic_cast<TfrmEditSatelliteInfomation&>(d);
    // The stored 20 is shown as 2.0.
    EXPECT_EQ(dlg.edEastDegree->text(), "2.0");
    dlg.edEastDegree->setText("19.25");
    dlg.edDiseqc1_2Code->setText("-5");
    dlg.btnEditSatelliteInfomationSave->click();
  });
  editor->Edit1Click();
  // 19.25 is stored in tenths as 192; the extra digit is dropped, and the row shows 19.2.
  EXPECT_EQ(db().satellites[1].eastPosition, 192u);
  // The DiSEqC field reads back as -5.
  EXPECT_EQ(db().satellites[1].diseqc, -5);
  EXPECT_EQ(RowText(editor->lbSatelliteNameList, 1), "002 S1(19.2 E)");
  Drive([](QDialog& d) {
    dynamic_cast<TfrmEditSatelliteInfomation&>(d).btnEditSatelliteInfomationCancel->click();
  });
  editor->Edit1Click();
  // Cancel leaves the 192 from before.
  EXPECT_EQ(db().satellites[1].eastPosition, 192u);

  // Add a satellite: it takes the first free slot and gets a row.
  Drive([](QDialog& d) {
    auto& dlg = dynamic_cast<TfrmEditSatelliteInfomation&>(d);
    EXPECT_EQ(dlg.edName->text(), "");
    dlg.edName->setText("New");
    dlg.edEastDegree->setText("13");
    dlg.btnEditSatelliteInfomationSave->click();
  });
  // Slots 0..4 are used, so the new satellite takes slot 5 and row 006; 13 degrees is stored as
  // 130.
  editor->Add3Click();
  EXPECT_EQ(RowText(editor->lbSatelliteNameList, 5), "006 New(13.0 E)");
  EXPECT_EQ(db().satellites[5].eastPosition, 130u);
  // The status line counts what the lists show after every step.
  EXPECT_TRUE(editor->pnStatusInfo->text().startsWith("All Satellites (6), "))
      << editor->pnStatusInfo->text().toStdString();
}

TEST_F(EditorWindow, InternetDownloadFetchesTheMarkedListingsAndImportsThem) {
  SKIP_WITHOUT_SHARED_FIXTURE(kTurksatListing);
  // A local server answers two routes: the listing for a.sdx and 404 for c.sdx.
  orvane::testing::LocalHttpServer server;
  const std::string listing = ReadFile(kTurksatListing);
  server.SetRoute("/sdxpos/0420/a.sdx", {200, listing});
  server.SetRoute("/sdxpos/0130/c.sdx", {404, "missing"});
  // Address in columns 1-40 (position 23 characters into it), file name in 42-61, satellite name from 63.
  auto line = [&](const std::string& position, const std::string& file, const std::string& name) {
    std::string l(62, ' ');
    const std::string address =
        "127.0.0.1:" + std::to_string(server.port()) + "/sdxpos/" + position + "/" + file;
    l.replace(0, address.size(), address);
    l.replace(41, file.size(), file);
    return l + name;
  };
  ASSERT_EQ(std::to_string(server.port()).size(), 5u) << "the position sits at a fixed column";
  std::ofstream("satcodx.imp", std::ios::binary) << "01 40 42 20 63 25\r\n"
                                                 << line("0420", "a.sdx", "Turksat 3A") << "\r\n"
                                                 << line("0192", "b.sdx", "Unmarked") << "\r\n"
                                                 << line("0130", "c.sdx", "Gone") << "\r\n";
  fs::create_directories("import");

  QStringList captions;
  QObject::connect(editor, &QWidget::windowTitleChanged, [&](const QString& t) { captions << t; });
  // Position 0420 shows as E 42, 0192 as E 19.2 and 0130 as E 13; the first and last rows are
  // marked and confirmed.
  auto selectFirstAndLast = [](QDialog& d) {
    auto& select = dynamic_cast<TfrmSelectSatelliteList&>(d);
    EXPECT_EQ(Rows(select.lbSelectSatelliteList),
              (QStringList{"Turksat 3A (E 42)", "Unmarked (E 19.2)", "Gone (E 13)"}));
    select.lbSelectSatelliteList->item(0)->setSelected(true);
    select.lbSelectSatelliteList->item(2)->setSelected(true);
    select.Button1->click();
  };
  Drive(selectFirstAndLast);
  // The question after the failed fetch is answered yes.
  prompts.answers = {true};  // import after the failed fetch
  editor->Button2Click();
  // One caption per marked listing, then the import's caption.
  EXPECT_EQ(captions, (QStringList{"Received : 1/2", "Received : 2/2", "satcodx data"}));
  // The saved listing stops at the first NUL byte of the served data; without one, substr keeps it
  // whole.
  EXPECT_EQ(ReadFile("import/a.sdx"), listing.substr(0, listing.find('\0')));
  // Rows left unmarked are not fetched.
  EXPECT_FALSE(fs::exists("import/b.sdx"));
  EXPECT_FALSE(fs::exists("import/c.sdx"));  // 404: nothing written
  // What each fetch did is said before the import.
  ASSERT_EQ(prompts.log.size(), 1u);
  EXPECT_EQ(prompts.log[0].type, RecordingPrompts::Entry::Type::Question);
  EXPECT_TRUE(prompts.log[0].text.startsWith("1 of 2 listings could not be fetched."))
      << prompts.log[0].text.toStdString();
  EXPECT_EQ(prompts.log[0].detail,
            "Turksat 3A (E 42): fetched\nGone (E 13): failed, the server answered 404");
  ASSERT_GT(RowCount(editor->lbSatelliteNameList), 0);
  EXPECT_TRUE(RowText(editor->lbSatelliteNameList, 0).startsWith("001 Turksat 3A("));

  // With unsaved edits, whether they are saved or discarded first, each marked listing is fetched once.
  for (const auto choice : {orvane::ui::SaveChoice::Discard, orvane::ui::SaveChoice::Save}) {
    // Deleting a row makes an unsaved edit, so the download first asks the save question.
    Select(editor->lbSatelliteNameList, {0});
    editor->Delete1Click();
    const int requests = server.TotalRequests();
    // Save also needs a file name, queued as kept.tpd; the answer covers the failed-fetch
    // question.
    prompts.saveChoices = {choice};
    prompts.files = {QStringLiteral("kept.tpd")};
    prompts.answers = {true};
    editor->Button2Click();
    // The driver set above still marks the same two listings, a.sdx and c.sdx: one request each.
    EXPECT_EQ(server.TotalRequests(), requests + 2);
    // After the import the window has no unsaved edits, whichever choice came first.
    EXPECT_FALSE(editor->hasUnsavedEdits());
  }

  // The server gone: nothing is imported without the user's word; the model and the caption stay.
  server.Stop();
  // Five satellites and a clean stack, so the refused import can be seen to leave both.
  LoadFiveSatellites();
  editor->undoStack->setClean();
  const int steps = editor->undoStack->count();
  captions.clear();
  prompts.log.clear();
  // Button2 of the selection dialog marks all three listings.
  Drive([](QDialog& d) { dynamic_cast<TfrmSelectSatelliteList&>(d).Button2->click(); });  // All SAT down
  // No answer is queued for the question this time; the checks below show nothing was imported.
  editor->Button2Click();
  ASSERT_EQ(prompts.log.size(), 1u);
  EXPECT_TRUE(prompts.log[0].text.startsWith("3 of 3 listings could not be fetched."))
      << prompts.log[0].text.toStdString();
  EXPECT_TRUE(prompts.log[0].detail.startsWith(
      "Turksat 3A (E 42): failed, the connection was refused or the host is unreachable\n"))
      << prompts.log[0].detail.toStdString();
  EXPECT_EQ(RowCount(editor->lbSatelliteNameList), 5);
  EXPECT_EQ(editor->undoStack->count(), steps);
  EXPECT_EQ(captions.back(), "satcodx data");
  EXPECT_EQ(editor->windowTitle(), "satcodx data");
  // The file from the first download is left as it was.
  EXPECT_EQ(ReadFile("import/a.sdx"), listing.substr(0, listing.find('\0')));

  // Cancel: nothing marked, nothing fetched or imported, the caption stays.
  LoadFiveSatellites();
  captions.clear();
  // Button3 cancels the selection.
  Drive([](QDialog& d) { dynamic_cast<TfrmSelectSatelliteList&>(d).Button3->click(); });
  editor->Button2Click();
  EXPECT_TRUE(captions.isEmpty());
  EXPECT_EQ(RowCount(editor->lbSatelliteNameList), 5);
}

// ---- Undo and redo, unsaved edits, keyboard, size

namespace {

// Every command that changes the model, as the user reaches it. `prepare` puts the lists where the command
// needs them (not part of the step).
struct Step {
  const char* name;  // the step's name in the Edit menu
  std::function<void(EditorWindow&)> prepare;
  // The command itself, which must leave exactly one undo step.
  std::function<void(EditorWindow&)> run;
};

// Clicks the first push button labelled Save and returns; ADD_FAILURE marks a dialog that has
// none.
void ClickSave(QDialog& d) {
  for (auto* b : d.findChildren<QPushButton*>())
    if (b->text() == "Save") return b->click();
  ADD_FAILURE() << "no Save button";
}

}  // namespace

// Shows the window for real, as the keyboard tests need it (the activation import finds no index here).
class ShownEditor : public EditorWindow {
 protected:
  void SetUp() override {
    EditorWindow::SetUp();
    // Showing runs the activation import, which finds no index here.
    editor->show();
    editor->activateWindow();
    // Key clicks reach the window only once it is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
    // Drops what the activation said about the missing index.
    prompts.log.clear();
    // Loaded after showing, since the activation leaves the model empty.
    LoadFiveSatellites();
  }
  void TearDown() override {
    editor->undoStack->setClean();  // nothing to ask about while the test tears down
    editor->hide();
    EditorWindow::TearDown();
  }
};

TEST_F(EditorWindow, EveryCommandIsOneStepThatUndoAndRedoTakeBackAndRepeat) {
  // An ASSERT inside the lambda returns only from the lambda.
  auto setText = [](QDialog& d, const char* name, const QString& text) {
    auto* edit = d.findChild<QLineEdit*>(name);
    ASSERT_NE(edit, nullptr) << name;
    edit->setText(text);
  };
  const Step steps[] = {
      {"Edit satellite", [](EditorWindow& t) { SetCurrentRow(t.editor->lbSatelliteNameList, 2); },
       [&](EditorWindow& t) {
         // The comma operator runs setText before ClickSave.
         t.Drive([&](QDialog& d) { setText(d, "edName", "Renamed"), ClickSave(d); });
         t.editor->Edit1Click();
       }},
      {"Add satellite", nullptr,
       [&](EditorWindow& t) {
         t.Drive(
             [&](QDialog& d) { setText(d, "edName", "New"), setText(d, "edEastDegree", "7"), ClickSave(d); });
         t.editor->Add3Click();
       }},
      {"Delete satellites",
       [](EditorWindow& t) {
         Select(t.editor->lbSatelliteNameList, {0, 3});
       },
       [](EditorWindow& t) { t.editor->Delete1Click(); }},
      {"Move satellites",
       [](EditorWindow& t) {
         Select(t.editor->lbSatelliteNameList, {0, 1});
       },
       [](EditorWindow& t) { t.editor->lbSatelliteNameListDragDrop(3); }},
      {"Sort by name",
       [](EditorWindow& t) {
         // Slot 0 renamed z, so sorting by name must move it.
         t.db().satellites[0].name = "z";
         t.editor->RefillSatelliteList();
       },
       [](EditorWindow& t) { t.editor->Sortbyname1Click(); }},
      {"Sort by degree",
       [](EditorWindow& t) {
         // 900, or 90.0 E, puts slot 1 out of degree order.
         t.db().satellites[1].eastPosition = 900;
         t.editor->RefillSatelliteList();
       },
       [](EditorWindow& t) { t.editor->Sortbydegree2Click(); }},
      {"Edit transponder", nullptr,
       [&](EditorWindow& t) {
         t.Drive([&](QDialog& d) { setText(d, "edFrequency", "12345"), ClickSave(d); });
         t.editor->pmEditTransponderClick();
       }},
      {"Add transponder", nullptr,
       [&](EditorWindow& t) {
         t.Drive([&](QDialog& d) { setText(d, "edFrequency", "12600"), ClickSave(d); });
         t.editor->Add2Click();
       }},
      {"Delete transponders", [](EditorWindow& t) { Select(t.editor->lbTransponderList, {0}); },
       [](EditorWindow& t) { t.editor->DeleteTpClick(); }},
      {"Move transponders",
       [](EditorWindow& t) { t.editor->RefillTransponderList(3), Select(t.editor->lbTransponderList, {0}); },
       [](EditorWindow& t) { t.editor->lbTransponderListDragDrop(3); }},
      {"Sort by frequency",
       [](EditorWindow& t) {
         // 12999 puts S0's first transponder above its second, 11100, so the sort moves it.
         t.db().satellites[0].transponders[0].frequency = 12999;
         t.editor->RefillSatelliteList();
       },
       [](EditorWindow& t) { t.editor->Sortbyfrequency1Click(); }},
      {"Sory by KU->C",
       [](EditorWindow& t) {
         // 3600 makes the first transponder a C-band one ahead of Ku-band ones.
         t.db().satellites[0].transponders[0].frequency = 3600;
         t.editor->RefillSatelliteList();
       },
       [](EditorWindow& t) { t.editor->SorybyKUC1Click(); }},
      {"Sort by AD",
       [](EditorWindow& t) {
         // Symbol rate 0 makes the second transponder analog, giving the sort a row to move.
         t.db().satellites[0].transponders[1].symbolRate = 0;
         t.editor->RefillSatelliteList();
       },
       [](EditorWindow& t) { t.editor->SortbyAD1Click(); }},
      {"Sort by DA",
       [](EditorWindow& t) {
         // Symbol rate 0 makes the first transponder analog, giving the sort a row to move.
         t.db().satellites[0].transponders[0].symbolRate = 0;
         t.editor->RefillSatelliteList();
       },
       [](EditorWindow& t) { t.editor->SortbyDA1Click(); }},
      {"Paste TPs",
       [](EditorWindow& t) {
         // Copies S4's six transponders and shows S1 as the paste target.
         t.editor->RefillTransponderList(4);
         t.editor->CopyAllTPs1Click();
         t.editor->RefillTransponderList(1);
       },
       [](EditorWindow& t) { t.editor->PasteTPs1Click(); }},
      {"Edit channel", [](EditorWindow& t) { SetCurrentRow(t.editor->lbManualAnalogChannelList, 1); },
       [&](EditorWindow& t) {
         t.Drive([&](QDialog& d) { setText(d, "edChannelName", "Edited"), ClickSave(d); });
         t.editor->Edit2Click();
       }},
      {"Add channel", nullptr,
       [&](EditorWindow& t) {
         t.Drive([&](QDialog& d) { setText(d, "edVideoPID", "333"), ClickSave(d); });
         t.editor->Add1Click();
       }},
      {"Delete channels",
       [](EditorWindow& t) {
         Select(t.editor->lbManualAnalogChannelList, {0, 2});
       },
       [](EditorWindow& t) { t.editor->Delete2Click(); }},
      {"Move channels", [](EditorWindow& t) { Select(t.editor->lbManualAnalogChannelList, {0}); },
       [](EditorWindow& t) { t.editor->lbManualAnalogChannelListDragDrop(2); }},
      {"Open",
       [](EditorWindow& t) {
         // A readable file for the Open step.
         ASSERT_EQ(orvane::test::SaveDefaultsWithNoise("defaults.tpd", 0), KORVA_SAVE_OK);
         t.prompts.files.push_back(QStringLiteral("defaults.tpd"));
       },
       [](EditorWindow& t) { t.editor->Open1Click(); }},
      {"Load downloaded data", nullptr, [](EditorWindow& t) { t.editor->Button1Click(); }},
  };
  // Each step starts from the five satellites with an empty undo stack.
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    ClearSatellites(db());
    editor->undoStack->clear();
    LoadFiveSatellites();
    if (step.prepare) step.prepare(*this);
    const auto before = testdb::Copy(db());
    step.run(*this);
    const auto after = testdb::Copy(db());
    // A step that changes nothing would show nothing about undo.
    ASSERT_FALSE(*after == *before) << "the command changed nothing";
    ASSERT_EQ(editor->undoStack->count(), 1);
    // The Edit menu's undo item carries the step's name.
    EXPECT_EQ(editor->Undo1->text(), QStringLiteral("Undo ") + step.name);

    editor->undoStack->undo();
    EXPECT_TRUE(db() == *before);
    // After undo the lists are refilled for the restored model: one satellite row per slot in
    // satelliteRowSlots, and the current satellite's transponders.
    EXPECT_EQ(Rows(editor->lbSatelliteNameList).size(), static_cast<int>(editor->satelliteRowSlots().size()));
    EXPECT_EQ(RowCount(editor->lbTransponderList),
              orvane::editor::TransponderRowCount(db().satellites[editor->currentSatellite()]));
    EXPECT_EQ(editor->Redo1->text(), QStringLiteral("Redo ") + step.name);
    editor->undoStack->redo();
    EXPECT_TRUE(db() == *after);
    // After redo the channel list matches the current transponder too.
    EXPECT_EQ(RowCount(editor->lbManualAnalogChannelList),
              orvane::editor::ChannelRowCount(
                  db().satellites[editor->currentSatellite()].transponders[editor->currentTransponder()]));
  }
}

TEST_F(EditorWindow, UndoKeepsTheCurrentSatelliteAndTransponderWhereTheyStillExist) {
  LoadFiveSatellites();
  // Satellite 4 with its six transponders, transponder 5 made current below.
  SetCurrentRow(editor->lbSatelliteNameList, 4);
  editor->lbSatelliteNameListMouseDown(Qt::LeftButton, {});
  SetCurrentRow(editor->lbTransponderList, 5);
  editor->lbTransponderListMouseDown(Qt::LeftButton, {});
  Select(editor->lbTransponderList, {3, 4, 5});
  // Deletes rows 3..5, the current one among them, leaving 3.
  editor->DeleteTpClick();
  ASSERT_EQ(RowCount(editor->lbTransponderList), 3);
  editor->RefillTransponderList(0);  // the user looks elsewhere meanwhile
  // Undo goes back to satellite 4 and transponder 5 although another satellite was shown.
  editor->undoStack->undo();
  EXPECT_EQ(editor->currentSatellite(), 4);
  EXPECT_EQ(CurrentRow(editor->lbSatelliteNameList), 4);
  EXPECT_EQ(editor->currentTransponder(), 5);
  EXPECT_EQ(RowCount(editor->lbTransponderList), 6);
  editor->undoStack->redo();  // transponder 5 is gone again: the last row that is left
  EXPECT_EQ(editor->currentTransponder(), 2);
  EXPECT_EQ(CurrentRow(editor->lbTransponderList), 2);
}

TEST_F(EditorWindow, UnsavedEditsAreMarkedAndSavingOverAFileKeepsThePreviousOne) {
  LoadFiveSatellites();
  prompts.files.push_back(QStringLiteral("mine.tpd"));
  // The first save; the file it writes is kept as first.
  editor->Saveas1Click();
  EXPECT_FALSE(editor->hasUnsavedEdits());
  const std::string first = ReadFile("mine.tpd");
  EXPECT_FALSE(fs::exists("mine.tpd.bak"));  // nothing was there to keep

  Select(editor->lbSatelliteNameList, {0});
  editor->Delete1Click();
  EXPECT_TRUE(editor->hasUnsavedEdits());
  // The caption carries [*] while edits are unsaved.
  EXPECT_EQ(editor->windowTitle(), "mine.tpd [*]");
  EXPECT_TRUE(editor->isWindowModified());
  editor->undoStack->undo();  // back where the file is: no mark
  EXPECT_EQ(editor->windowTitle(), "mine.tpd");
  // The deletion again, so the next save has something new to write.
  editor->undoStack->redo();

  // Saved through a link: the backup holds what the link's file held, the link stays a link.
  fs::rename("mine.tpd", "target.tpd");
  // mine.tpd becomes a link to target.tpd, which holds the first save.
  fs::create_symlink("target.tpd", "mine.tpd");
  prompts.files.push_back(QStringLiteral("mine.tpd"));
  editor->Saveas1Click();
  // The backup holds the link's target as it was before this save.
  EXPECT_EQ(ReadFile("mine.tpd.bak"), first);
  EXPECT_TRUE(fs::is_symlink("mine.tpd"));
  // The new save went through the link into target.tpd.
  EXPECT_NE(ReadFile("target.tpd"), first);
  EXPECT_EQ(editor->windowTitle(), "mine.tpd");
  EXPECT_TRUE(prompts.Messages().isEmpty()) << prompts.Messages().join("; ").toStdString();

  // A backup that cannot be made: nothing is written and the edits stay unsaved.
  Select(editor->lbSatelliteNameList, {0});
  editor->Delete1Click();
  fs::remove("mine.tpd.bak");
  // A directory where the backup goes makes the backup fail.
  fs::create_directory("mine.tpd.bak");
  const std::string saved = ReadFile("target.tpd");
  prompts.files.push_back(QStringLiteral("mine.tpd"));
  editor->Saveas1Click();
  ASSERT_EQ(prompts.Messages().size(), 1);
  EXPECT_TRUE(prompts.Messages()[0].startsWith("Could not keep the previous mine.tpd as mine.tpd.bak"))
      << prompts.Messages()[0].toStdString();
  // target.tpd keeps what it held before the refused save.
  EXPECT_EQ(ReadFile("target.tpd"), saved);
  EXPECT_TRUE(editor->hasUnsavedEdits());
}

TEST_F(ShownEditor, EveryPlaceThatReplacesTheEditsAsksFirst) {
  using orvane::ui::SaveChoice;
  // An index with one satellite, so that "Internet download" has a row to mark (nothing listens on the port:
  // the fetch fails). The position sits 23 characters into the address.
  std::string line(62, ' ');
  // 33 characters: the address with port 65530 and a.sdx.
  line.replace(0, 33, "127.0.0.1:65530/sdxpos/0420/a.sdx");
  line.replace(41, 5, "a.sdx");
  std::ofstream("satcodx.imp", std::ios::binary) << "01 40 42 20 63 25\r\n"
                                                 << line + "Sat A"
                                                 << "\r\n";
  // The file the Open place reads.
  ASSERT_EQ(orvane::test::SaveDefaultsWithNoise("defaults.tpd", 0), KORVA_SAVE_OK);
  struct Place {
    const char* name;
    std::function<void(ShownEditor&)> run;
  };
  const Place places[] = {
      {"Exit", [](ShownEditor& t) { t.editor->Exut1Click(); }},
      {"close box", [](ShownEditor& t) { t.editor->close(); }},
      {"Open",
       [](ShownEditor& t) {
         t.prompts.files.push_back(QStringLiteral("defaults.tpd")), t.editor->Open1Click();
       }},
      {"Load downloaded data", [](ShownEditor& t) { t.editor->Button1Click(); }},
      {"Internet download",
       [](ShownEditor& t) {
         t.Drive([](QDialog& d) {
           auto& select = dynamic_cast<TfrmSelectSatelliteList&>(d);
           ASSERT_EQ(select.lbSelectSatelliteList->count(), 1);
           select.lbSelectSatelliteList->item(0)->setSelected(true);
           select.Button1->click();
         });
         t.prompts.answers = {true};  // import although the fetch failed
         t.editor->Button2Click();
       }},
  };
  for (const auto& place : places) {
    // Every place is tried with each of the three answers to the save question.
    for (SaveChoice choice : {SaveChoice::Cancel, SaveChoice::Discard, SaveChoice::Save}) {
      SCOPED_TRACE(std::string(place.name) + " answered " + std::to_string(static_cast<int>(choice)));
      if (!editor->isVisible()) editor->show();
      ClearSatellites(db());
      LoadFiveSatellites();
      editor->undoStack->setClean();
      const auto loaded = testdb::Copy(db());
      Select(editor->lbSatelliteNameList, {0});
      // A clean stack then one deletion, so each place meets exactly one unsaved edit.
      editor->Delete1Click();
      const auto edited = testdb::Copy(db());
      prompts.log.clear();
      prompts.saveChoices = {choice};
      prompts.files.clear();
      // Save needs a file name for its dialog.
      if (choice == SaveChoice::Save) prompts.files.push_back(QStringLiteral("kept.tpd"));
      // Removed so its presence afterwards shows whether this round saved.
      fs::remove("kept.tpd");
      place.run(*this);

      ASSERT_FALSE(prompts.log.empty());
      EXPECT_EQ(prompts.log[0].type, RecordingPrompts::Entry::Type::SaveQuestion);
      EXPECT_EQ(prompts.log[0].text, "The channel database has changes that are not saved. Save them first?");
      // Cancel leaves the edit, the window and the model, and nothing more is asked.
      if (choice == SaveChoice::Cancel) {
        EXPECT_TRUE(db() == *edited);
        EXPECT_TRUE(editor->hasUnsavedEdits());
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(prompts.log.size(), 1u);
        continue;
      }
      EXPECT_EQ(fs::exists("kept.tpd"), choice == SaveChoice::Save);
      // Only Exit and the close box close the window.
      const bool closes = place.name == std::string("Exit") || place.name == std::string("close box");
      EXPECT_EQ(editor->isVisible(), !closes);
      EXPECT_FALSE(editor->hasUnsavedEdits());  // the model is what was loaded or saved now
      if (closes && choice == SaveChoice::Discard) {
        EXPECT_TRUE(db() == *loaded);  // the edits are gone
      }
      editor->undoStack->setClean();  // the next showing asks nothing
    }
  }
  // Save chosen but the save dialog cancelled: as Cancel.
  ClearSatellites(db());
  LoadFiveSatellites();
  Select(editor->lbSatelliteNameList, {0});
  editor->Delete1Click();
  prompts.saveChoices = {orvane::ui::SaveChoice::Save};
  // No file is queued, so the save dialog after Save yields no file.
  prompts.files.clear();
  editor->Exut1Click();
  EXPECT_TRUE(editor->isVisible());
  EXPECT_TRUE(editor->hasUnsavedEdits());
}

// Showing the editor again imports the downloaded data only over the import's own, unedited model; edits
// discarded on closing are gone, and the next showing neither asks about them nor brings them back.
TEST_F(ShownEditor, ShowingAgainKeepsTheModelTheUserChose) {
  using orvane::ui::SaveChoice;
  // An index whose one listing is missing: an import gives an empty model, captioned "satcodx data".
  std::string line(62, ' ');
  line.replace(0, 33, "127.0.0.1:65530/sdxpos/0420/a.sdx");
  line.replace(41, 5, "a.sdx");
  std::ofstream("satcodx.imp", std::ios::binary) << "01 40 42 20 63 25\r\n" << line + "Sat A\r\n";
  // Hides and shows the window, expecting no prompt at all.
  auto reshow = [&] {
    prompts.log.clear();
    editor->hide();
    editor->show();
    EXPECT_TRUE(prompts.log.empty()) << "nothing to ask or say";
  };
  auto edit = [&](int row = 0) {
    Select(editor->lbSatelliteNameList, {row});
    editor->Delete1Click();
    ASSERT_TRUE(editor->hasUnsavedEdits());
  };
  auto closeDiscarding = [&] {
    prompts.saveChoices = {SaveChoice::Discard};
    editor->Exut1Click();
    ASSERT_FALSE(editor->isVisible());
  };

  // The import's own model, unedited: imported again.
  editor->Button1Click();
  ASSERT_EQ(editor->modelSource(), TfrmEditSatTP::ModelSource::Import);
  LoadFiveSatellites();  // as if the listings had held five satellites
  // The import's model is unedited, so showing imports again and the five satellites give way to
  // the empty import.
  reshow();
  EXPECT_EQ(RowCount(editor->lbSatelliteNameList), 0);
  EXPECT_EQ(editor->windowTitle(), "satcodx data");

  // Edited, it stays, marked as unsaved.
  LoadFiveSatellites();
  // One deletion through the undo stack.
  edit();
  const auto edited = testdb::Copy(db());
  reshow();
  EXPECT_TRUE(db() == *edited);
  EXPECT_EQ(editor->windowTitle(), "satcodx data [*]");
  // Discarded on closing: the import's model again, and the next showing imports over it.
  closeDiscarding();
  EXPECT_FALSE(editor->hasUnsavedEdits());
  reshow();
  EXPECT_EQ(RowCount(editor->lbSatelliteNameList), 0);

  // Opened from a file: it stays, unedited or edited.
  LoadFiveSatellites();
  auto& p = app.program();
  ASSERT_TRUE(orvane::editor::SaveDatabaseFile("five.tpd", db(), 5, p.satelliteImage, p.satelliteNameTable,
                                               p.channelTable)
                  .ok());
  prompts.files = {QStringLiteral("five.tpd")};
  // Open makes the file the model's source.
  editor->Open1Click();
  const auto opened = testdb::Copy(db());
  reshow();
  EXPECT_TRUE(db() == *opened);
  EXPECT_EQ(editor->windowTitle(), "five.tpd");
  edit();
  closeDiscarding();
  // Discarding on close returns to the opened file's model.
  EXPECT_TRUE(db() == *opened);
  reshow();
  EXPECT_TRUE(db() == *opened);
  EXPECT_EQ(editor->windowTitle(), "five.tpd");

  // Saved, then an edit undone and another made: the saved model has left the history, so discarding on
  // closing loads the file again at the next showing.
  edit();
  prompts.files = {QStringLiteral("saved.tpd")};
  // Saved as saved.tpd with the first edit in it.
  editor->Saveas1Click();
  editor->undoStack->undo();
  edit(1);
  // Undo moves off the saved state and the new edit drops it from the stack: QUndoStack sets the
  // clean index to -1 once the clean state is discarded.
  ASSERT_EQ(editor->undoStack->cleanIndex(), -1);
  closeDiscarding();
  reshow();
  const auto saved = std::make_unique<DATABASESATELLITETABLE>();
  ASSERT_EQ(orvane::editor::ReadDatabaseFile("saved.tpd", *saved), "");
  EXPECT_TRUE(db() == *saved);
  EXPECT_FALSE(editor->hasUnsavedEdits());
  EXPECT_EQ(editor->windowTitle(), "saved.tpd");
}

TEST_F(ShownEditor, KeysReachTheCommands) {
  // Escape does not close the editor.
  QTest::keyClick(editor->lbSatelliteNameList, Qt::Key_Escape);
  EXPECT_TRUE(editor->isVisible());

  // Delete runs the focused list's Delete.
  editor->lbSatelliteNameList->setFocus();
  Select(editor->lbSatelliteNameList, {1});
  QTest::keyClick(editor->lbSatelliteNameList, Qt::Key_Delete);
  // Five satellites less row 1.
  EXPECT_EQ(Rows(editor->lbSatelliteNameList).size(), 4);
  Select(editor->lbManualAnalogChannelList, {0});
  QTest::keyClick(editor->lbManualAnalogChannelList, Qt::Key_Delete);
  // S0's first transponder had three channels.
  EXPECT_EQ(RowCount(editor->lbManualAnalogChannelList), 2);
  Select(editor->lbTransponderList, {1});
  QTest::keyClick(editor->lbTransponderList, Qt::Key_Delete);
  // S0 had two transponders.
  EXPECT_EQ(RowCount(editor->lbTransponderList), 1);

  // The Menu key and Shift+F10 open the list's pop-up menu, selecting row 0 as the right button does.
  struct Case {
    OrvaneListBox* list;
    QMenu* menu;
  };
  for (const Case& c : {Case{editor->lbSatelliteNameList, editor->pmSatelliteList},
                        Case{editor->lbTransponderList, editor->pmTransponderPopupMenu},
                        Case{editor->lbManualAnalogChannelList, editor->pmManualAnalogChannel}}) {
    for (auto [key, mods] :
         {std::pair{Qt::Key_Menu, Qt::NoModifier}, std::pair{Qt::Key_F10, Qt::ShiftModifier}}) {
      SCOPED_TRACE(c.list->objectName().toStdString() + (mods ? " Shift+F10" : " Menu"));
      // Another list's menu first, so that the key must be what opens this one.
      if (c.menu == editor->pmSatelliteList)
        editor->lbTransponderListMouseDown(Qt::RightButton, {});
      else
        editor->lbSatelliteNameListMouseDown(Qt::RightButton, {});
      // The other list's right button leaves its own menu as the last one, so a match below must
      // come from the key.
      ASSERT_NE(editor->lastPopupMenu(), c.menu);
      ASSERT_GT(RowCount(c.list), 0);
      // Cleared so the selection of row 0 must come from the key.
      c.list->clearSelection();
      QTest::keyClick(c.list, key, mods);
      EXPECT_EQ(editor->lastPopupMenu(), c.menu);
      EXPECT_TRUE(IsSelected(c.list, 0));
    }
  }

  // Ctrl+Z and Ctrl+Y (and Ctrl+Shift+Z) undo and redo.
  const int rows = RowCount(editor->lbSatelliteNameList);
  QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
  QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
  QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
  // Three undos take back the three deletions; only the satellite one changes this count.
  EXPECT_EQ(RowCount(editor->lbSatelliteNameList), rows + 1);
  // Redo repeats the earliest undone step, the satellite deletion.
  QTest::keyClick(editor, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(RowCount(editor->lbSatelliteNameList), rows);
  QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
  QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  // An undo then Ctrl+Shift+Z leave the count where it was.
  EXPECT_EQ(RowCount(editor->lbSatelliteNameList), rows);

  // Ctrl+O and Ctrl+S open the file dialogs.
  prompts.log.clear();
  // The deletions left unsaved edits, so Open first asks the save question; Discard answers it,
  // and the log then holds it, the open dialog and the save dialog.
  prompts.saveChoices = {orvane::ui::SaveChoice::Discard};
  QTest::keyClick(editor, Qt::Key_O, Qt::ControlModifier);
  QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(prompts.log.size(), 3u);
  EXPECT_EQ(prompts.log[1].type, RecordingPrompts::Entry::Type::OpenDialog);
  EXPECT_EQ(prompts.log[2].type, RecordingPrompts::Entry::Type::SaveDialog);
}

TEST_F(EditorWindow, EnterSavesEachRecordDialog) {
  // The four record dialogs as the window registry holds them.
  auto& w = app.windows();
  QDialog* dialogs[] = {&w.Get<TfrmEditSatelliteInfomation>(), &w.Get<TfrmEditTransponderInfo>(),
                        &w.Get<TfrmEditDigitalChannel>(), &w.Get<TfrmAnalogChannelInfomation>()};
  for (QDialog* d : dialogs) {
    SCOPED_TRACE(d->windowTitle().toStdString());
    d->show();
    QApplication::processEvents();
    if (const char* dir = std::getenv("ORVANE_SHOTS"))
      d->grab().save(QString::fromLocal8Bit(dir) + "/" + d->objectName() + ".png");
    // Return in the first line edit, not on a button, must close the dialog.
    QWidget* input = d->findChildren<QLineEdit*>().front();
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_FALSE(d->isVisible());
    const auto result = [&] {
      if (auto* s = qobject_cast<TfrmEditSatelliteInfomation*>(d)) return s->EditResult;
      if (auto* t = qobject_cast<TfrmEditTransponderInfo*>(d)) return t->EditResult;
      if (auto* c = qobject_cast<TfrmEditDigitalChannel*>(d)) return c->EditResult;
      return qobject_cast<TfrmAnalogChannelInfomation*>(d)->EditResult;
    }();
    EXPECT_EQ(result, 0);
  }
}

TEST_F(EditorWindow, ListsGrowWithTheWindowAndLongRowsCanBeScrolledToTheirEnd) {
  // The list's geometry at the designed size, before the window is shown or resized.
  const QRect designed = editor->lbTransponderList->geometry();
  EXPECT_EQ(editor->minimumSize(), QSize(758, 595));
  editor->show();  // its import finds no index here
  LoadFiveSatellites();
  // Row 3, with 30 letters and 359.9 E, is far longer than row 0.
  db().satellites[3].name = std::string(30, 'W');  // a later row much longer than the first
  db().satellites[3].eastPosition = 3599;
  editor->RefillSatelliteList();
  // 305 pixels taller than the designed 595.
  editor->resize(1200, 900);
  QApplication::processEvents();
  const QRect grown = editor->lbTransponderList->geometry();
  // More than 250 of the extra 305 pixels go to the list.
  EXPECT_GT(grown.height(), designed.height() + 250);
  EXPECT_GT(grown.width(), designed.width());
  // bottom() is top + height - 1, so the status line ends 6 pixels above the window's bottom edge
  // at 900.
  EXPECT_EQ(editor->pnStatusInfo->geometry().bottom(), 900 - 6 - 1);
  if (const char* dir = std::getenv("ORVANE_SHOTS"))
    editor->grab().save(QString::fromLocal8Bit(dir) + "/editor-grown.png");

  editor->resize(758, 595);
  QApplication::processEvents();
  // Back at the designed size the layout restores the designed geometry.
  EXPECT_EQ(editor->lbTransponderList->geometry(), designed);
  auto* sats = editor->lbSatelliteNameList;
  ASSERT_EQ(RowCount(sats), 5);
  const QString longRow = RowText(sats, 3);
  ASSERT_TRUE(longRow.endsWith("(359.9 E)"));
  const int needed = sats->fontMetrics().horizontalAdvance(longRow);
  // Scroll range plus visible width covers the long row, so its end can be scrolled into view
  // though row 0 is short.
  EXPECT_GE(sats->horizontalScrollBar()->maximum() + sats->viewport()->width(), needed);
  if (const char* dir = std::getenv("ORVANE_SHOTS"))
    editor->grab().save(QString::fromLocal8Bit(dir) + "/editor-first-size.png");
  editor->undoStack->setClean();
  editor->hide();
}

TEST_F(EditorWindow, SelectDuplicatesMarksTheRepeatedTranspondersForDelete) {
  LoadFiveSatellites();
  auto& sat = db().satellites[2];
  sat.transponders[0] = {11000, 27500, 0, 3, {}};
  sat.transponders[1] = {11002, 27500, 0, 3, {}};  // repeats row 0
  sat.transponders[2] = {11002, 27500, 1, 3, {}};  // other polarity
  sat.transponders[3] = {10999, 22000, 0, 3, {}};  // repeats row 0
  editor->RefillTransponderList(2);
  SetCurrentRow(editor->lbTransponderList, 2);
  // Row 2 is current, yet rows 1 and 3 are marked: each repeats row 0, 2 above and 1 below at the
  // same polarity, and row 3's other symbol rate does not keep it out.
  editor->SelectDuplicates1Click();
  EXPECT_EQ(SelectedRows(editor->lbTransponderList), (QList<int>{1, 3}));
  // No message: the marks are the whole answer.
  EXPECT_TRUE(prompts.Messages().isEmpty());
  editor->DeleteTpClick();
  EXPECT_EQ(RowCount(editor->lbTransponderList), 2);
  editor->undoStack->undo();
  // Undo brings both rows back.
  EXPECT_EQ(RowCount(editor->lbTransponderList), 4);
  EXPECT_EQ(editor->SelectDuplicates1->text(), "Select duplicates");
  if (const char* dir = std::getenv("ORVANE_SHOTS")) {
    const QString shots = QString::fromLocal8Bit(dir);
    for (QMenu* menu : {editor->pmTransponderPopupMenu, editor->Edit3, editor->File1}) {
      // Shots are taken only when ORVANE_SHOTS names a directory.
      menu->popup({0, 0});
      QApplication::processEvents();
      menu->grab().save(shots + "/" + menu->objectName() + ".png");
      menu->hide();
    }
  }
}

TEST_F(ShownEditor, FindBarOpensUnderTheListsAndAMatchBecomesCurrent) {
  const QRect listsBefore = editor->lbSatelliteNameList->geometry();
  EXPECT_FALSE(editor->findBar->isVisible());
  // Ctrl+F opens the bar and puts the focus in its field.
  QTest::keyClick(editor, Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(editor->findBar->isVisible());
  EXPECT_TRUE(editor->findBar->field->hasFocus());
  // The bar sits between the lists and the status line; the lists give it room.
  EXPECT_LT(editor->lbSatelliteNameList->geometry().bottom(), editor->findBar->geometry().top());
  EXPECT_LT(editor->findBar->geometry().bottom(), editor->pnStatusInfo->geometry().top());
  // The lists shrink to make room.
  EXPECT_LT(editor->lbSatelliteNameList->height(), listsBefore.height());

  editor->findBar->field->setText("Ch2");
  // F3 at the window searches: Ch2 is channel 2 of S0's first transponder.
  QTest::keyClick(editor, Qt::Key_F3);
  EXPECT_EQ(editor->currentSatellite(), 0);
  EXPECT_EQ(CurrentRow(editor->lbSatelliteNameList), 0);
  EXPECT_EQ(CurrentRow(editor->lbManualAnalogChannelList), 2);
  EXPECT_TRUE(IsSelected(editor->lbManualAnalogChannelList, 2));

  // After a change of the model the next search looks again: a transponder of S3 found by frequency.
  Select(editor->lbSatelliteNameList, {0});
  editor->Delete1Click();  // S3 is row 2 now
  // 11400 is transponder 4 of S3, even and so H.
  editor->findBar->field->setText("11400 H");
  QTest::keyClick(editor, Qt::Key_F3);
  EXPECT_EQ(editor->currentSatellite(), 2);
  EXPECT_EQ(CurrentRow(editor->lbSatelliteNameList), 2);
  EXPECT_EQ(CurrentRow(editor->lbTransponderList), 4);
  EXPECT_EQ(editor->currentTransponder(), 4);
  if (const char* dir = std::getenv("ORVANE_SHOTS"))
    editor->grab().save(QString::fromLocal8Bit(dir) + "/editor-find.png");

  QTest::keyClick(editor->findBar->field, Qt::Key_Escape);
  EXPECT_FALSE(editor->findBar->isVisible());
  EXPECT_TRUE(editor->isVisible());
  // Closing the bar gives the lists their height back.
  EXPECT_EQ(editor->lbSatelliteNameList->geometry(), listsBefore);
}
