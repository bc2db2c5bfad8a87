// The picture panel both picture windows place: what it shows after Set, the words under its messages, the
// brightness value and where it asks "Continue processing ?".
#include "pictures/picture_panel.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include "pictures/library_encoder.h"
#include "pictures/picture_decoder.h"
#include "pictures/tests/picture_test_support.h"
#include "ui/app_context.h"
#include "ui/tests/qt_app.h"

using namespace orvane::pictures;
using orvane::ui::RecordingPrompts;

namespace {

// Three panels in a window as wide as the picture windows, over an encoder of the test's choosing.
struct Host : QWidget, PicturePanels {
  Host(orvane::ui::AppContext& app, Encoder& encoder) : pictures(0x00, encoder) {
    setFixedSize(792, 340);
    PlacePanels(this, app, pictures, {QStringLiteral("3000000"), 30}, 6, 6, 258, 326, 6);
  }
  PictureSet pictures;
};

QImage Shown(const QLabel* label) {
  return label->pixmap().toImage().convertToFormat(QImage::Format_RGB888);
}
QImage AsShown(const Frame& frame) {
  return QPixmap::fromImage(FrameImage(frame)).toImage().convertToFormat(QImage::Format_RGB888);
}

class PicturePanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    ASSERT_TRUE(dir.isValid());
    previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    ::setenv("ORVANE_WINDIR", dir.path().toLocal8Bit().constData(), 1);  // the encoder's built-in parameters
    picture_test::WriteFile(
        dir.filePath("photo.jpg").toStdString(), picture_test::MakeJpeg(320, 240, 3, [](int x, int y, int c) {
          return static_cast<std::uint8_t>(c == 0 ? x * 3 / 4 : c == 1 ? y : (x ^ y) & 0xFF);
        }));
  }
  void TearDown() override {
    QDir::setCurrent(previous);
    ::unsetenv("ORVANE_WINDIR");
  }
  void Load(PicturePanel* panel, const QString& file, bool yes = true) {
    prompts.files.push_back(dir.filePath(file));
    prompts.answers.push_back(yes);
    panel->loadButton->click();
  }

  QTemporaryDir dir;
  QString previous;
  orvane::ui::AppContext app;
  RecordingPrompts prompts;
  orvane::ui::ScopedPrompts scoped{app, prompts};
};

TEST_F(PicturePanelTest, AfterSetThePreviewShowsWhatTheReceiverWillShowAndTheSourceOnRequest) {
  auto encoder = MakeLibraryEncoder();
  Host host(app, *encoder);
  PicturePanel* panel = host.Panel5;  // Main Menu, the smaller slot
  EXPECT_FALSE(panel->resultButton->isEnabled());
  EXPECT_TRUE(panel->sizeLabel->text().isEmpty());

  Load(panel, "photo.jpg");
  EXPECT_EQ(prompts.Messages(), QStringList{"Success"});
  // Asked beside the preview it is about.
  ASSERT_EQ(prompts.log.size(), 3u);
  EXPECT_EQ(prompts.log[1].text, "Continue processing ?");
  EXPECT_EQ(prompts.log[1].keepInSight, panel->previewPanel);

  const auto stream = SlotStream(host.pictures.Slot(PictureKind::MainMenu), PictureKind::MainMenu);
  ASSERT_FALSE(stream.empty());
  EXPECT_EQ(panel->sizeLabel->text(), QString::fromStdString(SizeAgainstLimit(
                                          PictureKind::MainMenu, static_cast<std::int32_t>(stream.size()))));
  EXPECT_TRUE(panel->sizeLabel->text().endsWith(" of 18,400 bytes"))
      << panel->sizeLabel->text().toStdString();
  ASSERT_TRUE(panel->resultButton->isEnabled());
  EXPECT_TRUE(panel->resultButton->isChecked());
  const QImage decoded = AsShown(DecodeStream(stream).frame);
  EXPECT_EQ(Shown(panel->previewImage), decoded);

  // The source is the darkened picture the encoder got; it is not the decoded one.
  Frame darkened(host.pictures.Source(PictureKind::MainMenu));
  for (auto& v : darkened) v = Darken(v, 30);
  panel->sourceButton->click();
  EXPECT_TRUE(panel->sourceButton->isChecked());
  EXPECT_EQ(Shown(panel->previewImage), AsShown(darkened));
  EXPECT_NE(Shown(panel->previewImage), decoded);
  panel->resultButton->click();
  EXPECT_EQ(Shown(panel->previewImage), decoded);

  // Declined with another brightness: the preview shows that source, the result is still the slot's.
  prompts.answers.push_back(false);
  panel->brightnessBar->setValue(80);
  panel->setButton->click();
  EXPECT_TRUE(panel->sourceButton->isChecked());
  panel->resultButton->click();
  EXPECT_EQ(Shown(panel->previewImage), decoded);

  if (const char* grabDir = std::getenv("ORVANE_GRAB_DIR")) {
    host.show();
    QApplication::processEvents();
    host.grab().save(QDir(grabDir).filePath("picture_panels_result.png"));
  }
}

