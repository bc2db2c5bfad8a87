// A question about a picture is placed beside the picture, never over it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include "ui/prompts.h"
#include "ui/tests/qt_app.h"

using namespace orvane::ui;

// Screen 1000x800 and box 300x150. Each case makes an earlier side impossible in turn, and the
// last checks that clamping onto the screen keeps the box clear of the widget.
TEST(PlaceBeside, RightLeftBelowAboveThenWhatCoversLeast) {
  const QRect screen(0, 0, 1000, 800);
  const QSize box(300, 150);
  struct Case {
    const char* what;
    QRect keep;
    QPoint want;
  } cases[] = {
      {"room on the right", {100, 100, 240, 200}, {348, 124}},
      {"at the right edge: left", {700, 100, 240, 200}, {392, 124}},
      {"as wide as the screen: below", {50, 100, 900, 200}, {349, 308}},
      {"wide and low: above", {50, 600, 900, 190}, {349, 442}},
      {"beside, at the top: kept on the screen", {100, 0, 240, 60}, {348, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PlaceBeside(c.keep, box, screen), c.want) << c.what;
    // Besides the exact point, each result must leave the widget uncovered.
    EXPECT_FALSE(QRect(PlaceBeside(c.keep, box, screen), box).intersects(c.keep)) << c.what;
  }
  // Nowhere free: above covers 50 rows of the picture, every other side more.
  const QRect small(0, 0, 800, 600), big(100, 100, 600, 450);
  // No side fits on the 800x600 screen, so the candidate covering least of the widget wins.
  EXPECT_EQ(PlaceBeside(big, box, small), QPoint(249, 0));
}

TEST(PlaceBeside, TheRealBoxStaysOffThePictureAndAnswers) {
  TestApp();
  QWidget window;
  window.setGeometry(QRect(QPoint(0, 0), QSize(600, 300)));
  // The window is centred on the available screen, so there is room beside the picture for the
  // box.
  window.move(window.screen()->availableGeometry().center() - window.rect().center());
  QWidget picture(&window);
  picture.setGeometry(20, 40, 242, 202);
  window.show();
  // Processing events lets the window show before mapToGlobal is read, so keep holds real screen
  // coordinates.
  QApplication::processEvents();
  const QRect keep(picture.mapToGlobal(QPoint(0, 0)), picture.size());

  QtPrompts prompts;
  for (const bool yes : {true, false}) {
    QRect shown;
    QString text;
    // A zero timer fires inside the box's exec() loop, after showEvent has moved it.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      // frameGeometry includes the title bar, as the placement does.
      shown = box->frameGeometry();
      text = box->text();
      box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
    });
    // The loop runs twice, checking both Yes and No.
    EXPECT_EQ(prompts.AskYesNoBeside("Continue processing ?", &picture), yes);
    EXPECT_EQ(text, "Continue processing ?");
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_FALSE(shown.intersects(keep))
        << "box " << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
  }

  // The recorder notes which widget the question was to keep in sight.
  RecordingPrompts rec;
  rec.answers = {true};
  // The recorder takes its answer from answers, as AskYesNo would.
  EXPECT_TRUE(rec.AskYesNoBeside("Continue processing ?", &picture));
  ASSERT_EQ(rec.log.size(), 1u);
  EXPECT_EQ(rec.log[0].type, RecordingPrompts::Entry::Type::Question);
  EXPECT_EQ(rec.log[0].keepInSight, &picture);
}
