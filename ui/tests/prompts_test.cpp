/*
 * Tests filter conversion, the default-suffix rule, the recorder's scripted answers and log, and
 * the real boxes. The recorder is checked through an AppContext and ScopedPrompts, which must put
 * the real prompts back when the scope ends. The real boxes are closed by a timer that looks for
 * the active modal box, records its title and texts, and rejects it. This shows the title, the
 * short detail and the cut-down long detail.
 */
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QTimer>
#include <cstdlib>

#include "ui/app_context.h"
#include "ui/tests/qt_app.h"

using namespace orvane::ui;

TEST(Prompts, ProgramFiltersBecomeQtFilters) {
  EXPECT_EQ(ToQtFilter("*.tpd|*.tpd"), "*.tpd (*.tpd)");
  EXPECT_EQ(ToQtFilter("rom.bin|*.bin|All|*.*"), "rom.bin (*.bin);;All (*.*)");
  EXPECT_EQ(ToQtFilter("Pictures|*.jpg;*.jpeg"), "Pictures (*.jpg *.jpeg)");
  // Because the description already ends in " (*.csv)", the pattern is not added again.
  EXPECT_EQ(ToQtFilter("CSV files (*.csv)|*.csv"), "CSV files (*.csv)");  // named once, not twice
}

TEST(Prompts, SaveDialogsAddTheDefaultSuffixToANameWithoutOne) {
  struct Case {
    const char* chosen;
    const char* suffix;
    const char* result;
  };
  // Each case is checked on the bare rule and through RecordingPrompts::ChooseSaveFile, so the
  // recorder follows the same rule.
  for (const Case& c : {Case{"mine", "tpd", "mine.tpd"}, Case{"dir.d/mine", "tpd", "dir.d/mine.tpd"},
                        Case{"mine.dat", "tpd", "mine.dat"}, Case{"mine", "", "mine"}}) {
    EXPECT_EQ(WithDefaultSuffix(c.chosen, c.suffix), c.result) << c.chosen;
    RecordingPrompts rec;
    rec.files = {QString(c.chosen)};
    FileDialogRequest request;
    request.defaultSuffix = c.suffix;
    EXPECT_EQ(rec.ChooseSaveFile(request), QString(c.result)) << c.chosen;
  }
}

TEST(Prompts, RecorderAnswersFromItsScriptAndIsInstalledForAScope) {
  RecordingPrompts rec;
  rec.answers = {true};
  rec.files = {QString("a.tpd")};
  AppContext app;
  Prompts* const real = &app.prompts();
  {
    ScopedPrompts scope(app, rec);
    Prompts& p = app.prompts();
    p.Message("Success");
    EXPECT_TRUE(p.AskYesNo("Continue processing ?"));
    // The single scripted answer is spent, so this gets No.
    EXPECT_FALSE(p.AskYesNo("again"));  // nothing scripted: No
    EXPECT_EQ(p.ChooseOpenFile({}), QString("a.tpd"));
    // files held only "a.tpd", which the open dialog took.
    EXPECT_EQ(p.ChooseSaveFile({}), std::nullopt);  // nothing scripted: cancelled
    p.Error("File not found");
    // The queues are refilled mid-test; the recorder reads them at each call.
    rec.fileLists = {QStringList{"a.xml", "b.xml"}};
    rec.files = {QString("dvb-s")};
    EXPECT_EQ(p.ChooseOpenFiles({}), QStringList({"a.xml", "b.xml"}));
    // fileLists is empty again, so this call is cancelled.
    EXPECT_EQ(p.ChooseOpenFiles({}), std::nullopt);
    EXPECT_EQ(p.ChooseFolder({}), QString("dvb-s"));
  }
  EXPECT_EQ(&app.prompts(), real);
  EXPECT_EQ(rec.Messages(), QStringList({"Success", "File not found"}));
  // The nine entries are: a message, two questions, open, save, the error, two open-files dialogs
  // and the folder dialog. The error is at index 5.
  ASSERT_EQ(rec.log.size(), 9u);
  EXPECT_EQ(rec.log[5].kind, MessageKind::Error);
  EXPECT_EQ(rec.log[8].type, RecordingPrompts::Entry::Type::FolderDialog);
}

// Every box the real prompts show carries the program's name as its title, whatever window asks.
TEST(Prompts, EveryBoxIsTitledOrvane) {
  TestApp();
  QStringList titles, informative, detailed;
  QTimer closer;
  // Every 10 ms the timer rejects whichever box is modal, so each exec() below returns.
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      titles << box->windowTitle();
      informative << box->informativeText();
      detailed << box->detailedText();
      // When ORVANE_SHOTS names a folder, each box is saved there as box-N.png.
      if (const char* dir = std::getenv("ORVANE_SHOTS"))
        box->grab().save(QString("%1/box-%2.png").arg(dir).arg(titles.size()));
      box->reject();
    }
  });
  closer.start(10);
  QtPrompts qt;
  Prompts& prompts = qt;
  prompts.Message("Success");
  prompts.Message("Cannot write x.csv", MessageKind::Error, "Export CSV", "No space left on device");
  prompts.Message("Passed over", MessageKind::Warning);
  prompts.AskYesNo("Continue processing ?", "Upload picture");
  prompts.AskSaveDiscardCancel("Save them first?", "satcodx data");
  // A long detail (a line per satellite of a large download) keeps the buttons on the screen.
  QStringList lines;
  for (int i = 1; i <= 40; ++i)
    lines << QString("Satellite %1 (E %1): failed, the server answered 404").arg(i);
  prompts.AskYesNo("40 of 40 listings could not be fetched. Import the listings on disk anyway?", {},
                   lines.join('\n'));
  // Six boxes were shown, and all are titled "Orvane".
  EXPECT_EQ(titles, QStringList(6, "Orvane"));
  EXPECT_EQ(informative[1], "No space left on device");
  // A one-line detail stays in the informative text, with nothing behind the details button.
  EXPECT_EQ(detailed[1], "");
  // Fifteen newlines: fourteen between the 15 lines shown and one before "...".
  EXPECT_EQ(informative[5].count('\n'), 15);  // the first 15 lines and "..."
  EXPECT_EQ(detailed[5], lines.join('\n'));
}
