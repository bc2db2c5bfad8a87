#include "transfer/simpleupload.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPushButton>

#include "transfer/software_image.h"
#include "ui/app_context.h"

namespace orvane::transfer {

namespace {

constexpr int kClientWidth = 826;
constexpr int kRowHeight = 55;  // the one row of controls; the status line lies under it
constexpr int kSafeWriteRowY = kRowHeight + kStatusLineHeight - 2;
constexpr int kClientHeight = kRowHeight + kStatusLineHeight + kSafeWriteRowHeight;
constexpr const char* kOpenFilter = "rom.bin|*.bin";

}  // namespace

TfrmSimpleupload::TfrmSimpleupload(ui::AppContext& app, QWidget* parent)
    : TransferWindow(app, Direction::Upload, parent) {
  setObjectName("frmSimpleupload");
  setWindowTitle("Upload data");
  setFixedSize(kClientWidth, kClientHeight);

  CreatePortList({8, 14, 190, 27});

  btnSelectFile = new QPushButton("Select File", this);
  btnSelectFile->setObjectName("btnSelectFile");
  btnSelectFile->setGeometry(206, 12, 110, 31);

  CreateGauge({324, 14, 376, 27});
  CreateStatusLine({8, kRowHeight - 8, kClientWidth - 16, kStatusLineHeight});

  btnStart = new QPushButton("Start", this);
  btnStart->setObjectName("btnStart");
  btnStart->setEnabled(false);
  btnStart->setGeometry(708, 12, 110, 31);

  // Under the status line: back up first, verify after, and the backups made so far.
  const SafeWriteControls safeWrites = CreateSafeWriteRow(this, 8, kSafeWriteRowY, kClientWidth - 16, 110);
  chkBackupFirst = safeWrites.backupFirst;
  chkVerifyAfter = safeWrites.verifyAfter;
  btnBackups = safeWrites.backups;

  // The log lies below the visible client area, as the window was laid out.
  CreateLog({8, kClientHeight + 8, 810, 200});

  connect(btnSelectFile, &QPushButton::clicked, this, [this] { btnSelectFileClick(); });
  connect(btnStart, &QPushButton::clicked, this, [this] { btnStartClick(); });

  SetupFrame({.button = btnStart,
              .startCaption = QStringLiteral("Start"),
              .cancelCaption = QStringLiteral("Cancel"),
              .inputs = {btnSelectFile},
              .safeWrites = safeWrites});

  // Window created: first port selected, no file chosen.
  cbSerialPort->setCurrentIndex(0);
  chosenFile_.clear();
}

void TfrmSimpleupload::FormActivate() {
  // A software image is kept outside the data area: only channel data can be read back.
  frame_.SetVerifiable(UpdateMode == 1);
  if (UpdateMode == 0) {
    btnSelectFile->setEnabled(true);
    btnStart->setEnabled(false);
  } else if (UpdateMode == 1) {
    btnSelectFile->setEnabled(false);
    btnStart->setEnabled(true);
  }
}

void TfrmSimpleupload::btnSelectFileClick() {
  ui::FileDialogRequest OpenDialog1;
  OpenDialog1.filter = kOpenFilter;
  OpenDialog1.filterIndex = 1;
  OpenDialog1.initialDir = ".";
  if (auto name = app_.prompts().ChooseOpenFile(OpenDialog1)) {
    chosenFile_ = *name;
    btnStart->setEnabled(true);
  }
}

void TfrmSimpleupload::btnStartClick() {
  frame_.Click([this] { StartTransfer(); });
}

void TfrmSimpleupload::StartTransfer() {
  if (UpdateMode == 0 && chosenFile_.isEmpty()) {
    frame_.Say(kMsgSelectUpdateFile);
    return;
  }
  if (UpdateMode != 0 && UpdateMode != 1) return;  // no image to send in any other mode
  Memo1->clear();
  QCoreApplication::processEvents();

  const PreparedUpload p = UpdateMode == 0
                               ? PrepareSoftwareImage(chosenFile_.toStdString(), fileBuffer_, sendBuffer_)
                               : PrepareChannelData(kChannelDataFile, sendBuffer_);
  if (!p.error.empty()) {
    frame_.Say(p.error, p.detail);
    return;
  }
  if (!frame_.PrepareSafeWrites()) return;
  frame_.Run([&] {
    return frame_.RunUpload(std::span<const std::uint8_t>(sendBuffer_.data(), p.length), p.programToken,
                            p.imageVersion,
                            UpdateMode == 1 ? std::optional(WrittenPart::ChannelData) : std::nullopt);
  });
}

}  // namespace orvane::transfer
