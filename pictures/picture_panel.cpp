/*
 * Builds the Qt controls of one picture kind over a PictureSet and wires them to the pipeline:
 * LoadClick decodes a JPEG into the kind's source and then runs SetClick, which darkens, asks,
 * encodes and fills the slot. The preview label shows one of two pixmaps, source_ (what went into
 * the encoder) or result_ (the filled slot as DecodeStream decodes it), chosen by the Result and
 * Source buttons through ShowView. PicturePanels::PlacePanels creates the three panels and copies
 * each one's component pointers into the window's named fields, which PanelInputs later reads.
 */
#include "pictures/picture_panel.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QToolButton>

#include "common/file_io.h"
#include "pictures/picture_decoder.h"
#include "ui/app_context.h"

namespace orvane::pictures {

namespace {

constexpr const char* kJpegFilter = "*.jpg|*.jpg";
// The preview label's size; kPreviewBorder pixels of the black panel show around it on each side.
constexpr int kPreviewWidth = 238;
constexpr int kPreviewHeight = 198;
constexpr int kPreviewBorder = 2;
// Restored by each ShowResult, because a failed decode replaces the Result tooltip with the error.
constexpr const char* kResultTip = "The picture in the slot, as the receiver will show it";

// Object names given to a kind's components; word fills the %1 of the name patterns the
// constructor builds.
struct KindNames {
  const char* word;  // in the names of the components the panel adds
  const char* loadButton;
  const char* loadCaption;
  const char* fileName;
  const char* bitrate;
  const char* brightness;
  const char* setButton;
  const char* indicator;
  const char* fullSize;
  const char* preview;
};

// Radio, and any value outside the switch, falls through to the Radio names after it.
KindNames NamesOf(PictureKind kind) {
  switch (kind) {
    case PictureKind::Opening:
      return {"Opening",         "btnLoadOpeningPic", "Load Opening PIC.(JPG)",
              "edOpeningPicTxt", "edOpeningPIC",      "sbBrightnessOpeningPic",
              "Button1",         "rbOpening",         "picOpeningPic",
              "imgOpeningPic"};
    case PictureKind::MainMenu:
      return {"MainMenu",         "btnLoadMainMenuPic", "Load Main Menu PIC.(JPG)",
              "edMainMenuPicTxt", "edMainMenuPic",      "sbBrightnessMainMenuPic",
              "Button3",          "rbMainMenu",         "picMainMenuPic",
              "imgMainMenuPic"};
    case PictureKind::Radio:
      break;
  }
  return {"Radio",         "btnLoadRadioPic", "Load Radio PIC.(JPG)",
          "edRadioPicTxt", "edRadioPic",      "sbBrightnessRadioPic",
          "Button5",       "rbRadio",         "picRadioPic",
          "imgRadioPic"};
}

}  // namespace

// view wraps the frame's bytes without copying, and mirrored makes the copy, so the returned image
// outlives frame. A frame of the wrong size gives a null QImage, which becomes an empty pixmap.
QImage FrameImage(const Frame& frame) {
  if (frame.size() != kFrameBytes) return {};
  const QImage view(frame.data(), kFrameWidth, kFrameHeight, static_cast<qsizetype>(kRowBytes),
                    QImage::Format_BGR888);
  return view.mirrored(false, true);  // a deep copy, top row first
}

PicturePanel::PicturePanel(ui::AppContext& app, PictureSet& pictures, PictureKind kind,
                           const PanelSettings& settings, QWidget* parent)
    : QFrame(parent), app_(app), pictures_(pictures), kind_(kind) {
  const KindNames n = NamesOf(kind);
  setFrameShape(QFrame::StyledPanel);

  // For the Opening kind, "lbl%1Size" becomes "lblOpeningSize".
  const auto name = [&](const char* pattern) {
    return QString::fromLatin1(pattern).arg(QString::fromLatin1(n.word));
  };
  constexpr int kLeft = 8;
  // 238 + 2 * 2 = 242, the width shared by the load button, the file field and the black panel.
  constexpr int kWidth = kPreviewWidth + 2 * kPreviewBorder;

  loadButton = new QPushButton(QString::fromLatin1(n.loadCaption), this);
  loadButton->setObjectName(QString::fromLatin1(n.loadButton));
  loadButton->setGeometry(kLeft, 4, kWidth, 24);

  fileNameField = new QLineEdit(this);
  fileNameField->setObjectName(QString::fromLatin1(n.fileName));
  fileNameField->setGeometry(kLeft, 31, kWidth, 22);

  previewPanel = new QFrame(this);
  // KindName is lower case, so this gives names such as "pnPreviewopening".
  previewPanel->setObjectName(QStringLiteral("pnPreview%1").arg(QString::fromLatin1(KindName(kind))));
  previewPanel->setStyleSheet(QStringLiteral("background-color: black;"));
  previewPanel->setGeometry(kLeft, 56, kWidth, kPreviewHeight + 2 * kPreviewBorder);
  previewImage = new QLabel(previewPanel);
  previewImage->setObjectName(QString::fromLatin1(n.preview));
  previewImage->setScaledContents(true);
  previewImage->setGeometry(kPreviewBorder, kPreviewBorder, kPreviewWidth, kPreviewHeight);

  fullSizeImage = new QLabel(this);
  fullSizeImage->setObjectName(QString::fromLatin1(n.fullSize));
  // Hidden; it only holds the loaded picture at full size.
  fullSizeImage->setGeometry(0, 0, kFrameWidth, kFrameHeight);
  fullSizeImage->setVisible(false);

  // Under the preview: the size of the last Set, and which picture the preview shows.
  constexpr int kViewY = 261;
  constexpr int kViewButtonWidth = 44;
  sizeLabel = new QLabel(this);
  sizeLabel->setObjectName(name("lbl%1Size"));
  // The label takes the row's width less the two view buttons: 242 - 88 = 154.
  sizeLabel->setGeometry(kLeft, kViewY, kWidth - 2 * kViewButtonWidth, 20);
  resultButton = new QToolButton(this);
  resultButton->setObjectName(name("btn%1Result"));
  sourceButton = new QToolButton(this);
  sourceButton->setObjectName(name("btn%1Source"));
  const std::pair<QToolButton*, const char*> views[] = {{resultButton, "Result"}, {sourceButton, "Source"}};
  // The buttons start at 8 + 242 - 88 = 162, so Result spans 162 to 206 and Source 206 to 250,
  // flush with the preview panel's right edge.
  int x = kLeft + kWidth - 2 * kViewButtonWidth;
  for (const auto& [button, caption] : views) {
    button->setText(QString::fromLatin1(caption));
    button->setCheckable(true);
    // Auto-exclusive buttons with the same parent act as one group, so checking one unchecks the
    // other.
    button->setAutoExclusive(true);
    button->setGeometry(x, kViewY, kViewButtonWidth, 20);
    x += kViewButtonWidth;
  }
  resultButton->setToolTip(QString::fromLatin1(kResultTip));
  sourceButton->setToolTip(QStringLiteral("The picture as it went into the encoder"));
  // Result stays disabled until ShowResult decodes a filled slot; the preview starts on Source.
  resultButton->setEnabled(false);
  sourceButton->setChecked(true);

  constexpr int kBitrateY = 284;
  auto* bitrateLabel = new QLabel(QStringLiteral("Bitrate"), this);
  bitrateLabel->setGeometry(kLeft, kBitrateY, 64, 22);
  bitrateField = new QLineEdit(settings.bitrateText, this);
  bitrateField->setObjectName(QString::fromLatin1(n.bitrate));
  bitrateField->setGeometry(76, kBitrateY, 92, 22);

  constexpr int kBrightnessY = 309;
  auto* brightnessLabel = new QLabel(QStringLiteral("Brightness"), this);
  brightnessLabel->setGeometry(kLeft, kBrightnessY, 64, 16);
  brightnessBar = new QScrollBar(Qt::Horizontal, this);
  brightnessBar->setObjectName(QString::fromLatin1(n.brightness));
  brightnessBar->setRange(0, kBrightnessMax);
  brightnessBar->setValue(settings.brightness);
  brightnessBar->setGeometry(76, kBrightnessY, 92, 16);
  brightnessValue = new QLabel(QString::number(settings.brightness), this);
  brightnessValue->setObjectName(name("lbl%1Brightness"));
  brightnessValue->setGeometry(174, kBrightnessY, 30, 16);

  setButton = new QPushButton(QStringLiteral("Set"), this);
  setButton->setObjectName(QString::fromLatin1(n.setButton));
  setButton->setGeometry(176, kBitrateY - 1, 52, 24);

  // One per panel and not exclusive: each kind's indicator stands alone, and the user may click it.
  setIndicator = new QRadioButton(this);
  setIndicator->setObjectName(QString::fromLatin1(n.indicator));
  // A QRadioButton is auto-exclusive by default; turning that off keeps it out of the
  // Result/Source group, which has the same parent.
  setIndicator->setAutoExclusive(false);
  setIndicator->setGeometry(232, kBitrateY + 1, 18, 20);

  connect(brightnessBar, &QScrollBar::valueChanged, brightnessValue,
          [this](int value) { brightnessValue->setNum(value); });
  // Only Result is connected: checking Source toggles Result off, which fires this as well.
  connect(resultButton, &QToolButton::toggled, this, [this] { ShowView(); });
  connect(loadButton, &QPushButton::clicked, this, [this] { LoadClick(); });
  connect(setButton, &QPushButton::clicked, this, [this] { SetClick(); });
}

void PicturePanels::PlacePanels(QWidget* window, ui::AppContext& app, PictureSet& pictures,
                                const PanelSettings& settings, int x, int y, int width, int height, int gap) {
  // Filled in kAllKinds order, so Panel3, Panel5 and Panel7 take the first, second and third kind;
  // with x 10, width 250 and gap 6 they sit at 10, 266 and 522.
  PicturePanel** panels[] = {&Panel3, &Panel5, &Panel7};
  const char* names[] = {"Panel3", "Panel5", "Panel7"};
  for (std::size_t i = 0; i < kAllKinds.size(); ++i) {
    *panels[i] = new PicturePanel(app, pictures, kAllKinds[i], settings, window);
    (*panels[i])->setObjectName(QString::fromLatin1(names[i]));
    (*panels[i])->setGeometry(x + static_cast<int>(i) * (width + gap), y, width, height);
  }
  // Copies one panel's component pointers into the window's fields named after that kind.
  auto expose = [](PicturePanel* p, QPushButton*& load, QLineEdit*& file, QLineEdit*& bitrate,
                   QScrollBar*& bar, QPushButton*& set, QRadioButton*& indicator, QLabel*& full,
                   QLabel*& preview) {
    load = p->loadButton;
    file = p->fileNameField;
    bitrate = p->bitrateField;
    bar = p->brightnessBar;
    set = p->setButton;
    indicator = p->setIndicator;
    full = p->fullSizeImage;
    preview = p->previewImage;
  };
  expose(Panel3, btnLoadOpeningPic, edOpeningPicTxt, edOpeningPIC, sbBrightnessOpeningPic, Button1, rbOpening,
         picOpeningPic, imgOpeningPic);
  expose(Panel5, btnLoadMainMenuPic, edMainMenuPicTxt, edMainMenuPic, sbBrightnessMainMenuPic, Button3,
         rbMainMenu, picMainMenuPic, imgMainMenuPic);
  expose(Panel7, btnLoadRadioPic, edRadioPicTxt, edRadioPic, sbBrightnessRadioPic, Button5, rbRadio,
         picRadioPic, imgRadioPic);
}

// Six controls per panel, eighteen in all; the Result and Source buttons are left out. PlacePanels
// must have run, since every panel pointer is dereferenced.
std::vector<QWidget*> PicturePanels::PanelInputs() const {
  std::vector<QWidget*> inputs;
  for (const PicturePanel* p : {Panel3, Panel5, Panel7})
    inputs.insert(inputs.end(), {p->loadButton, p->fileNameField, p->bitrateField, p->brightnessBar,
                                 p->setButton, p->setIndicator});
  return inputs;
}

void PicturePanel::ShowPicture(QLabel* label, const Frame& frame) {
  label->setPixmap(QPixmap::fromImage(FrameImage(frame)));
}

// Called after a load and by Set's preview callback with the darkened frame; checking Source
// switches the preview back even when Result was showing.
void PicturePanel::ShowSource(const Frame& frame) {
  source_ = QPixmap::fromImage(FrameImage(frame));
  sourceButton->setChecked(true);
  ShowView();
}

// The slot's picture as libavcodec decodes it; a slot whose stream does not decode has no result to show.
void PicturePanel::ShowResult() {
  // The old result is dropped first, so a slot that no longer decodes leaves no stale picture.
  result_ = QPixmap();
  resultButton->setToolTip(QString::fromLatin1(kResultTip));
  try {
    // SlotStream gives an empty span when the slot's size, marker or length does not hold, and
    // DecodeStream then throws, so that case also lands in the catch.
    result_ = QPixmap::fromImage(FrameImage(DecodeStream(SlotStream(pictures_.Slot(kind_), kind_)).frame));
  } catch (const std::exception& e) {
    resultButton->setToolTip(
        QStringLiteral("The slot's picture cannot be shown: %1").arg(QString::fromLocal8Bit(e.what())));
  }
  resultButton->setEnabled(!result_.isNull());
  (result_.isNull() ? sourceButton : resultButton)->setChecked(true);
  ShowView();
}

void PicturePanel::ShowView() {
  // Result is shown only when checked and present; with both pixmaps null the label keeps what it
  // showed.
  const bool result = resultButton->isChecked() && !result_.isNull();
  if (result || !source_.isNull()) previewImage->setPixmap(result ? result_ : source_);
}

void PicturePanel::LoadClick() {
  ui::FileDialogRequest OpenDialog2;
  OpenDialog2.filter = QString::fromLatin1(kJpegFilter);
  OpenDialog2.initialDir = QStringLiteral(".");
  const auto path = app_.prompts().ChooseOpenFile(OpenDialog2);
  // A cancelled dialog changes nothing.
  if (!path) return;
  // Cleared before loading, so it stays off if the load fails: the new file's picture is not in
  // the slot yet.
  setIndicator->setChecked(false);
  fileNameField->setText(*path);
  try {
    const Frame canvas = pictures_.Load(kind_, path->toStdString());
    ShowPicture(fullSizeImage, canvas);
    ShowSource(canvas);
  } catch (const JpegError& e) {
    // A JPEG the decoder rejects: its error code as the message, the decoder's reason as the
    // detail.
    app_.prompts().Message(QString::fromLatin1(e.what()), ui::MessageKind::Error, {},
                           QString::fromLocal8Bit(e.detail()));
    return;
  } catch (const std::exception& e) {
    // The work file's name and the system's reason.
    app_.prompts().Error(QString::fromLocal8Bit(e.what()));
    return;
  }
  // A successful load goes straight on to Set, with the bitrate and brightness the fields hold and
  // the same confirmation.
  SetClick();
}

void PicturePanel::SetClick() {
  SetRequest request;
  request.fileNameField = fileNameField->text().toStdString();
  request.brightness = brightnessBar->value();
  request.bitrateText = bitrateField->text().toStdString();
  SetResult result;
  try {
    // Set calls preview with the darkened frame, then confirm, which asks beside this panel's
    // preview; a no gives Declined before anything is encoded.
    result = pictures_.Set(
        kind_, request,
        [this] { return app_.prompts().AskYesNoBeside(QString::fromLatin1(kMsgContinue), previewPanel); },
        [this](const Frame& darkened) { ShowSource(darkened); });
  } catch (const std::exception& e) {
    app_.prompts().Error(QString::fromLocal8Bit(e.what()));
    return;
  }
  switch (result.outcome) {
    // Nothing comes back when the file name field is empty or no picture has been loaded.
    case SetOutcome::Nothing:
    case SetOutcome::Declined:
      return;
    case SetOutcome::TooBig:
      // Red size text; the slot, the indicator and any earlier result stay as they were.
      sizeLabel->setText(QString::fromStdString(SizeAgainstLimit(kind_, result.encodedLength)));
      sizeLabel->setStyleSheet(QStringLiteral("color: #b00000;"));
      // TooBigDetail also covers a length of 0 or less, reported as no picture from the encoder.
      sizeLabel->setToolTip(QString::fromStdString(TooBigDetail(kind_, result.encodedLength)));
      app_.prompts().Message(QString::fromLatin1(kMsgTooBig), ui::MessageKind::Information, {},
                             QString::fromStdString(TooBigDetail(kind_, result.encodedLength)));
      return;
    case SetOutcome::Success:
      sizeLabel->setText(QString::fromStdString(SizeAgainstLimit(kind_, result.encodedLength)));
      sizeLabel->setStyleSheet({});
      sizeLabel->setToolTip(QStringLiteral("The encoded picture against the room in the %1 slot")
                                .arg(QString::fromLatin1(KindTitle(kind_))));
      // Decodes the slot just filled, so the preview switches to what the receiver will show.
      ShowResult();
      setIndicator->setChecked(true);
      // Emitted after the indicator is checked and before the success message.
      emit SlotFilled(kind_);
      app_.prompts().Message(QString::fromLatin1(kMsgSuccess));
      return;
  }
}

}  // namespace orvane::pictures
