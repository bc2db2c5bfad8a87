// What the transfer window tests set up around the windows: a scratch home, so that no test reads or writes
// the user's own settings or backups (QSettings takes its folder once per process, so the folder is one per
// test binary and each test starts with it empty), and the platform's double-click interval, which decides
// whether a second press on Start is the second half of a double click or a Cancel.
#pragma once

#include <QDir>
#include <QGuiApplication>
#include <QSettings>
#include <QStyleHints>
#include <QTemporaryDir>
#include <cstdlib>

#include "transfer/transfer_frame.h"

namespace window_test {

inline QTemporaryDir& ScratchHome() {
  static QTemporaryDir dir;
  static const bool set = [] {
    ::setenv("XDG_CONFIG_HOME", QDir(dir.path()).filePath("config").toLocal8Bit().constData(), 1);
    ::setenv("XDG_DATA_HOME", QDir(dir.path()).filePath("data").toLocal8Bit().constData(), 1);
    return true;
  }();
  (void)set;
  return dir;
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
