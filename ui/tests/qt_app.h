// One QApplication for all window tests of a binary (offscreen platform, set by ctest), in a scratch home:
// the settings the windows remember, the backups folder and the parameter folder lie in a temporary folder of
// the binary's own, so that no test reads or writes the user's. (QSettings takes its folder once per
// process.)
#pragma once

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>

inline QTemporaryDir& TestHome() {
  static QTemporaryDir dir;
  return dir;
}

inline QApplication& TestApp() {
  static int argc = 1;
  static char name[] = "orvane-test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("XDG_CONFIG_HOME", QDir(TestHome().path()).filePath("config").toLocal8Bit().constData(), 1);
    ::setenv("XDG_DATA_HOME", QDir(TestHome().path()).filePath("data").toLocal8Bit().constData(), 1);
    return new QApplication(argc, argv);
  }();
  return *app;
}
