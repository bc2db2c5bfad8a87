// What the transfer window tests set up around the windows: the scratch home of the test application, emptied
// for each test, a scratch working folder, recorded prompts, COM1 on ird-sim, and the platform's double-click
// interval, which decides whether a second press on Start is the second half of a double click or a Cancel.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QDir>
#include <QGuiApplication>
#include <QSettings>
#include <QStyleHints>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "transfer/sim_process.h"
#include "transfer/transfer_frame.h"
#include "ui/app_context.h"
#include "ui/tests/qt_app.h"

namespace window_test {

inline QTemporaryDir& ScratchHome() {
  TestApp();
  return TestHome();
}

// The backups folder the windows use in the scratch home.
inline QString BackupFolder() {
  return QDir(ScratchHome().path()).filePath("data/orvane/backups");
}

// No remembered options and no backups; a press on Start right after the Start press is a Cancel (the tests
// of the double-click rule set an interval of their own).
inline void FreshHome() {
  ScratchHome();
  QSettings(QString::fromLatin1(orvane::transfer::kSettingsOrganisation),
            QString::fromLatin1(orvane::transfer::kSettingsApplication))
      .clear();
  QDir(QDir(ScratchHome().path()).filePath("data")).removeRecursively();
  QGuiApplication::styleHints()->setMouseDoubleClickInterval(0);
}

// Each test in a fresh home and its own working folder, with recorded prompts; StartSim puts a simulator on
// COM1. A fixture that holds windows destroys them in its TearDown before calling this one's.
class TransferWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FreshHome();
    ASSERT_TRUE(dir.isValid());
    previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
  }
  void TearDown() override {
    QDir::setCurrent(previous);
    for (const char* port : {"ORVANE_COM1", "ORVANE_COM2", "ORVANE_COM9"}) ::unsetenv(port);
  }
  // COM1 opens a new ird-sim started with `args`.
  void StartSim(const std::vector<std::string>& args) {
    sim = std::make_unique<orvane::testing::SimProcess>(args);
    ::setenv("ORVANE_COM1", sim->path().c_str(), 1);
  }

  QTemporaryDir dir;
  QString previous;
  orvane::ui::AppContext app;
  orvane::ui::RecordingPrompts prompts;
  orvane::ui::ScopedPrompts scoped{app, prompts};
  std::unique_ptr<orvane::testing::SimProcess> sim;
};

}  // namespace window_test