TEST_F(PicturePanelTest, PlainWordsUnderTooBigAndJpegErrorsAndTheBrightnessBesideItsBar) {
  picture_test::FakeEncoder encoder;
  Host host(app, encoder);
  PicturePanel* panel = host.Panel3;
  EXPECT_EQ(panel->brightnessValue->text(), "30");
  panel->brightnessBar->setValue(57);
  EXPECT_EQ(panel->brightnessValue->text(), "57");

  encoder.length = 23520;
  Load(panel, "photo.jpg");
  ASSERT_EQ(prompts.Messages(), QStringList{"Too Big Compressed Size"});
  EXPECT_EQ(prompts.log.back().detail, QString::fromStdString(TooBigDetail(PictureKind::Opening, 23520)));
  EXPECT_EQ(panel->sizeLabel->text(), "23,520 of 23,520 bytes");
  EXPECT_FALSE(panel->resultButton->isEnabled());
  EXPECT_TRUE(panel->sourceButton->isChecked());
  if (const char* grabDir = std::getenv("ORVANE_GRAB_DIR"))
    host.grab().save(QDir(grabDir).filePath("picture_panel_too_big.png"));

  // A stream the decoder cannot read (the fake's bytes) fills the slot; there is just no result to show.
  prompts.log.clear();
  encoder.length = 5000;
  prompts.answers.push_back(true);
  panel->setButton->click();
  EXPECT_EQ(prompts.Messages(), QStringList{"Success"});
  EXPECT_EQ(panel->sizeLabel->text(), "5,000 of 23,520 bytes");
  EXPECT_FALSE(panel->resultButton->isEnabled());
  EXPECT_TRUE(panel->sourceButton->isChecked());
  EXPECT_FALSE(panel->previewImage->pixmap().isNull());

  prompts.log.clear();
  picture_test::WriteFile(dir.filePath("bad.jpg").toStdString(), {'n', 'o', 'p', 'e'});
  prompts.files.push_back(dir.filePath("bad.jpg"));
  panel->loadButton->click();
  ASSERT_EQ(prompts.Messages().size(), 1);
  EXPECT_TRUE(prompts.Messages()[0].startsWith("JPEG error #"));
  EXPECT_EQ(prompts.log.back().kind, orvane::ui::MessageKind::Error);
  EXPECT_TRUE(prompts.log.back().detail.startsWith("The file is not a JPEG file the decoder can read"))
      << prompts.log.back().detail.toStdString();
}

TEST_F(PicturePanelTest, TheQuestionStaysOffTheMainMenuPreview) {
  // With the real boxes: the Main Menu panel sits in the middle, where a centred box would cover it.
  picture_test::FakeEncoder encoder;
  Host host(app, encoder);
  host.show();
  host.move(host.screen()->availableGeometry().center() - host.rect().center());
  QApplication::processEvents();
  orvane::ui::QtPrompts real;
  orvane::ui::ScopedPrompts useReal(app, real);
  const QRect preview(host.Panel5->previewPanel->mapToGlobal(QPoint(0, 0)),
                      host.Panel5->previewPanel->size());

  QRect asked;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    asked = box->frameGeometry();
    if (const char* grabDir = std::getenv("ORVANE_GRAB_DIR")) {
      // The whole screen, box and window painted (run on a real display, e.g. under xvfb-run, to see it).
      QEventLoop painted;
      QTimer::singleShot(500, &painted, &QEventLoop::quit);
      painted.exec();
      box->screen()->grabWindow(0).save(QDir(grabDir).filePath("picture_question_beside.png"));
    }
    box->button(QMessageBox::No)->click();
  });
  host.edMainMenuPicTxt->setText(dir.filePath("photo.jpg"));
  host.pictures.Load(PictureKind::MainMenu, dir.filePath("photo.jpg").toStdString());
  host.Button3Click();
  EXPECT_FALSE(asked.isEmpty());
  EXPECT_FALSE(asked.intersects(preview));
  EXPECT_EQ(encoder.calls, 0);  // No: nothing encoded
}

}  // namespace
