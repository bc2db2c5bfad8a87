// What the transfer window tests set up around the windows: the scratch home of the test application, emptied
// for each test, and the platform's double-click interval, which decides whether a second press on Start is
// the second half of a double click or a Cancel.
#pragma once

#include <QDir>
#include <QGuiApplication>
#include <QSettings>
#include <QStyleHints>
#include <QTemporaryDir>

#include "transfer/transfer_frame.h"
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

}  // namespace window_test
