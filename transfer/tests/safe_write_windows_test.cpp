// The two upload windows' safe writes over an ird-sim that keeps what it accepts: the remembered check boxes,
// backup first, verify after, a failed backup that sends nothing, and a restore chosen in the backups list.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>

#include "common/bytes.h"
#include "common/file_io.h"
#include "pictures/UploadMain.h"
#include "pictures/tests/picture_test_support.h"
#include "transfer/Backups.h"
#include "transfer/simpleupload.h"
#include "transfer/tests/window_test_env.h"
#include "ui/app_context.h"

using namespace orvane::transfer;
using orvane::ui::MessageKind;
using orvane::ui::RecordingPrompts;
using Bytes = std::vector<std::uint8_t>;

namespace {

// What a database image file begins and ends (at 0x6FFC) with.
constexpr std::uint32_t kDatabaseMarker = 0xBAB0BAB0;

// A data area of the pattern `seed`, with a channel database (both markers) when `database`.
Bytes Area(unsigned seed, bool database) {
  Bytes a(kDataAreaImageSize);
  for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<std::uint8_t>(i * seed + seed);
  if (database) {
    orvane::bytes::PutU32LE(a, 0x30000, kDatabaseMarker);
    orvane::bytes::PutU32LE(a, 0x36FFC, kDatabaseMarker);
  }
  return a;
}

Bytes Slice(const Bytes& b, std::size_t from, std::size_t n) {
  return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from),
               b.begin() + static_cast<std::ptrdiff_t>(from + n));
}

class SafeWriteWindowsTest : public window_test::TransferWindowTest {
 protected:
  void TearDown() override {
    channels.reset();
    pictures.reset();
    TransferWindowTest::TearDown();
  }
  // The receiver's data area is `area`, kept in receiver.dat by a simulator that stores what it accepts.
  void StartSim(const Bytes& area, std::vector<std::string> extra = {}) {
    orvane::files::WriteFileWhole(Receiver(), area);
    std::vector<std::string> args{"--store", "--data", Receiver()};
    args.insert(args.end(), extra.begin(), extra.end());
    TransferWindowTest::StartSim(args);
  }
  std::string Receiver() const { return dir.filePath("receiver.dat").toStdString(); }
  // Waits until the simulator has written its data area after `n` stored uploads.
  bool SimSaved(int n) {
    for (int i = 0; i < 2000 && sim->Count("saved data") < n; ++i) ::usleep(10000);
    return sim->Count("saved data") == n;
  }
  // The software update window in channel data mode, with `db` as the editor's latest save.
  void ShowChannels(const Bytes& db) {
    orvane::files::WriteFileWhole("LastestTP.Dat", db);
    if (!channels) channels = std::make_unique<TfrmSimpleupload>(app);
    channels->SetUpdateMode(1);
    channels->hide();
    channels->show();
    QCoreApplication::processEvents();
  }
  // The picture upload window with the Opening indicator on (an all-zero picture image).
  void ShowPictures() {
    if (!pictures)
      pictures = std::make_unique<orvane::pictures::TfrmIRDUploader>(
          app, std::make_unique<picture_test::FakeEncoder>());
    pictures->hide();
    pictures->show();
    pictures->rbOpening->setChecked(true);
    QCoreApplication::processEvents();
  }
  QStringList Details() const {
    QStringList out;
    for (const auto& e : prompts.log)
      if (e.type == RecordingPrompts::Entry::Type::Message) out << e.detail;
    return out;
  }
  QStringList Backups() const { return QDir(window_test::BackupFolder()).entryList(QDir::Files, QDir::Name); }
  void Grab(QWidget* w, const char* name) {
    if (const char* grabDir = std::getenv("ORVANE_GRAB_DIR")) w->grab().save(QDir(grabDir).filePath(name));
  }

  std::unique_ptr<TfrmSimpleupload> channels;
  std::unique_ptr<orvane::pictures::TfrmIRDUploader> pictures;
};

