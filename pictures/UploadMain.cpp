/*
 * Builds the "Upload picture" window and sends the picture image from it. The constructor lays out
 * the panels, port list, gauge, status line, start button, safe-write row, a hidden data-kind list
 * and the log, then gives the frame the button, captions and lockable inputs. A click goes through
 * the frame to StartTransfer, which needs one picture radio button checked, builds image_ from the
 * set's slots and prepares the safe writes before it runs the upload.
 */
#include "pictures/UploadMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include "pictures/library_encoder.h"
#include "transfer/software_image.h"
#include "ui/app_context.h"

namespace orvane::pictures {

namespace {

constexpr int kClientWidth = 792;
// The status line starts at 340 + 29 = 369, so the safe-write row sits 8 pixels below it, and the
// client area ends where that row ends.
constexpr int kSafeWriteRowY = 377 + transfer::kStatusLineHeight;
constexpr int kClientHeight = kSafeWriteRowY + transfer::kSafeWriteRowHeight;
constexpr int kPanelWidth = 258;
constexpr int kPanelHeight = 326;
constexpr int kPanelGap = 6;
constexpr int kBottomRowY = 340;
constexpr std::uint8_t kSlotFill = 0x00;
constexpr const char* kNoPictureSet = "no picture is set";
// The image built from the slots must be exactly the size the transfer side expects for a picture
// image.
static_assert(transfer::kPictureImageBytes == kPictureImageSize);
// The panels' bitrate fields and brightness bars as the window is created.
PanelSettings PanelDefaults() {
  return {QStringLiteral("2000000"), 30};
}

}  // namespace

TfrmIRDUploader::TfrmIRDUploader(ui::AppContext& app) : TfrmIRDUploader(app, MakeLibraryEncoder()) {}

// encoder_ is declared before pictures_, so it is constructed first and the set's encoder
// reference is valid; reordering the members would break this.
TfrmIRDUploader::TfrmIRDUploader(ui::AppContext& app, std::unique_ptr<Encoder> encoder, QWidget* parent)
    : TransferWindow(app, transfer::Direction::Upload, parent),
      encoder_(std::move(encoder)),
      pictures_(kSlotFill, *encoder_) {
  setObjectName(QStringLiteral("frmIRDUploader"));
  setWindowTitle(QStringLiteral("Upload picture"));
  setFixedSize(kClientWidth, kClientHeight);

  PlacePanels(this, app_, pictures_, PanelDefaults(), kPanelGap, kPanelGap, kPanelWidth, kPanelHeight,
              kPanelGap);

  CreatePortList({kPanelGap, kBottomRowY, 190, 27});
  CreateGauge({kPanelGap + 198, kBottomRowY, 371, 27});
  CreateStatusLine({kPanelGap, kBottomRowY + 29, kClientWidth - 2 * kPanelGap, transfer::kStatusLineHeight});

  BitBtn2 = new QPushButton(QString::fromLatin1(kCaptionStartUpload), this);
  BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
  // Width 792 - 12 - 577 = 203, so the button ends at the right margin.
  BitBtn2->setGeometry(kPanelGap + 577, kBottomRowY - 2, kClientWidth - 2 * kPanelGap - 577, 31);

  // Under the status line: back up first, verify after, and the backups made so far.
  const transfer::SafeWriteControls safeWrites = transfer::CreateSafeWriteRow(
      this, kPanelGap, kSafeWriteRowY, kClientWidth - 2 * kPanelGap, kClientWidth - 2 * kPanelGap - 577);
  chkBackupFirst = safeWrites.backupFirst;
  chkVerifyAfter = safeWrites.verifyAfter;
  btnBackups = safeWrites.backups;

  cbProgram = new QComboBox(this);
  cbProgram->setObjectName(QStringLiteral("cbProgram"));
  for (const char* kind : kDataKinds) cbProgram->addItem(QString::fromLatin1(kind));
  cbProgram->setVisible(false);

  // The log lies below the visible client area, as the window was laid out.
  CreateLog({kPanelGap, kClientHeight + 8, kClientWidth - 2 * kPanelGap, 200});

  connect(BitBtn2, &QPushButton::clicked, this, [this] { StartPictureupload(); });

  // Locked while an upload runs: what opens a dialog or changes the pictures.
  std::vector<QWidget*> inputs = PanelInputs();
  inputs.insert(inputs.begin(), cbProgram);
  SetupFrame({.button = BitBtn2,
              .startCaption = QString::fromLatin1(kCaptionStartUpload),
              .cancelCaption = QString::fromLatin1(kCaptionCancelUpload),
              .inputs = std::move(inputs),
              .clearLogAtEnd = true,
              .safeWrites = safeWrites});
  FormCreate();
}

void TfrmIRDUploader::FormCreate() {
  cbSerialPort->setCurrentIndex(0);
  cbProgram->setCurrentIndex(0);
}

void TfrmIRDUploader::FormShow() {
  cbProgram->setCurrentIndex(kPictureDataKind);
}

void TfrmIRDUploader::StartPictureupload() {
  frame_.Click([this] { StartTransfer(); });
}

void TfrmIRDUploader::StartTransfer() {
  // Picture Data is selected again before each send, whatever the list was set to since FormShow.
  cbProgram->setCurrentIndex(kPictureDataKind);
  // With no picture radio button checked, nothing is built or sent and the frame reports the file
  // error instead.
  if (!rbOpening->isChecked() && !rbMainMenu->isChecked() && !rbRadio->isChecked()) {
    frame_.Say(transfer::kMsgFileError, kNoPictureSet);
    return;
  }
  // The image is kept in the member so the upload closure, which captures this, reads it while
  // running, and Image() returns the last one built.
  image_ = BuildPictureImage(pictures_.Slots());
  if (!frame_.PrepareSafeWrites()) return;
  frame_.Run(
      [this] { return frame_.RunUpload(image_, transfer::k2PI, {}, transfer::WrittenPart::PictureImage); });
}

}  // namespace orvane::pictures
