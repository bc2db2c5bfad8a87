#include "transfer/DownloadMain.h"

#include <QComboBox>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QUrl>

#include "common/file_io.h"
#include "pictures/library_encoder.h"
#include "transfer/data_area.h"
#include "ui/app_context.h"

namespace orvane::transfer {

namespace {

using pictures::PictureKind;

constexpr int kClientWidth = 792;
constexpr int kClientHeight = 573 + kStatusLineHeight;
constexpr int kGap = 6;
constexpr int kPortListWidth = 170;
constexpr int kPanelWidth = 256;  // three with equal margins in the client width
constexpr int kPanelHeight = 326;
constexpr int kControlRowY = 340;
constexpr int kFileRowHeight = 36;
constexpr int kStatusRowY = 369;  // under the gauge; the rows below moved down by its height
constexpr int kSatTpRowY = 376 + kStatusLineHeight;
constexpr int kFileNameRowY = 418 + kStatusLineHeight;
constexpr int kMemoY = 460 + kStatusLineHeight;
constexpr int kFileButtonWidth = 150;
constexpr int kLargeFontPoints = 14;
constexpr int kFieldLabelMargin = 6;
constexpr const char* kLabelSatTp = "Channel database:";
constexpr const char* kLabelFileName = "Save to:";
constexpr std::uint8_t kSourceFill = 0xFF;
// The panels' bitrate fields and brightness bars as the window is created.
pictures::PanelSettings PanelDefaults() {
  return {QStringLiteral("3000000"), 40};
}

constexpr const char* kCaptionStart = "Start";
constexpr const char* kCaptionCancel = "Cancel";
constexpr const char* kSaveFilter = "*.dat|*.dat|*.tpd|*.tpd";
constexpr const char* kSaveProposed = "./irddata.dat";
constexpr const char* kSatTpFilter = "*.tpd|*.tpd";
constexpr const char* kSatTpProposed = "./sattpdat.tpd";

// A file dialog of this window: the first entry of `filter` chosen, in the working folder, `proposed`
// offered.
ui::FileDialogRequest DialogRequest(const char* filter, const char* proposed) {
  ui::FileDialogRequest request;
  request.filter = QString::fromLatin1(filter);
  request.filterIndex = 1;
  request.initialDir = QStringLiteral(".");
  request.fileName = QString::fromLatin1(proposed);
  return request;
}

// The first local file a drag carries, or "" when it carries none.
QString FirstLocalFile(const QMimeData* mime) {
  if (!mime || !mime->hasUrls()) return {};
  for (const QUrl& url : mime->urls())
    if (url.isLocalFile()) return url.toLocalFile();
  return {};
}

}  // namespace

TfrmIrdDownload::TfrmIrdDownload(ui::AppContext& app)
    : TfrmIrdDownload(app, pictures::MakeLibraryEncoder()) {}

TfrmIrdDownload::TfrmIrdDownload(ui::AppContext& app, std::unique_ptr<pictures::Encoder> encoder,
                                 QWidget* parent)
    : TransferWindow(app, Direction::Download, parent),
      encoder_(std::move(encoder)),
      pictures_(kSourceFill, *encoder_),
      dataAreaImage_(kDataAreaImageSize, 0x00),
      satTpBuffer_(kSatTpBufferSize, kSourceFill) {
  setObjectName(QStringLiteral("frmIrdDownload"));
  setWindowTitle(QStringLiteral("Download"));
  setFixedSize(kClientWidth, kClientHeight);

  PlacePanels(this, app_, pictures_, PanelDefaults(), kGap, kGap, kPanelWidth, kPanelHeight, kGap);

  // Port, size, progress and Start under the panels.
  CreatePortList({kGap, kControlRowY, kPortListWidth, 27});

  cbProgram = new QComboBox(this);
  cbProgram->setObjectName(QStringLiteral("cbProgram"));
  for (const char* item : kProgramItems) cbProgram->addItem(QString::fromLatin1(item));
  cbProgram->setGeometry(kGap + kPortListWidth + 8, kControlRowY, 150, 27);

  const int gaugeX = kGap + kPortListWidth + 8 + 158;
  const int startX = kClientWidth - kGap - kFileButtonWidth;
  CreateGauge({gaugeX, kControlRowY, startX - 8 - gaugeX, 27});
  CreateStatusLine({kGap, kStatusRowY, kClientWidth - 2 * kGap, kStatusLineHeight});

  BitBtn2 = new QPushButton(QString::fromLatin1(kCaptionStart), this);
  BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
  BitBtn2->setGeometry(startX, kControlRowY - 2, kFileButtonWidth, 31);

  // The two file names, large and bold so that the technician sees at a glance what goes where.
  QFont large = font();
  large.setPointSize(kLargeFontPoints);
  large.setBold(true);
  const int fieldWidth = startX - 8 - kGap;
  auto fileRow = [&](QLineEdit*& field, const char* fieldName, QPushButton*& button, const char* buttonName,
                     const char* caption, int y) {
    field = new QLineEdit(this);
    field->setObjectName(QString::fromLatin1(fieldName));
    field->setFont(large);
    field->setGeometry(kGap, y, fieldWidth, kFileRowHeight);
    button = new QPushButton(QString::fromLatin1(caption), this);
    button->setObjectName(QString::fromLatin1(buttonName));
    button->setGeometry(startX, y, kFileButtonWidth, kFileRowHeight);
  };
  fileRow(edSatTp, "edSatTp", btnSatTp, "btnSatTp", "Sat/Tp Data", kSatTpRowY);
  fileRow(edFileName, "edFileName", btnSelctFile, "btnSelctFile", "Save data file", kFileNameRowY);
  // What each field is for, inside its left edge, so that the fields keep their place and size.
  auto label = [this](QLineEdit* field, const char* name, const char* text) {
    auto* l = new QLabel(QString::fromLatin1(text), field);
    l->setObjectName(QString::fromLatin1(name));
    // The window's size and weight, not the path's large bold (set, so that the field's is not inherited).
    QFont normal = font();
    normal.setPointSizeF(normal.pointSizeF());
    normal.setBold(false);
    l->setFont(normal);
    l->setForegroundRole(QPalette::PlaceholderText);
    l->setAttribute(Qt::WA_TransparentForMouseEvents);  // a click on it is a click in the field
    l->adjustSize();
    l->move(kFieldLabelMargin, (field->height() - l->height()) / 2);
    field->setTextMargins(l->width() + kFieldLabelMargin, 0, 0, 0);
    return l;
  };
  lblSatTp = label(edSatTp, "lblSatTp", kLabelSatTp);
  lblFileName = label(edFileName, "lblFileName", kLabelFileName);

  CreateLog({kGap, kMemoY, kClientWidth - 2 * kGap, kClientHeight - kGap - kMemoY});

  connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
  connect(btnSatTp, &QPushButton::clicked, this, [this] { btnSatTpClick(); });
  connect(btnSelctFile, &QPushButton::clicked, this, [this] { btnSelctFileClick(); });

  // Locked while a download runs: what opens a dialog or changes what is fetched, merged or saved.
  std::vector<QWidget*> inputs{cbProgram, edSatTp, btnSatTp, edFileName, btnSelctFile};
  const std::vector<QWidget*> panelInputs = PanelInputs();
  inputs.insert(inputs.end(), panelInputs.begin(), panelInputs.end());
  SetupFrame({.button = BitBtn2,
              .startCaption = QString::fromLatin1(kCaptionStart),
              .cancelCaption = QString::fromLatin1(kCaptionCancel),
              .inputs = std::move(inputs),
              .clearLogAtEnd = true});

  // A file dropped anywhere on the window names the data file, whichever component is under the mouse;
  // text dragged inside the program still goes to the field it is dropped on.
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
  installEventFilter(this);
  FormCreate();
}

void TfrmIrdDownload::FormCreate() {
  cbSerialPort->setCurrentIndex(0);
  cbProgram->setCurrentIndex(0);
}

bool TfrmIrdDownload::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* e = static_cast<QDragMoveEvent*>(event);
      if (!acceptDrops() || FirstLocalFile(e->mimeData()).isEmpty()) break;
      e->acceptProposedAction();
      return true;
    }
    case QEvent::Drop: {
      auto* e = static_cast<QDropEvent*>(event);
      const QString file = acceptDrops() ? FirstLocalFile(e->mimeData()) : QString();
      if (file.isEmpty()) break;
      DropFiles(file);
      e->acceptProposedAction();
      return true;
    }
    default:
      break;
  }
  return QDialog::eventFilter(watched, event);
}