// Off at first start, remembered between runs and shared by the two windows; a software image cannot be
// verified. The new row lies under the status line, below every component the windows had.
TEST_F(SafeWriteWindowsTest, TheOptionsAreOffAtFirstAndRemembered) {
  ShowChannels(Slice(Area(5, true), 0x30000, 65536));
  ShowPictures();
  for (QWidget* w : {static_cast<QWidget*>(channels.get()), static_cast<QWidget*>(pictures.get())}) {
    auto* backup = w->findChild<QCheckBox*>("chkBackupFirst");
    auto* verify = w->findChild<QCheckBox*>("chkVerifyAfter");
    auto* list = w->findChild<QPushButton*>("btnBackups");
    ASSERT_TRUE(backup && verify && list);
    EXPECT_EQ(backup->text(), "Back up the receiver first");
    EXPECT_EQ(verify->text(), "Verify after sending");
    EXPECT_EQ(list->text(), "Backups...");
    EXPECT_FALSE(backup->isChecked());
    EXPECT_FALSE(verify->isChecked());
    const auto* status = w->findChild<QLabel*>("lblStatus");
    for (QWidget* added :
         {static_cast<QWidget*>(backup), static_cast<QWidget*>(verify), static_cast<QWidget*>(list)})
      EXPECT_GE(added->y(), status->geometry().bottom() - 2) << added->objectName().toStdString();
    EXPECT_LE(list->geometry().bottom(), w->height());
  }
  EXPECT_EQ(channels->size(), QSize(826, 109));
  EXPECT_EQ(pictures->size(), QSize(792, 431));

  channels->chkBackupFirst->click();
  ShowPictures();
  EXPECT_TRUE(pictures->chkBackupFirst->isChecked());
  EXPECT_FALSE(pictures->chkVerifyAfter->isChecked());
  pictures->chkVerifyAfter->click();
  ShowChannels(Slice(Area(5, true), 0x30000, 65536));
  EXPECT_TRUE(channels->chkVerifyAfter->isChecked());
  EXPECT_TRUE(channels->chkVerifyAfter->isEnabled());
  channels->SetUpdateMode(0);
  channels->hide();
  channels->show();
  EXPECT_FALSE(channels->chkVerifyAfter->isEnabled());
  EXPECT_TRUE(channels->chkVerifyAfter->isChecked());  // kept for channel data
  Grab(channels.get(), "simpleupload_safewrites.png");
  Grab(pictures.get(), "picture_upload_safewrites.png");
}

// Channel data with both options: the backup (its own "Waiting BABO"), the upload, the read-back, each named
// on the status line; the backup holds the data area as it was, the receiver the new channel data.
TEST_F(SafeWriteWindowsTest, BackupFirstThenSendThenVerify) {
  const Bytes before = Area(3, true);
  StartSim(before);
  const Bytes db = Slice(Area(5, true), 0x30000, 65536);
  ShowChannels(db);
  channels->chkBackupFirst->click();
  channels->chkVerifyAfter->click();
  QStringList phases;
  bool grabbed = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    const QString text = channels->lblStatus->text();
    const QString phase = text.section(':', 0, 0);
    if (!text.isEmpty() && (phases.isEmpty() || phases.back() != phase)) phases << phase;
    if (!grabbed && text.startsWith("Backing up the receiver: ") && text.endsWith("left")) {
      grabbed = true;
      Grab(channels.get(), "simpleupload_backing_up.png");
    }
  });
  watch.start(5);
  channels->btnStart->click();
  watch.stop();
  EXPECT_EQ(prompts.Messages(),
            (QStringList{"Waiting BABO", "Success", "Waiting B00B", "Success", "Waiting BABO", "Success",
                         "verify: the receiver holds exactly what was sent"}));
  for (const auto& e : prompts.log) EXPECT_EQ(e.kind, MessageKind::Information) << e.text.toStdString();
  const auto backups = Backups();
  ASSERT_EQ(backups.size(), 1);
  const QString backup = QDir(window_test::BackupFolder()).filePath(backups[0]);
  EXPECT_EQ(Details()[1], "Backup saved as " + backup);
  EXPECT_EQ(orvane::files::ReadFileWhole(backup.toStdString()), before);
  ASSERT_TRUE(SimSaved(1));
  const Bytes now = orvane::files::ReadFileWhole(Receiver());
  EXPECT_EQ(Slice(now, 0x30000, 65536), db);
  EXPECT_EQ(Slice(now, 0, 0x30000), Slice(before, 0, 0x30000));
  EXPECT_EQ(phases, (QStringList{"Backing up the receiver", "Sending", "Reading back to verify"}));
  EXPECT_TRUE(channels->lblStatus->text().isEmpty());
  EXPECT_EQ(channels->gaugePercent->value(), 0);
  EXPECT_FALSE(channels->commSerial.IsOpen());
}

