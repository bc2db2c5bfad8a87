/*
 * Builds the shared main window from a button table and writes the encoder parameter file from the
 * hidden memo whenever the program shows the window. The constructor lays out the panel and its
 * buttons, then finds the four common buttons by object name and connects them. showEvent centres
 * the window and calls FormActivate, which turns the memo text back into Latin-1 lines for
 * WriteParameterFile. Tool windows are taken from the context's window set and shown modally.
 */
#include "shell/main_window_parts.h"

#include <QFrame>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShowEvent>
#include <exception>
#include <string>
#include <vector>

#include "common/latin1.h"
#include "editor/EditSatelliteTransponder.h"
#include "pictures/UploadMain.h"
#include "shell/encoder_parameter_file.h"

namespace orvane::shell {

namespace {
// The gap around and between buttons. For the IRD Tool table, 210+150+150+115 = 625 plus five gaps
// of 4 gives its 645 width, and each button is 56 - 2*4 = 48 high.
constexpr int kPanelMargin = 4;
}

MainWindow::MainWindow(ui::AppContext& app, const char* name, QSize clientSize,
                       std::span<const MainButton> buttons, QWidget* parent)
    : QWidget(parent), app_(app) {
  setObjectName(QString::fromLatin1(name));
  setWindowTitle(QStringLiteral("IRD Tool"));
  setFixedSize(clientSize);
  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Panel1->setGeometry(0, 0, clientSize.width(), clientSize.height());
  // Side by side; with the margins the widths fill the client width.
  int left = kPanelMargin;
  for (const MainButton& b : buttons) {
    auto* button = new QPushButton(style()->standardIcon(b.icon), QString::fromLatin1(b.caption), Panel1);
    button->setObjectName(QString::fromLatin1(b.name));
    button->setAutoDefault(false);
    button->setGeometry(left, kPanelMargin, b.width, clientSize.height() - 2 * kPanelMargin);
    // left grows by each width plus one margin, so that table's buttons start at 4, 218, 372 and
    // 526.
    left += b.width + kPanelMargin;
  }
  // Found by object name among Panel1's direct children, so each of these four names must appear
  // in the table a window passes.
  btnOrvane = Button("btnOrvane");
  btnIRDUpload = Button("btnIRDUpload");
  btnIRDDownload = Button("btnIRDDownload");
  btnProgreamExit = Button("btnProgreamExit");
  connect(btnOrvane, &QPushButton::clicked, this, &MainWindow::btnOrvaneClick);
  connect(btnIRDUpload, &QPushButton::clicked, this, &MainWindow::btnIRDUploadClick);
  connect(btnIRDDownload, &QPushButton::clicked, this, &MainWindow::btnIRDDownloadClick);
  connect(btnProgreamExit, &QPushButton::clicked, this, &MainWindow::btnProgreamExitClick);

  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  QStringList lines;
  for (const auto line : encoder::kParameterLines) lines << text::FromLatin1(line);
  Memo1->setPlainText(lines.join(QLatin1Char('\n')));
  Memo1->setVisible(false);
}

QPushButton* MainWindow::Button(const char* name) const {
  return Panel1->findChild<QPushButton*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
}

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A show raised by the window system, such as a restore from minimized, skips the centring and
  // the file write; only the program's own show() reaches them.
  if (event->spontaneous()) return;
  // Centred on the screen.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  FormActivate();
}

void MainWindow::FormActivate() {
  std::vector<std::string> lines;
  // Splitting on '\n' undoes the join in the constructor, one string per parameter line.
  for (const QString& line : Memo1->toPlainText().split(QLatin1Char('\n')))
    lines.push_back(text::ToLatin1(line));
  try {
    encoder::WriteParameterFile(encoder::ParameterFilePath(), lines);
  } catch (const std::exception& e) {
    // A failed write becomes an error message instead of an exception leaving showEvent.
    app_.prompts().Error(QString::fromLocal8Bit(e.what()));
  }
}

void MainWindow::btnOrvaneClick() {
  ShowTool<TfrmEditSatTP>();
}

void MainWindow::btnIRDUploadClick() {
  ShowTool<orvane::pictures::TfrmIRDUploader>();
}

void MainWindow::btnProgreamExitClick() {
  close();
}

}  // namespace orvane::shell
