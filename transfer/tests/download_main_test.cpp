/*
 * Drives the Download window, TfrmIrdDownload, against the ird-sim process started by StartSim.
 * RecordingPrompts answers and records the window's dialogs and messages. Each helper queues the
 * answer a dialog will take and then clicks the button, so the window's code runs as it would
 * under a user. The tests then read back the messages shown, the lines the simulator logged, the
 * data file written and the window's buffers. The cases cover the initial state, choosing and
 * refusing channel database files, 128 KB and 256 KB downloads with and without merges, and
 * failure, cancel, hangup and unwritable-file paths.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>
#include <algorithm>

#include "channeldb/tests/database_file_fixtures.h"
#include "common/file_io.h"
#include "pictures/tests/picture_test_support.h"
#include "transfer/DownloadMain.h"
#include "transfer/tests/qt_tsan_suppressions.h"
#include "transfer/tests/window_test_env.h"
#include "ui/app_context.h"

using namespace orvane::transfer;
using orvane::pictures::PictureKind;
using orvane::ui::RecordingPrompts;

namespace {

using picture_test::FakeEncoder;

// The data area ird-sim serves by default.
std::uint8_t SimByte(std::size_t i) {
  // Byte i is the low eight bits of (i * 7) XOR (i >> 9); for i = 1000 that is 7000 XOR 1 =
  // 0x1B59, so 0x59.
  return static_cast<std::uint8_t>((i * 7) ^ (i >> 9));
}

// This is 136500 bytes; in a 128 KB download every byte from here on keeps what the image already
// held.
constexpr std::size_t kUpdaReach = 39 * 3500;  // packets 0 to 38 of a 128 KB download

class DownloadMainTest : public window_test::TransferWindowTest {
 protected:
  void SetUp() override {
    TransferWindowTest::SetUp();
    auto e = std::make_unique<FakeEncoder>();
    // Bytes i * 7 + the number of the call: each Set gives another stream.
    e->seed = 0;
    e->step = 7;
    e->newSeedEachCall = true;
    encoder = e.get();
    // The window takes ownership of the encoder; `encoder` keeps a raw pointer so tests can change
    // its settings later.
    window = std::make_unique<TfrmIrdDownload>(app, std::move(e));
    // A 64 by 48 three-channel JPEG whose first channel is x, second y and third 128; every
    // picture load uses it.
    picture_test::WriteFile(dir.filePath("photo.jpg").toStdString(),
                            picture_test::MakeJpeg(64, 48, 3, [](int x, int y, int c) {
                              return static_cast<std::uint8_t>(c == 0 ? x : c == 1 ? y : 128);
                            }));
    window->show();
    // Lets the events queued by show() run before a test begins.
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    window.reset();
    TransferWindowTest::TearDown();
  }
  void ChooseSaveFile(const QString& path) {
    // The queued path answers the next file dialog; with none queued the dialog comes back
    // cancelled, which the cancel case relies on.
    prompts.files.push_back(path);
    window->btnSelctFile->click();
  }
  void ChooseSatTp(const QString& path) {
    prompts.files.push_back(path);
    window->btnSatTp->click();
  }
  void Load(QPushButton* button) {
    prompts.files.push_back(dir.filePath("photo.jpg"));
    // The queued true answers a yes/no prompt the load may raise.
    prompts.answers.push_back(true);
    button->click();
  }
  void Drop(QWidget* on, const QString& path) {
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    // As a drag from the desktop arrives: it enters, is accepted, and is dropped.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(on, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(on, &drop);
  }
  // Reads a file from the fixture's folder; the default is the name most tests save to.
  std::vector<std::uint8_t> Saved(const char* name = "area.dat") {
    return orvane::files::ReadFileWhole(dir.filePath(name).toStdString());
  }

  FakeEncoder* encoder = nullptr;
  std::unique_ptr<TfrmIrdDownload> window;
};

TEST_F(DownloadMainTest, ComponentsAsCreated) {
  EXPECT_EQ(window->windowTitle(), "Download");
  EXPECT_EQ(window->size(), QSize(792, 593));   // with the status line
  EXPECT_GE(window->cbSerialPort->count(), 6);  // COM1..COM6, then the adapters found
  EXPECT_TRUE(window->cbSerialPort->currentText().startsWith("COM1 (/"))
      << window->cbSerialPort->currentText().toStdString();
  ASSERT_EQ(window->cbProgram->count(), 2);
  EXPECT_EQ(window->cbProgram->itemText(0), "Data Area(128KB)");
  EXPECT_EQ(window->cbProgram->itemText(1), "Data Area(256KB)");
  EXPECT_EQ(window->cbProgram->currentIndex(), 0);
  EXPECT_EQ(window->BitBtn2->text(), "Start");
  EXPECT_EQ(window->btnSatTp->text(), "Sat/Tp Data");
  EXPECT_EQ(window->btnSelctFile->text(), "Save data file");
  EXPECT_EQ(window->gaugePercent->value(), 0);
  EXPECT_TRUE(window->Memo1->toPlainText().isEmpty());
  // The port starts at 115200 baud.
  EXPECT_EQ(window->commSerial.BaudRates(), orvane::serial::_115200);
  for (auto* f : {window->edSatTp, window->edFileName}) {
    EXPECT_TRUE(f->font().bold());
    EXPECT_GT(f->font().pointSizeF(), window->font().pointSizeF());
    EXPECT_TRUE(f->text().isEmpty());
  }
  for (auto* f : {window->edOpeningPIC, window->edMainMenuPic, window->edRadioPic})
    EXPECT_EQ(f->text(), "3000000");
  for (auto* b :
       {window->sbBrightnessOpeningPic, window->sbBrightnessMainMenuPic, window->sbBrightnessRadioPic})
    EXPECT_EQ(b->value(), 40);
  // Every picture slot starts filled with 0xFF and unflagged, as does the 65536-byte channel
  // database buffer; the data area image starts as 262144 zero bytes.
  for (PictureKind k : orvane::pictures::kAllKinds) {
    const auto slot = window->Pictures().Slot(k);
    EXPECT_TRUE(std::all_of(slot.begin(), slot.end(), [](std::uint8_t b) { return b == 0xFF; }));
    EXPECT_FALSE(window->Pictures().SetFlag(k));
  }
  EXPECT_EQ(window->SatTpBuffer(), std::vector<std::uint8_t>(65536, 0xFF));
  EXPECT_FALSE(window->SatTpFlag());
  EXPECT_FALSE(window->FileNameChosen());
  EXPECT_EQ(window->DataAreaImage(), std::vector<std::uint8_t>(262144, 0));
  for (const char* name : picture_test::kPanelComponentNames)
    EXPECT_NE(window->findChild<QWidget*>(name), nullptr) << name;
  for (const char* name : {"cbSerialPort", "cbProgram", "BitBtn2", "gaugePercent", "Memo1", "edSatTp",
                           "btnSatTp", "edFileName", "btnSelctFile"})
    EXPECT_NE(window->findChild<QWidget*>(name), nullptr) << name;
  // Everything lies inside the client area.
  for (QWidget* w : window->findChildren<QWidget*>()) {
    // Only visible direct children are checked, because their geometry is in the window's own
    // coordinates.
    if (w->isVisibleTo(window.get()) && w->parentWidget() == window.get()) {
      EXPECT_TRUE(window->rect().contains(w->geometry())) << w->objectName().toStdString();
    }
  }
  // Each path field says what it is for, inside its left edge, before any text.
  const std::pair<QLineEdit*, const char*> labelled[] = {{window->edSatTp, "Channel database:"},
                                                         {window->edFileName, "Save to:"}};
  for (const auto& [field, text] : labelled) {
    auto* label = field->findChild<QLabel*>();
    ASSERT_NE(label, nullptr) << text;
    EXPECT_EQ(label->text(), text);
    EXPECT_TRUE(field->rect().contains(label->geometry())) << text;
    // The left text margin reaches past the label's right edge, so typed text starts clear of it.
    EXPECT_GE(field->textMargins().left(), label->geometry().right()) << text;
  }
  // With a picture loaded and sample paths filled in, the window is saved as an image when
  // ORVANE_GRAB_DIR names a folder; otherwise this part only exercises the load.
  Load(window->btnLoadOpeningPic);
  window->edSatTp->setText("./sattpdat.tpd");
  window->edFileName->setText("./irddata.dat");
  if (const char* grabDir = std::getenv("ORVANE_GRAB_DIR"))
    window->grab().save(QDir(grabDir).filePath("download.png"));
}

TEST_F(DownloadMainTest, TheDialogsAndTheSatTpFile) {
  ChooseSaveFile(dir.filePath("area.dat"));
  ASSERT_EQ(prompts.log.size(), 1u);
  EXPECT_EQ(prompts.log[0].type, RecordingPrompts::Entry::Type::SaveDialog);
  // The save dialog offers .dat and .tpd, starts in the current folder and proposes ./irddata.dat.
  EXPECT_EQ(prompts.log[0].request.filter, "*.dat|*.dat|*.tpd|*.tpd");
  EXPECT_EQ(prompts.log[0].request.filterIndex, 1);
  EXPECT_EQ(prompts.log[0].request.initialDir, ".");
  EXPECT_EQ(prompts.log[0].request.fileName, "./irddata.dat");
  EXPECT_EQ(window->edFileName->text(), dir.filePath("area.dat"));
  // Choosing through the dialog sets FileNameChosen, which a drop does not, as the dropped-file
  // case shows.
  EXPECT_TRUE(window->FileNameChosen());

  // A good file, then refused ones: each refusal keeps the buffer and flag of the good one.
  ASSERT_EQ(orvane::test::SaveDefaultsWithNoise(dir.filePath("good.tpd").toStdString(), 0), KORVA_SAVE_OK);
  const std::vector<std::uint8_t> db = orvane::files::ReadFileWhole(dir.filePath("good.tpd").toStdString());
  std::vector<std::uint8_t> noise(65536);  // the right size, but no channel database
  for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<std::uint8_t>(i * 5);
  picture_test::WriteFile(dir.filePath("noise.tpd").toStdString(), noise);
  // Files one byte short and empty are refused with different messages, as the cases below show.
  picture_test::WriteFile(dir.filePath("short.tpd").toStdString(), std::vector<std::uint8_t>(65535, 1));
  picture_test::WriteFile(dir.filePath("empty.tpd").toStdString(), {});
  prompts.log.clear();
  // A sound file sets the flag and copies its bytes whole, with no message shown.
  ChooseSatTp(dir.filePath("good.tpd"));
  EXPECT_EQ(prompts.log[0].type, RecordingPrompts::Entry::Type::OpenDialog);
  EXPECT_EQ(prompts.log[0].request.filter, "*.tpd|*.tpd");
  EXPECT_EQ(prompts.log[0].request.initialDir, ".");
  EXPECT_EQ(prompts.log[0].request.fileName, "./sattpdat.tpd");
  EXPECT_TRUE(prompts.Messages().isEmpty());
  EXPECT_TRUE(window->SatTpFlag());
  EXPECT_EQ(window->SatTpBuffer(), db);

  struct Case {
    const char* file;
    const char* message;  // the start of it
  };
  // missing.tpd is never written, so its case covers the read failure.
  for (const Case& c : {Case{"short.tpd", "Invaild data file"}, Case{"empty.tpd", "File Error"},
                        Case{"noise.tpd", "Invaild data file"}, Case{"missing.tpd", "cannot read"}}) {
    prompts.log.clear();
    ChooseSatTp(dir.filePath(c.file));
    ASSERT_EQ(prompts.Messages().size(), 1) << c.file;
    EXPECT_TRUE(prompts.Messages()[0].startsWith(c.message)) << prompts.Messages()[0].toStdString();
    if (c.file == std::string("noise.tpd")) {
      EXPECT_TRUE(prompts.log.back().detail.contains("not a database image file"))
          << prompts.log.back().detail.toStdString();
    }
    // The field shows the refused path, while the flag and buffer keep the good file's data.
    EXPECT_EQ(window->edSatTp->text(), dir.filePath(c.file));
    EXPECT_TRUE(window->SatTpFlag());
    EXPECT_EQ(window->SatTpBuffer(), db);
  }

  // Cancelled dialogs change nothing.
  prompts.log.clear();
  // No path is queued, so both dialogs cancel.
  window->btnSelctFile->click();
  window->btnSatTp->click();
  EXPECT_EQ(window->edFileName->text(), dir.filePath("area.dat"));
  EXPECT_EQ(window->edSatTp->text(), dir.filePath("missing.tpd"));
  EXPECT_TRUE(prompts.Messages().isEmpty());
}

TEST_F(DownloadMainTest, ADroppedFileNamesTheFileButStartStillAsksForOne) {
  StartSim({});
  Drop(window->edFileName, dir.filePath("dropped.dat"));
  EXPECT_EQ(window->edFileName->text(), dir.filePath("dropped.dat"));
  Drop(window.get(), dir.filePath("second.dat"));  // on the window itself as well
  EXPECT_EQ(window->edFileName->text(), dir.filePath("second.dat"));
  // A drop only sets the text; Start still demands a name chosen through the dialog.
  EXPECT_FALSE(window->FileNameChosen());
  window->BitBtn2->click();
  EXPECT_EQ(prompts.Messages(), QStringList{"You must set file name"});
  // The refusal detail names the button to use.
  EXPECT_TRUE(prompts.log[0].detail.contains("\"Save data file\"")) << prompts.log[0].detail.toStdString();
  EXPECT_FALSE(window->commSerial.IsOpen());
  // Events are processed so that any bytes sent would reach the simulator before its log is
  // checked.
  QCoreApplication::processEvents();
  EXPECT_FALSE(sim->Has("rx C0FF"));
  // Once a name was chosen, a later drop replaces it and the download saves there.
  ChooseSaveFile(dir.filePath("area.dat"));
  // A drop on the log's viewport also replaces the chosen name; the download then writes there and
  // never creates area.dat.
  Drop(window->Memo1->viewport(), dir.filePath("dropped.dat"));
  prompts.log.clear();
  window->BitBtn2->click();
  EXPECT_EQ(prompts.Messages(), (QStringList{"Waiting BABO", "Success"}));
  EXPECT_EQ(Saved("dropped.dat").size(), 262144u);
  EXPECT_FALSE(QFile::exists(dir.filePath("area.dat")));
}

TEST_F(DownloadMainTest, A128KDownloadWithNothingSetSavesTheDataAreaAndZeros) {
  StartSim({});
  ChooseSaveFile(dir.filePath("area.dat"));
  window->BitBtn2->click();
  EXPECT_EQ(prompts.Messages(), (QStringList{"Waiting BABO", "Success"}));
  ASSERT_TRUE(sim->WaitFor("result sent"));
  EXPECT_TRUE(sim->Has("program UPDA"));
  // A 128 KB download runs program UPDA with 39 acknowledged packets, matching kUpdaReach.
  EXPECT_EQ(sim->Count(" ok\n"), 39);
  const auto got = Saved();
  ASSERT_EQ(got.size(), 262144u);
  for (std::size_t i = 0; i < kUpdaReach; ++i) ASSERT_EQ(got[i], SimByte(i)) << i;
  // Past the fetched reach, the saved file holds the image's initial zeros.
  EXPECT_TRUE(std::all_of(got.begin() + kUpdaReach, got.end(), [](std::uint8_t b) { return b == 0; }));
  EXPECT_EQ(window->DataAreaImage(), got);
  EXPECT_EQ(window->BitBtn2->text(), "Start");
  // After success, the button, start tag, port, log and session all return to their idle states.
  EXPECT_EQ(window->StartTag(), 0);
  EXPECT_FALSE(window->commSerial.IsOpen());
  EXPECT_TRUE(window->Memo1->toPlainText().isEmpty());
  EXPECT_FALSE(window->Session().ReceivingPackets());
}

TEST_F(DownloadMainTest, AllFourMergesAfterA256KDownloadAndTheImageCarriesOver) {
  StartSim({});
  Load(window->btnLoadMainMenuPic);
  Load(window->btnLoadOpeningPic);
  encoder->length = 23519;  // the longest a Radio slot takes
  Load(window->btnLoadRadioPic);
  ASSERT_EQ(orvane::test::SaveDefaultsWithNoise(dir.filePath("db.tpd").toStdString(), 0), KORVA_SAVE_OK);
  const std::vector<std::uint8_t> db = orvane::files::ReadFileWhole(dir.filePath("db.tpd").toStdString());
  ChooseSatTp(dir.filePath("db.tpd"));
  ChooseSaveFile(dir.filePath("area.dat"));
  // Each picture load reports "Success"; the two file dialogs add no message.
  ASSERT_EQ(prompts.Messages(), (QStringList{"Success", "Success", "Success"}));
  prompts.log.clear();
  // Index 1 selects the 256 KB program, UPD2, which takes 76 packets.
  window->cbProgram->setCurrentIndex(1);
  window->BitBtn2->click();
  EXPECT_EQ(prompts.Messages(), (QStringList{"Waiting BABO", "Success"}));
  ASSERT_TRUE(sim->WaitFor("result sent"));
  EXPECT_TRUE(sim->Has("program UPD2"));
  EXPECT_EQ(sim->Count(" ok\n"), 76);

  const auto got = Saved();
  ASSERT_EQ(got.size(), 262144u);
  const auto menu = window->Pictures().Slot(PictureKind::MainMenu);
  const auto opening = window->Pictures().Slot(PictureKind::Opening);
  const auto radio = window->Pictures().Slot(PictureKind::Radio);
  for (std::size_t i = 0; i < 0x20008; ++i) ASSERT_EQ(got[i], SimByte(i)) << i;
  EXPECT_TRUE(std::equal(menu.begin(), menu.end(), got.begin() + 0x20008));
  EXPECT_TRUE(std::equal(opening.begin(), opening.end(), got.begin() + 0x24808));
  // The radio slot's last eight bytes lie past 0x30000 and are replaced by the database image, as
  // the merge tests require.
  EXPECT_TRUE(std::equal(radio.begin(), radio.end() - 8, got.begin() + 0x2A408));
  EXPECT_FALSE(std::equal(radio.end() - 8, radio.end(), got.begin() + 0x30000));
  EXPECT_TRUE(std::equal(db.begin(), db.end(), got.begin() + 0x30000));

  // A 128 KB download afterwards: the packets' reach is fetched again, the rest is what the image held.
  prompts.log.clear();
  ChooseSaveFile(dir.filePath("second.dat"));
  window->cbProgram->setCurrentIndex(0);
  window->BitBtn2->click();
  EXPECT_EQ(prompts.Messages(), (QStringList{"Waiting BABO", "Success"}));
  EXPECT_EQ(Saved("second.dat"), got);
}

TEST_F(DownloadMainTest, FailuresWriteNothing) {
  struct Case {
    std::vector<std::string> sim;
    QStringList messages;
    std::string simSees;
  };
  // Each case gives the simulator options, the messages expected in order, and a log line showing
  // the simulator reached the step the case targets.
  const Case cases[] = {
      {{"--bad-image-checksum"}, {"Waiting BABO", "Check SUM ERROR", "Failure"}, "result sent"},
      {{"--state", "NOPE"}, {"Waiting BABO", "Invalid Protocolo"}, "tx NOPE"},
      {{"--ready", "WAIT"}, {"Waiting BABO", "Invalid Protocolo"}, "tx WAIT"},
  };
  // The file is chosen once, and every case must still leave area.dat unwritten.
  ChooseSaveFile(dir.filePath("area.dat"));
  for (const auto& c : cases) {
    StartSim(c.sim);
    prompts.log.clear();
    window->BitBtn2->click();
    EXPECT_EQ(prompts.Messages(), c.messages);
    EXPECT_TRUE(sim->WaitFor(c.simSees)) << sim->Output();
    EXPECT_FALSE(QFile::exists(dir.filePath("area.dat")));
    EXPECT_FALSE(window->commSerial.IsOpen());
    EXPECT_EQ(window->BitBtn2->text(), "Start");
  }
}

TEST_F(DownloadMainTest, CancelDuringTheWaitLeavesTheImageAsItWas) {
  StartSim({});
  ChooseSaveFile(dir.filePath("area.dat"));
  // A first successful download fills the image that the cancelled run must leave unchanged.
  window->BitBtn2->click();
  const auto before = window->DataAreaImage();
  ASSERT_EQ(before[1000], SimByte(1000));

  // The simulator stops answering from its ready step, so the window waits until it is cancelled.
  StartSim({"--silent-from", "ready"});
  prompts.log.clear();
  bool wasRunning = false;
  // The click below returns only when the transfer ends, so this timer fires inside it. It records
  // that a run is in progress and then presses Cancel.
  QTimer::singleShot(400, window.get(), [&] {
    wasRunning =
        window->StartTag() == 1 && window->BitBtn2->text() == "Cancel" && window->commSerial.IsOpen();
    window->BitBtn2->click();
  });
  // Removing the first run's file lets the test show that the cancelled run writes none.
  QFile::remove(dir.filePath("area.dat"));
  window->BitBtn2->click();
  EXPECT_TRUE(wasRunning);
  EXPECT_EQ(prompts.Messages(), QStringList{"Waiting BABO"});
  EXPECT_FALSE(window->commSerial.IsOpen());
  EXPECT_EQ(window->BitBtn2->text(), "Start");
  EXPECT_TRUE(window->Memo1->toPlainText().isEmpty());
  EXPECT_EQ(window->DataAreaImage(), before);
  EXPECT_FALSE(QFile::exists(dir.filePath("area.dat")));
}

// A packet number that is no number: the error message, the port left open with "Cancel"; the next press
// really cancels and closes, and the window downloads again afterwards.
TEST_F(DownloadMainTest, AnErrorInsideTheTransferLeavesCancelThatCloses) {
  StartSim({"--renumber", "3:AB12"});
  ChooseSaveFile(dir.filePath("area.dat"));
  window->BitBtn2->click();
  EXPECT_EQ(prompts.Messages(), (QStringList{"Waiting BABO", "ERROR : Serial Port"}));
  // The window stays in its running state with the port open; only the next press ends it.
  EXPECT_EQ(window->StartTag(), 1);
  EXPECT_EQ(window->BitBtn2->text(), "Cancel");
  EXPECT_TRUE(window->commSerial.IsOpen());
  EXPECT_FALSE(window->Session().ReceivingPackets());
  // The log as it stands: readable, the received data described rather than shown byte for byte.
  const QString log = window->Memo1->toPlainText();
  EXPECT_FALSE(log.isEmpty());
  // Every log character is a newline or printable ASCII, and the STPG exchange appears in the log.
  EXPECT_TRUE(std::all_of(log.begin(), log.end(), [](QChar c) {
    return c == '\n' || (c >= ' ' && c <= '~');
  })) << log.toStdString();
  EXPECT_TRUE(log.contains("STPG")) << log.toStdString();
  EXPECT_FALSE(QFile::exists(dir.filePath("area.dat")));

  prompts.log.clear();
  // This press cancels without a message, closing the port and clearing the log.
  window->BitBtn2->click();
  EXPECT_TRUE(prompts.Messages().isEmpty());
  EXPECT_EQ(window->StartTag(), 0);
  EXPECT_EQ(window->BitBtn2->text(), "Start");
  EXPECT_FALSE(window->commSerial.IsOpen());
  EXPECT_TRUE(window->Memo1->toPlainText().isEmpty());

  StartSim({});
  // A fresh simulator run then downloads normally, showing that nothing is left stuck from the
  // error.
  window->BitBtn2->click();
  EXPECT_EQ(prompts.Messages(), (QStringList{"Waiting BABO", "Success"}));
  EXPECT_EQ(Saved().size(), 262144u);
}

TEST_F(DownloadMainTest, HangupEndsTheTransferOnly) {
  StartSim({"--hangup-at", "packet:4"});
  ChooseSaveFile(dir.filePath("area.dat"));
  window->BitBtn2->click();
  // The hangup is reported and ends the transfer, but the window stays open.
  EXPECT_EQ(prompts.Messages(), (QStringList{"Waiting BABO", "hangup"}));
  EXPECT_FALSE(window->commSerial.IsOpen());
  EXPECT_EQ(window->BitBtn2->text(), "Start");
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(QFile::exists(dir.filePath("area.dat")));
}

// A data file that cannot be written is reported with the system's reason: before the port opens when that
// is already so, and instead of "Success" when it becomes so during the download.
TEST_F(DownloadMainTest, AnUnwritableDataFileIsAnErrorNotSuccess) {
  StartSim({});
  // The folder does not exist, so the check before the port opens fails and shows the system's
  // reason as an error.
  ChooseSaveFile(dir.filePath("no/such/folder/area.dat"));
  prompts.log.clear();
  window->BitBtn2->click();
  ASSERT_EQ(prompts.Messages().size(), 1);
  EXPECT_TRUE(prompts.Messages()[0].contains("No such file or directory"))
      << prompts.Messages()[0].toStdString();
  EXPECT_EQ(prompts.log[0].kind, orvane::ui::MessageKind::Error);
  EXPECT_FALSE(window->commSerial.IsOpen());
  QCoreApplication::processEvents();
  // The simulator saw no traffic, so the port never opened.
  EXPECT_FALSE(sim->Has("rx C0FF"));

  ASSERT_TRUE(QDir(dir.path()).mkdir("gone"));
  ChooseSaveFile(dir.filePath("gone/area.dat"));
  prompts.log.clear();
  // A zero timer runs once the click's event loop starts, removing the folder during the download,
  // so the final write fails and its error replaces "Success".
  QTimer::singleShot(0, window.get(), [&] { QDir(dir.filePath("gone")).removeRecursively(); });
  window->BitBtn2->click();
  ASSERT_EQ(prompts.Messages().size(), 2);
  EXPECT_EQ(prompts.Messages()[0], "Waiting BABO");
  EXPECT_TRUE(prompts.Messages()[1].contains("No such file or directory"))
      << prompts.Messages()[1].toStdString();
  // Nothing is written, and the window returns to idle with the port closed.
  EXPECT_FALSE(QFile::exists(dir.filePath("gone/area.dat")));
  EXPECT_FALSE(window->commSerial.IsOpen());
  EXPECT_EQ(window->BitBtn2->text(), "Start");
}

}  // namespace