// A byte the receiver keeps wrongly: the verify message says where, as an error.
TEST_F(SafeWriteWindowsTest, AReadBackFindsTheCorruptedByte) {
  StartSim(Area(3, true), {"--corrupt-store", "0x2100F"});
  ShowPictures();
  pictures->chkVerifyAfter->click();
  pictures->BitBtn2->click();
  ASSERT_EQ(prompts.Messages(),
            (QStringList{"Waiting B00B", "Success", "Waiting BABO", "Success",
                         "verify: 1 bytes differ, the first at data area offset 0x2100F"}));
  EXPECT_EQ(prompts.log.back().kind, MessageKind::Error);
  EXPECT_TRUE(Backups().isEmpty());
  EXPECT_EQ(pictures->BitBtn2->text(), "Start picture upload");
}

// When the backup fails (a bad checksum, a backups folder that cannot be made), nothing is sent.
TEST_F(SafeWriteWindowsTest, AFailedBackupSendsNothing) {
  StartSim(Area(3, true), {"--bad-image-checksum"});
  ShowPictures();
  pictures->chkBackupFirst->click();
  pictures->BitBtn2->click();
  EXPECT_EQ(prompts.Messages(), (QStringList{"Waiting BABO", "Check SUM ERROR", "Failure",
                                             "Backup failed: nothing was sent to the receiver"}));
  EXPECT_EQ(Details().back(), "the checksum of the data area did not match");
  EXPECT_EQ(prompts.log.back().kind, MessageKind::Error);

  // The folder's place is taken by a file: said before the port opens.
  const QDir data(QDir(window_test::ScratchHome().path()).filePath("data"));
  ASSERT_TRUE(QDir(data.filePath("orvane")).removeRecursively());
  orvane::files::WriteFileWhole(data.filePath("orvane").toStdString(), std::string_view("in the way"));
  prompts.log.clear();
  pictures->BitBtn2->click();
  ASSERT_EQ(prompts.Messages(), QStringList{"Backup failed: nothing was sent to the receiver"});
  EXPECT_TRUE(Details()[0].contains("backup folder")) << Details()[0].toStdString();
  EXPECT_FALSE(pictures->commSerial.IsOpen());
  QCoreApplication::processEvents();
  EXPECT_FALSE(sim->Has("rx B00B")) << sim->Output();
  EXPECT_EQ(sim->Count("session"), 1);
  EXPECT_EQ(orvane::files::ReadFileWhole(Receiver()), Area(3, true));
}

// Cancel while the backup waits for the receiver ends the whole row: the upload never starts.
TEST_F(SafeWriteWindowsTest, CancelDuringTheBackupSendsNothing) {
  StartSim(Area(3, true), {"--silent-from", "ready"});
  ShowChannels(Slice(Area(5, true), 0x30000, 65536));
  channels->chkBackupFirst->click();
  QString status;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    if (!channels->lblStatus->text().contains("waiting for the receiver")) return;
    look.stop();
    status = channels->lblStatus->text();
    channels->btnStart->click();
  });
  look.start(50);
  channels->btnStart->click();
  EXPECT_TRUE(status.startsWith("Backing up the receiver: waiting for the receiver ("))
      << status.toStdString();
  EXPECT_EQ(prompts.Messages(), QStringList{"Waiting BABO"});
  EXPECT_EQ(channels->btnStart->text(), "Start");
  EXPECT_FALSE(channels->commSerial.IsOpen());
  EXPECT_TRUE(Backups().isEmpty());
}

