/*
 * Implements the find bar and the File menu's CSV export and database comparison. The find bar
 * runs FindInDatabase once per query and keeps the matches. FindNext then steps through them with
 * NextMatch, starting after last_. Editing the query, setting a database or calling Invalidate
 * drops the cached matches, so the next FindNext searches again. Export and comparison each ask
 * for a file through the app's prompts, stop quietly when none is chosen, and show read or write
 * failures in an error message with the reason as its detail.
 */
#include "editor/editor_tools.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>
#include <string>

#include "common/file_io.h"
#include "editor/database_report.h"
#include "ui/app_context.h"

namespace orvane::editor {

namespace {

// Converts the path to the local 8-bit encoding, which is what the file functions here receive.
std::string LocalPath(const QString& path) {
  return path.toLocal8Bit().toStdString();
}

}  // namespace

// ---- Find
// ------------------------------------------------------------------------------------------------------

FindBar::FindBar(QWidget* parent) : QWidget(parent) {
  setObjectName("findBar");
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  auto* label = new QLabel("Find:", this);
  field = new QLineEdit(this);
  field->setObjectName("findField");
  field->setPlaceholderText("name, position (19.2E), frequency (11881 V), symbol rate or PID");
  field->setClearButtonEnabled(true);
  field->setMinimumWidth(220);
  label->setBuddy(field);
  findNextButton = new QPushButton("Find next", this);
  findNextButton->setAutoDefault(false);
  findNextButton->setToolTip("F3");
  result = new QLabel(this);
  result->setObjectName("findResult");
  result->setMinimumWidth(120);
  closeButton = new QToolButton(this);
  closeButton->setText(QString::fromUtf8("\u2715"));
  closeButton->setToolTip("Close (Escape)");
  row->addWidget(label);
  row->addWidget(field, 1);
  row->addWidget(findNextButton);
  row->addWidget(result);
  row->addWidget(closeButton);

  // A new query drops both the cached matches and last_, so the next search starts from the
  // beginning; the old "n of m" text is cleared with them.
  connect(field, &QLineEdit::textChanged, this, [this] {
    Invalidate();
    last_ = {};
    result->clear();
  });
  // Enter in the field and a click on the button both run FindNext.
  connect(field, &QLineEdit::returnPressed, this, &FindBar::FindNext);
  connect(findNextButton, &QPushButton::clicked, this, &FindBar::FindNext);
  // Hiding keeps the query and the cached matches; Activate shows them again.
  connect(closeButton, &QToolButton::clicked, this, &QWidget::hide);
}

void FindBar::SetDatabase(const DATABASESATELLITETABLE* db) {
  db_ = db;
  Invalidate();
}

void FindBar::Invalidate() {
  // last_ is kept, so after a model change the next search can continue from the match shown last.
  searched_ = false;
  matches_.clear();
}

void FindBar::Activate() {
  show();
  field->setFocus(Qt::ShortcutFocusReason);
  field->selectAll();
}

void FindBar::FindNext() {
  const QByteArray query = field->text().toLatin1();  // the names' own bytes
  // A blank or whitespace-only query does not search; the bar is shown with the field focused and
  // its text selected instead.
  if (query.trimmed().isEmpty()) {
    Activate();
    return;
  }
  show();
  // Searches only on the first FindNext after an invalidation; later calls step through the cached
  // list. Without a database the list is empty, so every search reports not found.
  if (!searched_) {
    matches_ = db_ ? FindInDatabase(
                         *db_, std::string_view(query.constData(), static_cast<std::size_t>(query.size())))
                   : std::vector<FindMatch>{};
    searched_ = true;
  }
  const int next = NextMatch(matches_, last_);
  if (next < 0) {
    result->setText(QString("\"%1\" not found").arg(field->text()));
    return;
  }
  last_ = matches_[static_cast<std::size_t>(next)];
  // next is 0-based, so next == 2 reads "3 of N".
  result->setText(QString("%1 of %2").arg(next + 1).arg(matches_.size()));
  // last_ is set before the signal, so a slot that changes the model and calls Invalidate still
  // leaves the next search continuing after this match.
  emit MatchChosen(last_);
}

void FindBar::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:  // closes the bar, never the window it sits in
      hide();
      event->accept();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:  // the field has searched already; no default button of the window is pressed
      event->accept();
      return;
    default:
      // All other keys get the widget's default handling.
      QWidget::keyPressEvent(event);
  }
}

