// The main window both variants are: a panel with a row of bitmap buttons, one per tool, laid out from a
// table, and the hidden Memo1 with the encoder's 55 parameter lines, written to the parameter file whenever
// the window is shown. The editor, the picture tool and Exit are the same on both; what the third button
// opens (and the second window's "Key Setting") is each window's own.
#pragma once

#include <QPushButton>
#include <QSize>
#include <QStyle>
#include <QWidget>
#include <span>

#include "ui/app_context.h"

class QFrame;
class QPlainTextEdit;

namespace orvane::shell {

// One button of the row, left to right.
struct MainButton {
  const char* name;  // the component's name
  const char* caption;
  QStyle::StandardPixmap icon;
  int width;
};

class MainWindow : public QWidget {
 public:
  // Becoming the focused window by being shown: writes the parameter file. A modal tool window closing hands
  // the focus back without a show.
  void FormActivate();
  void btnOrvaneClick();
  void btnIRDUploadClick();
  virtual void btnIRDDownloadClick() = 0;
  // Only this window closes; when it is the main window the program shows, the program ends with it.
  void btnProgreamExitClick();

  QFrame* Panel1;
  QPushButton *btnOrvane, *btnIRDUpload, *btnIRDDownload, *btnProgreamExit;
  QPlainTextEdit* Memo1;  // hidden: the encoder's parameter lines

 protected:
  MainWindow(ui::AppContext& app, const char* name, QSize clientSize, std::span<const MainButton> buttons,
             QWidget* parent);
  // The button of the row named `name`.
  QPushButton* Button(const char* name) const;
  // Shows the tool window T modally.
  template <class T>
  void ShowTool() {
    app_.ShowModal(app_.windows().Get<T>());
  }
  void showEvent(QShowEvent* event) override;

  ui::AppContext& app_;
};

}  // namespace orvane::shell