// The list shows each data area file with what it holds and offers only what a restore would not refuse; the
// restore chosen there, once confirmed, runs in the window that opened the list.
TEST_F(SafeWriteWindowsTest, RestoreChosenInTheBackupsList) {
  const QDir folder(window_test::BackupFolder());
  ASSERT_TRUE(QDir().mkpath(folder.path()));
  const Bytes good = Area(9, true);
  orvane::files::WriteFileWhole(folder.filePath("2026-12-13_031500_data-area.dat").toStdString(), good);
  orvane::files::WriteFileWhole(folder.filePath("2026-12-14_101010_data-area.dat").toStdString(),
                                Area(7, false));
  orvane::files::WriteFileWhole(folder.filePath("half.dat").toStdString(), Bytes(131072, 0));
  const Bytes was = Area(3, false);
  StartSim(was);
  ShowChannels(Slice(Area(5, true), 0x30000, 65536));

  struct Row {
    QString database;
    bool channels, pictures;
  };
  std::map<QString, Row> rows;
  QString chooseFile = "2026-12-13_031500_data-area.dat";
  orvane::ui::ScopedModalDriver driver(app, [&](QDialog& d) {
    auto& list = dynamic_cast<TfrmBackups&>(d);
    EXPECT_EQ(list.windowTitle(), "Backups");
    EXPECT_EQ(list.sgBackups->rowCount(), 3);
    for (int r = 0; r < list.sgBackups->rowCount(); ++r) {
      list.sgBackups->selectRow(r);
      rows[list.sgBackups->item(r, 3)->text()] = {list.sgBackups->item(r, 2)->text(),
                                                  list.btnRestoreChannels->isEnabled(),
                                                  list.btnRestorePictures->isEnabled()};
      if (list.sgBackups->item(r, 3)->text() == chooseFile) {
        list.show();
        Grab(&list, "backups_list.png");
        list.btnRestoreBoth->click();
        return;
      }
    }
  });
  prompts.answers = {false};
  channels->btnBackups->click();
  ASSERT_EQ(prompts.log.size(), 1u);
  EXPECT_EQ(prompts.log[0].text,
            "Send the channel data and the pictures of 2026-12-13_031500_data-area.dat to the receiver? It "
            "replaces "
            "what the receiver holds.");
  QCoreApplication::processEvents();
  EXPECT_FALSE(sim->Has("session")) << sim->Output();  // No: nothing sent

  prompts.log.clear();
  prompts.answers = {true};
  channels->btnBackups->click();
  EXPECT_EQ(prompts.Messages(), (QStringList{"Waiting B00B", "Success", "Waiting B00B", "Success"}));
  ASSERT_TRUE(SimSaved(2)) << sim->Output();
  EXPECT_TRUE(sim->Has("program 2T**"));
  EXPECT_TRUE(sim->Has("program 2PI*"));
  const Bytes now = orvane::files::ReadFileWhole(Receiver());
  EXPECT_EQ(Slice(now, 0x20008, 0x40000 - 0x20008), Slice(good, 0x20008, 0x40000 - 0x20008));
  EXPECT_EQ(Slice(now, 0, 0x20008), Slice(was, 0, 0x20008));
  EXPECT_EQ(channels->btnStart->text(), "Start");
  EXPECT_FALSE(channels->commSerial.IsOpen());

  EXPECT_EQ(rows["2026-12-13_031500_data-area.dat"].database, "yes");
  EXPECT_TRUE(rows["2026-12-13_031500_data-area.dat"].channels);
  EXPECT_EQ(rows["2026-12-14_101010_data-area.dat"].database, "no");
  EXPECT_FALSE(rows["2026-12-14_101010_data-area.dat"].channels);
  EXPECT_TRUE(rows["2026-12-14_101010_data-area.dat"].pictures);
  EXPECT_FALSE(rows["half.dat"].pictures);
}

}  // namespace