void TfrmIrdDownload::DropFiles(const QString& firstFile) {
  // Only the name: a dropped file has not been confirmed as the place to save, so Start still asks for one.
  edFileName->setText(firstFile);
}

void TfrmIrdDownload::btnSelctFileClick() {
  const ui::FileDialogRequest SaveDialog1 = DialogRequest(kSaveFilter, kSaveProposed);
  if (auto name = app_.prompts().ChooseSaveFile(SaveDialog1)) {
    edFileName->setText(*name);
    fileNameChosen_ = true;
  }
}

void TfrmIrdDownload::btnSatTpClick() {
  const ui::FileDialogRequest OpenDialog1 = DialogRequest(kSatTpFilter, kSatTpProposed);
  const auto name = app_.prompts().ChooseOpenFile(OpenDialog1);
  if (!name) return;
  edSatTp->setText(*name);
  try {
    SatTpFile f = ReadSatTpFile(edSatTp->text().toStdString());
    if (f.check != SatTpCheck::Ok) {
      frame_.Say(SatTpMessage(f.check), edSatTp->text().toStdString() + ": " + SatTpRefusalDetail(f));
      return;  // the buffer and its flag keep what they had
    }
    satTpBuffer_ = std::move(f.bytes);
    satTpFlag_ = true;
  } catch (const std::exception& e) {
    app_.prompts().Error(QString::fromStdString(e.what()));
  }
}

