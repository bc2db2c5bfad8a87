/*
 * Drives the key setting window as a user would, through its grid cells, the algorithm combo and
 * its buttons, with every dialog and message captured by RecordingPrompts. Each test gets a fresh
 * window and its own temporary folder, which is removed afterwards. A file dialog takes its answer
 * from prompts_.files, and with no answer queued it comes back cancelled. Database files come from
 * the fixture that saves the program's defaults, so every byte outside the key block can be
 * compared.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "channeldb/tests/database_file_fixtures.h"
#include "keysetting/KeySetting.h"
#include "ui/app_context.h"
#include "ui/tests/qt_app.h"

using orvane::keysetting::TfrmKeySetting;
namespace ks = orvane::keysetting;
namespace fs = std::filesystem;

namespace {

const QString kA1 = QString::fromUtf8("알고리즘1");
const QString kA2 = QString::fromUtf8("알고리즘2");

class KeySettingWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // TestApp() runs before any widget of the test is created.
    TestApp();
    // The folder name holds the process id and the test name, so concurrent runs and separate
    // tests never share files.
    dir_ = fs::temp_directory_path() / ("orvane-keywin-" + std::to_string(getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    // app_, prompts_ and scoped_ are members and already exist here, so the window is built with
    // the recording prompts in place.
    w_ = std::make_unique<TfrmKeySetting>(app_);
    // Showing the window runs its showEvent, which starts each opening the same way for every
    // test.
    Open();
  }
  void TearDown() override {
    // The window holds a reference to app_, and app_ is declared after w_, so it would be
    // destroyed first. Resetting w_ here destroys the window while app_ still exists.
    w_.reset();
    fs::remove_all(dir_);
  }
  void Open() {
    w_->show();
    QApplication::processEvents();
  }
  QString Cell(int row, int col) const { return w_->sgKeysetting->item(row, col)->text(); }
  void Type(int row, int col, const QString& text) { w_->sgKeysetting->item(row, col)->setText(text); }
  void Select(int row, int col) {
    w_->sgKeysetting->setCurrentCell(row, col);
    // Delivers the selection change so the window moves or hides the combo before the test looks.
    QApplication::processEvents();
  }
  // Chooses an algorithm through the combo, as a user does.
  void Choose(int row, const QString& text) {
    Select(row, 1);
    // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so the
    // signal is emitted by hand to reach the window's handler.
    w_->cbAlgorithm->setCurrentIndex(w_->cbAlgorithm->findText(text));
    emit w_->cbAlgorithm->activated(w_->cbAlgorithm->currentIndex());
  }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  static std::vector<std::uint8_t> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static void Put(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // A database image file as the program saves it (the built-in defaults), its bytes.
  std::vector<std::uint8_t> DatabaseFile(const char* name) const {
    EXPECT_EQ(orvane::test::SaveDefaultsWithNoise(Path(name), 0), KORVA_SAVE_OK);
    return Bytes(Path(name));
  }
  static std::vector<std::uint8_t> Pattern(std::size_t n) {
    std::vector<std::uint8_t> b(n);
    // i * 7 + 3 cut to a byte gives content that repeats exactly and is not a database image, so a
    // refused file can be compared byte for byte.
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return b;
  }

  fs::path dir_;
  std::unique_ptr<TfrmKeySetting> w_;
  orvane::ui::AppContext app_;
  orvane::ui::RecordingPrompts prompts_;
  // Declared after app_ and prompts_, so both exist when it is constructed.
  orvane::ui::ScopedPrompts scoped_{app_, prompts_};
};

}  // namespace

TEST_F(KeySettingWindow, LayoutTitlesAndTheAlgorithmComboOverItsCell) {
  EXPECT_EQ(w_->windowTitle(), "Key Setting Tool");
  EXPECT_EQ(w_->size(), QSize(800, 291));
  QTableWidget* g = w_->sgKeysetting;
  ASSERT_EQ(g->columnCount(), 10);
  ASSERT_EQ(g->rowCount(), 9);
  EXPECT_EQ(g->columnWidth(9), 75);
  EXPECT_EQ(g->rowHeight(8), 21);
  const QStringList titles = {"",
                              QString::fromUtf8("알고리즘"),
                              "Key 1",
                              "Key 2",
                              QString::fromUtf8("실제 Video PID"),
                              QString::fromUtf8("실제 Audio PID"),
                              QString::fromUtf8("실제 PCR PID"),
                              QString::fromUtf8("가상 Video PID"),
                              QString::fromUtf8("가상 Audio PID"),
                              QString::fromUtf8("가상 PCR PID")};
  for (int col = 0; col < 10; ++col) EXPECT_EQ(Cell(0, col), titles[col]) << col;
  for (int row = 1; row <= 8; ++row) {
    EXPECT_EQ(Cell(row, 0), QString("Service ID %1").arg(row));
    EXPECT_EQ(Cell(row, 1), "None");
    EXPECT_FALSE(g->item(row, 0)->flags() & Qt::ItemIsEnabled);  // fixed column
  }
  // The whole grid shows without scrolling, inside the window.
  EXPECT_GE(g->viewport()->width(), 750);
  EXPECT_GE(g->viewport()->height(), 189);
  EXPECT_TRUE(w_->rect().contains(g->geometry()));

  const char* captions[][2] = {{"Button1", "가상 PID 구하기"}, {"Button6", "실제 PID 구하기"},
                               {"Button5", "지우기"},          {"Button2", "키값 저장"},
                               {"Button4", "키값 로드"},       {"Button3", "끝내기"}};
  for (const auto& c : captions) {
    auto* b = w_->findChild<QPushButton*>(c[0]);
    ASSERT_NE(b, nullptr) << c[0];
    EXPECT_EQ(b->text(), QString::fromUtf8(c[1]));
    EXPECT_TRUE(w_->rect().contains(b->geometry())) << c[0];
    EXPECT_FALSE(b->geometry().intersects(g->geometry())) << c[0];
  }
  EXPECT_EQ(w_->OpenDialog1.filter, "*.tpd|*.tpd");
  EXPECT_EQ(w_->OpenDialog1.initialDir, ".");
  // Every title shows whole in its cell, on two lines where one is not wide enough.
  for (int col = 1; col < 10; ++col) {
    // The cell is inset three pixels on each side. The title's word-wrapped bounding box must then
    // fit inside what is left.
    const QRect cell = g->visualRect(g->model()->index(0, col)).adjusted(3, 0, -3, 0);
    const QRect needed =
        QFontMetrics(g->font()).boundingRect(cell, Qt::AlignCenter | Qt::TextWordWrap, Cell(0, col));
    EXPECT_TRUE(cell.contains(needed)) << Cell(0, col).toStdString();
  }
  // Each Korean caption says in English what it means.
  EXPECT_EQ(g->item(0, 1)->toolTip(), "Algorithm");
  EXPECT_EQ(g->item(0, 7)->toolTip(), "Virtual video PID");
  EXPECT_EQ(g->item(0, 2)->toolTip(), "");  // "Key 1" is English already
  EXPECT_EQ(w_->cbAlgorithm->itemData(2, Qt::ToolTipRole).toString(), "Algorithm 2");
  EXPECT_EQ(w_->Button2->toolTip(), "Save the key values into a database file (*.tpd)");
  EXPECT_EQ(w_->Button3->toolTip(), "Quit");

  // The window opens with cell (1, 2) current, so the combo starts hidden.
  EXPECT_EQ(g->currentRow(), 1);
  EXPECT_EQ(g->currentColumn(), 2);
  EXPECT_FALSE(w_->cbAlgorithm->isVisible());

  Choose(3, kA2);
  EXPECT_TRUE(w_->cbAlgorithm->isVisible());
  const QRect cell = g->visualRect(g->model()->index(3, 1));
  // The combo lies exactly over the cell, whose position is mapped from the grid viewport's
  // coordinates into the window's.
  EXPECT_EQ(w_->cbAlgorithm->geometry(), QRect(g->viewport()->mapTo(w_.get(), cell.topLeft()), cell.size()));
  EXPECT_EQ(Cell(3, 1), kA2);
  EXPECT_EQ(g->item(3, 1)->toolTip(), "Algorithm 2");
  // A screenshot is saved only when ORVANE_GRAB_DIR is set; otherwise this block does nothing.
  if (const char* grabDir = std::getenv("ORVANE_GRAB_DIR")) {
    Type(3, 2, "4660");
    Type(3, 3, "22136");
    Type(3, 4, "256");
    w_->grab().save(QDir(grabDir).filePath("keysetting.png"));
  }

  Select(5, 1);  // the combo moves and shows the new cell's text
  EXPECT_EQ(w_->cbAlgorithm->currentText(), "None");
  EXPECT_EQ(w_->cbAlgorithm->y(),
            g->viewport()->mapTo(w_.get(), g->visualRect(g->model()->index(5, 1)).topLeft()).y());
  // Leaving the algorithm column hides the combo and keeps the algorithm chosen for row 3.
  Select(5, 2);
  EXPECT_FALSE(w_->cbAlgorithm->isVisible());
  EXPECT_EQ(Cell(3, 1), kA2);
}

TEST_F(KeySettingWindow, ComputeBothWaysAndClear) {
  // Algorithm 1 with both keys 0 is the plain 13-bit bit reversal, so real 1 maps to 0x1000 = 4096
  // and 4096 maps back to 1.
  Choose(1, kA1);
  Type(1, 2, "0");
  Type(1, 3, "0");
  Type(1, 4, "1");
  Type(1, 5, "4096");
  Type(1, 9, "keep");  // real PCR empty
  Choose(2, kA2);
  // Stored as 70000 - 65536 = 4464, which is the key1 the expected values below use.
  Type(2, 2, "70000");
  Type(2, 3, "22136");
  Type(2, 6, "pid");  // counts as 0
  Type(3, 2, "5");    // algorithm None: left out
  Type(3, 3, "6");
  Type(3, 4, "100");

  w_->Button1->click();
  // Real video 1 becomes virtual 4096 and real audio 4096 becomes virtual 1. The real PCR cell is
  // empty, so "keep" stays in the virtual PCR cell.
  EXPECT_EQ(Cell(1, 7), "4096");
  EXPECT_EQ(Cell(1, 8), "1");
  EXPECT_EQ(Cell(1, 9), "keep");
  EXPECT_EQ(Cell(2, 9), QString::number(ks::Algorithm2RealToVirtual(4464, 22136, 0)));
  EXPECT_EQ(Cell(3, 7), "");
  const ks::KeyTable& t = w_->Table();
  // Entries are rebuilt from the grid; row 3 has no algorithm, so its entry stays zero even though
  // its keys are typed.
  EXPECT_EQ(t.entries[0], (ks::KeyTableEntry{1, 0, 0, 0}));
  EXPECT_EQ(t.entries[1], (ks::KeyTableEntry{2, 4464, 22136, 0}));
  EXPECT_EQ(t.entries[2], ks::KeyTableEntry{});

  // The real cells are emptied so that Button6 has to fill them from the virtual ones.
  Type(1, 4, "");
  Type(1, 5, "");
  Type(2, 6, "");
  w_->Button6->click();
  EXPECT_EQ(Cell(1, 4), "1");
  EXPECT_EQ(Cell(1, 5), "4096");
  EXPECT_EQ(Cell(1, 6), "0");  // from "keep", not a number
  // The virtual PCR of row 2 came from PID 0 and maps back to 0.
  EXPECT_EQ(Cell(2, 6), "0");

  // Clearing empties only the PID columns: the algorithm and the keys stay, and no message is
  // shown.
  w_->Button5->click();
  for (int row = 1; row <= 8; ++row)
    for (int col = 4; col <= 9; ++col) EXPECT_EQ(Cell(row, col), "") << row << "," << col;
  EXPECT_EQ(Cell(2, 1), kA2);
  EXPECT_EQ(Cell(2, 2), "70000");
  EXPECT_TRUE(prompts_.log.empty());
}

TEST_F(KeySettingWindow, SaveWritesTheBlockAndLoadShowsItBack) {
  // The bytes as saved by the defaults, kept so that every byte outside the block can be compared
  // after the save.
  const std::vector<std::uint8_t> before = DatabaseFile("db.tpd");
  Choose(1, kA1);
  Type(1, 2, "4660");
  Type(1, 3, "22136");
  Type(1, 4, "256");
  Choose(8, kA2);
  // Stored as 65535 (FF FF); the 65537 below is stored as 1.
  Type(8, 2, "-1");
  Type(8, 3, "65537");
  Type(4, 2, "9");  // None
  Type(4, 3, "9");

  // Queues the file that the next dialog returns.
  prompts_.files.push_back(QString::fromStdString(Path("db.tpd")));
  w_->Button2->click();
  // The dialog takes only a file that exists and asks nothing about replacing it; the save is confirmed.
  ASSERT_EQ(prompts_.log.size(), 2u);
  EXPECT_EQ(prompts_.log[0].type, orvane::ui::RecordingPrompts::Entry::Type::SaveDialog);
  EXPECT_TRUE(prompts_.log[0].request.existingFile);
  EXPECT_EQ(prompts_.Messages(),
            QStringList{QString::fromStdString("The key values were saved in " + Path("db.tpd") + ".")});
  EXPECT_EQ(prompts_.log[1].kind, orvane::ui::MessageKind::Information);
  // Saving computes the virtual PIDs first, as Button1 does, which fills this cell.
  EXPECT_EQ(Cell(1, 7), QString::number(ks::Algorithm1RealToVirtual(4660, 22136, 256)));  // computed on save

  const std::vector<std::uint8_t> after = Bytes(Path("db.tpd"));
  ASSERT_EQ(after.size(), 65536u);
  std::vector<std::uint8_t> want = before;
  std::vector<std::uint8_t> block(68, 0);  // services 2 to 7 stay all zero
  // The marker, then service 1: algorithm 1, and 4660 = 0x1234 and 22136 = 0x5678, little-endian.
  const std::vector<std::uint8_t> head = {0xBA, 0xB0, 0xBA, 0xB0, 1, 0, 0x34, 0x12, 0x78, 0x56, 0, 0};
  const std::vector<std::uint8_t> service8 = {2, 0, 0xFF, 0xFF, 1, 0, 0, 0};
  std::copy(head.begin(), head.end(), block.begin());
  // Service 8 sits at 4 + 7 * 8 = 60: algorithm 2, key1 65535 and key2 1.
  std::copy(service8.begin(), service8.end(), block.begin() + 60);
  std::copy(block.begin(), block.end(), want.begin() + 0x6F00);
  EXPECT_EQ(after, want);

  // Change the grid, then load: the file's table comes back, the PID columns empty.
  Choose(1, "None");
  Type(1, 2, "1");
  Type(5, 2, "77");
  prompts_.log.clear();
  prompts_.files.push_back(QString::fromStdString(Path("db.tpd")));
  w_->Button4->click();
  EXPECT_TRUE(prompts_.Messages().isEmpty());
  EXPECT_EQ(prompts_.log[0].request.fileName, QString::fromStdString(Path("db.tpd")));  // the file just saved
  EXPECT_EQ(Cell(1, 1), kA1);
  EXPECT_EQ(Cell(1, 2), "4660");
  EXPECT_EQ(Cell(1, 3), "22136");
  EXPECT_EQ(Cell(1, 4), "");
  EXPECT_EQ(Cell(1, 7), "");
  EXPECT_EQ(Cell(4, 1), "None");
  // Service 4 has algorithm 0, so its keys are not shown, although 9 and 9 were typed before the
  // save.
  EXPECT_EQ(Cell(4, 2), "");
  EXPECT_EQ(Cell(5, 2), "");
  EXPECT_EQ(Cell(8, 1), kA2);
  EXPECT_EQ(Cell(8, 2), "65535");
  EXPECT_EQ(Cell(8, 3), "1");
  EXPECT_EQ(w_->OpenDialog1.fileName, QString::fromStdString(Path("db.tpd")));

  // Cancelled dialogs do nothing.
  const ks::KeyTable table = w_->Table();
  // No file is queued, so both dialogs come back cancelled; neither the table nor the file may
  // change.
  w_->Button2->click();
  w_->Button4->click();
  EXPECT_EQ(w_->Table(), table);
  EXPECT_EQ(Bytes(Path("db.tpd")), want);
}

TEST_F(KeySettingWindow, FailedSaveAndLoadSayWhyAndChangeNothing) {
  Put(Path("short.tpd"), Pattern(1000));
  Choose(2, kA1);
  Type(2, 2, "1");
  Type(2, 3, "2");
  Type(2, 4, "3");

  Put(Path("noise.tpd"), Pattern(65536));
  ASSERT_TRUE(orvane::test::SaveDatabaseReachingKeyBlock(Path("large.tpd")));
  // Kept so that a refused save can be shown to leave the file unchanged.
  const std::vector<std::uint8_t> large = Bytes(Path("large.tpd"));
  struct Case {
    bool save;
    const char* file;
    const char* reason;
  } cases[] = {
      {true, "short.tpd", "not a database image file"},
      {true, "noise.tpd", "it is not a database image file"},
      {true, "large.tpd", "reach into the key table block"},
      // A new name: a key table is patched into a database file, it makes none.
      {true, "missing.tpd", "no such file; a key table is kept inside an existing database image file"},
      {false, "short.tpd", "not a database image file"},
      {false, "noise.tpd", "it is not a database image file"},
      {false, "large.tpd", "reach into the key table block"},
      {false, "missing.tpd", "no such file"}};
  for (const Case& c : cases) {
    prompts_.log.clear();
    // A cell is typed before each click, so a load that touched the grid would show. A save
    // recomputes the PIDs into the grid, which is why the grid is checked only after loads.
    Type(2, 7, "typed");
    const ks::KeyTable table = w_->Table();
    prompts_.files.push_back(QString::fromStdString(Path(c.file)));
    (c.save ? w_->Button2 : w_->Button4)->click();
    const QStringList m = prompts_.Messages();
    ASSERT_EQ(m.size(), 1) << c.file;
    EXPECT_EQ(prompts_.log.back().kind, orvane::ui::MessageKind::Error);
    EXPECT_TRUE(m[0].contains(QString::fromStdString(Path(c.file)))) << m[0].toStdString();
    EXPECT_TRUE(m[0].contains(c.reason)) << m[0].toStdString();
    // After every case all three files keep their bytes and missing.tpd is never created.
    EXPECT_EQ(Bytes(Path("short.tpd")), Pattern(1000));
    EXPECT_EQ(Bytes(Path("noise.tpd")), Pattern(65536));
    EXPECT_EQ(Bytes(Path("large.tpd")), large);
    EXPECT_FALSE(fs::exists(Path("missing.tpd")));
    if (!c.save) {
      EXPECT_EQ(w_->Table(), table);
      EXPECT_EQ(Cell(2, 7), "typed");  // grid as it was
      EXPECT_EQ(Cell(2, 1), kA1);
    }
  }
}

TEST_F(KeySettingWindow, GridAndTableLastBetweenOpenings) {
  Choose(1, kA2);
  Type(1, 2, "10");
  Type(1, 3, "20");
  Type(1, 4, "30");
  w_->Button1->click();
  const QString virt = Cell(1, 7);
  // The combo is visible when the window closes; the next opening must still start with it hidden.
  Select(1, 1);
  w_->Button3->click();
  QApplication::processEvents();
  EXPECT_FALSE(w_->isVisible());

  Open();
  EXPECT_EQ(Cell(1, 2), "10");
  EXPECT_EQ(Cell(1, 4), "30");
  EXPECT_EQ(Cell(1, 7), virt);
  EXPECT_EQ(Cell(1, 1), "None");  // each opening starts the algorithms at None
  // The table in memory keeps algorithm 2 even though the cell now shows None.
  EXPECT_EQ(w_->Table().entries[0], (ks::KeyTableEntry{2, 10, 20, 0}));
  EXPECT_EQ(w_->sgKeysetting->currentColumn(), 2);
  EXPECT_FALSE(w_->cbAlgorithm->isVisible());
}

// The dialogs propose a file the table can go into: the one last loaded or saved here, before that
// "sattpdat.tpd" where the working folder has one, else nothing.
TEST_F(KeySettingWindow, TheDialogsProposeAFileThatExists) {
  const QString previous = QDir::currentPath();
  // The relative name sattpdat.tpd is looked for in the working folder. It is moved into the test
  // folder here and restored at the end.
  QDir::setCurrent(QString::fromStdString(dir_.string()));
  auto proposed = [&](QPushButton* button) {
    prompts_.log.clear();
    button->click();  // cancelled
    // With no answer queued the dialog is cancelled; the request's fileName is what the window
    // proposed.
    return prompts_.log.at(0).request.fileName;
  };
  // Neither sattpdat.tpd nor an earlier file exists yet, so nothing is proposed.
  EXPECT_EQ(proposed(w_->Button2), "");
  EXPECT_EQ(proposed(w_->Button4), "");
  DatabaseFile("sattpdat.tpd");
  EXPECT_EQ(proposed(w_->Button2), "sattpdat.tpd");
  EXPECT_EQ(proposed(w_->Button4), "sattpdat.tpd");
  DatabaseFile("other.tpd");
  prompts_.files.push_back(QString::fromStdString(Path("other.tpd")));
  w_->Button4->click();
  // After a load, the save dialog proposes the full path of the loaded file in place of
  // sattpdat.tpd.
  EXPECT_EQ(proposed(w_->Button2), QString::fromStdString(Path("other.tpd")));
  QDir::setCurrent(previous);
}