// ---- Export
// ----------------------------------------------------------------------------------------------------

bool ExportCsvDialog(ui::AppContext& app, const DATABASESATELLITETABLE& db) {
  // The caption is used both as the save dialog's title and as the error message's title.
  const QString caption = "Export CSV";
  ui::FileDialogRequest request;
  request.title = caption;
  request.filter = "CSV files|*.csv";
  request.initialDir = ".";
  request.fileName = "channels.csv";
  request.defaultSuffix = "csv";
  std::optional<QString> chosen = app.prompts().ChooseSaveFile(request);
  // No file or an empty name counts as cancelled: the function returns false and shows no message.
  if (!chosen || chosen->isEmpty()) return false;
  const QString path = *chosen;
  try {
    // The whole CSV text is built in memory before it is written. Only files::FileError is caught,
    // and its reason becomes the message's detail.
    files::WriteFileWhole(LocalPath(path), DatabaseCsv(db));
  } catch (const files::FileError& e) {
    app.prompts().Message("Cannot write " + path, ui::MessageKind::Error, caption,
                          QString::fromLocal8Bit(e.reason().c_str()));
    return false;
  }
  return true;
}

// ---- Compare
// ---------------------------------------------------------------------------------------------------

void CompareWithDialog(ui::AppContext& app, const DATABASESATELLITETABLE& db, QWidget* parent) {
  const QString caption = "Compare with";
  ui::FileDialogRequest request;
  request.title = caption;
  request.filter = "*.tpd|*.tpd";
  request.initialDir = ".";
  const std::optional<QString> chosen = app.prompts().ChooseOpenFile(request);
  if (!chosen || chosen->isEmpty()) return;
  const std::string path = LocalPath(*chosen);

  // The table is too large for the stack. It lives on the heap and is freed when the function
  // returns on any path.
  const auto other = std::make_unique<DATABASESATELLITETABLE>();  // about 29 MB
  const std::string error = ReadDatabaseFile(path, *other);
  // An empty string from ReadDatabaseFile means the file was read; anything else is shown as the
  // reason, and no comparison is made.
  if (!error.empty()) {
    app.prompts().Message("Cannot compare with " + *chosen, ui::MessageKind::Error, caption,
                          QString::fromLocal8Bit(error.c_str()));
    return;
  }
  // The diff is computed once and feeds both the report and the summary. The report names the
  // model "the editor" and the other side by its path.
  const DatabaseDiff diff = CompareDatabases(db, *other);
  const std::string report = DiffReport(db, *other, diff, "the editor", path);

  // The dialog lives on the stack; widgets created with &dialog as parent are deleted along with
  // it.
  QDialog dialog(parent);
  // Tests find the report window by this name.
  dialog.setObjectName(kCompareReportName);
  dialog.setWindowTitle("Compare with " + QFileInfo(*chosen).fileName());
  auto* column = new QVBoxLayout(&dialog);
  auto* summary = new QLabel(QString::fromStdString(DiffSummary(diff)).trimmed(), &dialog);
  summary->setObjectName("compareSummary");
  summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* text = new QPlainTextEdit(&dialog);
  text->setObjectName("compareText");
  text->setReadOnly(true);
  text->setLineWrapMode(QPlainTextEdit::NoWrap);
  // A fixed-pitch font and no wrapping keep the report's columns aligned, one line per row.
  text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  text->setPlainText(QString::fromStdString(report));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
  // The Close button emits rejected, which closes the dialog through reject.
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  column->addWidget(summary);
  column->addWidget(text, 1);
  column->addWidget(buttons);
  dialog.resize(780, 520);
  app.ShowModal(dialog);
}

}  // namespace orvane::editor