void TfrmIrdDownload::SaveDataFile() {
  MergeSources sources{};
  const PictureKind kinds[] = {PictureKind::MainMenu, PictureKind::Opening, PictureKind::Radio};
  const MergeSource rows[] = {MergeSource::MainMenu, MergeSource::Opening, MergeSource::Radio};
  for (int i = 0; i < 3; ++i)
    if (pictures_.SetFlag(kinds[i])) sources[static_cast<std::size_t>(rows[i])] = pictures_.Slot(kinds[i]);
  if (satTpFlag_) sources[static_cast<std::size_t>(MergeSource::SatTp)] = satTpBuffer_;
  ApplyMerge(dataAreaImage_, sources);
  files::WriteFileWhole(edFileName->text().toStdString(), dataAreaImage_);
}

void TfrmIrdDownload::BitBtn2Click() {
  frame_.Click([this] { StartTransfer(); });
}

void TfrmIrdDownload::StartTransfer() {
  if (!fileNameChosen_) {
    frame_.Say(kMsgMustSetFileName,
               "Choose where the data area is saved with \"Save data file\" (the \"Save to\" field).");
    return;
  }
  // A file that cannot be written is found now, not after the whole download.
  try {
    files::CheckWritable(edFileName->text().toStdString());
  } catch (const files::FileError& e) {
    app_.prompts().Error(QString::fromStdString(e.what()));
    return;
  }
  const std::string_view token = cbProgram->currentIndex() == 1 ? kUPD2 : kUPDA;
  frame_.Run([&] {
    try {
      return session_.Download(token, dataAreaImage_, [this] {
        SaveDataFile();
        return std::string();
      });
    } catch (const files::FileError& e) {
      // The data area arrived but could not be saved: say why instead of "Success", and end as usual.
      app_.prompts().Error(QString::fromStdString(e.what()));
      return Outcome::Failure;
    }
  });
}

}  // namespace orvane::transfer
