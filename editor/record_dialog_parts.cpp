/*
 * Builds a record dialog from its form: a raised caption panel and an input for each row, stacked
 * at fixed pixel positions, with Save and Cancel centered below and the window size fixed to fit.
 * Validators and length limits make each input accept only what its row's kind allows. On every
 * non-spontaneous show, FormActivate loads the dialog's stored values into the inputs; Save writes
 * them back according to row kind and accepts, while Cancel rejects. The inputs are kept in form
 * order, and both passes rely on input r matching form row r.
 */
#include "editor/record_dialog_parts.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QStyle>
#include <QValidator>
#include <algorithm>

#include "common/latin1.h"
#include "editor/editor_core.h"

namespace orvane::editor {

namespace {

constexpr int kMargin = 12;
constexpr int kRowHeight = 26;
constexpr int kRowStep = 34;
constexpr int kPanelWidth = 190;
constexpr int kInputWidth = 170;
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 30;
// The width is 12 + 190 + 8 + 170 + 12 = 392 pixels: margin, panel, gap, input, margin.
constexpr int kWidth = kMargin + kPanelWidth + 8 + kInputWidth + kMargin;

int RowTop(int row) {
  // Row 2 starts at 12 + 2 * 34 = 80, which leaves 8 pixels between rows of height 26.
  return kMargin + row * kRowStep;
}
int ButtonTop(int rows) {
  // The buttons sit 8 pixels below where the next row would start; after three rows that is 12 + 3
  // * 34 + 8 = 122.
  return RowTop(rows) + 8;
}

// Whole numbers 0 to `max`, digits only. What still arrives otherwise (text set by a program, an empty field)
// is read with the row's fallback.
class NumberValidator : public QValidator {
 public:
  NumberValidator(std::uint32_t max, QObject* parent) : QValidator(parent), max_(max) {}
  State validate(QString& input, int&) const override {
    // An empty field is allowed while typing so it can be cleared; Save then reads it with the
    // row's fallback.
    if (input.isEmpty()) return Intermediate;
    std::uint64_t value = 0;
    for (const QChar c : input) {
      if (c < QLatin1Char('0') || c > QLatin1Char('9')) return Invalid;
      value = value * 10 + static_cast<std::uint64_t>(c.unicode() - '0');
      // The check runs after each digit, so the 64-bit value never overflows; with a max of 255,
      // typing 256 is refused at its third digit, and leading zeros pass.
      if (value > max_) return Invalid;
    }
    return Acceptable;
  }

 private:
  std::uint64_t max_;
};

// A decimal degree East, below 360, with a point and at most two decimals ("19.2").
class DegreeValidator : public QValidator {
 public:
  explicit DegreeValidator(QObject* parent) : QValidator(parent) {}
  State validate(QString& input, int&) const override {
    static const QRegularExpression form(QStringLiteral("^(\\d{0,3})(\\.\\d{0,2})?$"));
    const QRegularExpressionMatch m = form.match(input);
    // A whole part of kDegreesInCircle or more is refused outright, as is anything other than
    // digits and one point.
    if (!m.hasMatch() || m.captured(1).toInt() >= kDegreesInCircle) return Invalid;
    // An empty field, ".5" (no whole digits) and "12." are accepted only as unfinished, while
    // "19.25" is complete.
    return m.captured(1).isEmpty() || input.endsWith(QLatin1Char('.')) ? Intermediate : Acceptable;
  }
};

// A name of Latin-1 characters (the bytes the model stores), at most `maxLength` of them.
void TakeName(QLineEdit* edit, std::size_t maxLength) {
  static const QRegularExpression latin1(QStringLiteral("^[\\x{0001}-\\x{00FF}]*$"));
  // Only character codes 1 to 255 pass, so NUL and any character outside Latin-1 cannot be typed;
  // the edit owns the validator.
  edit->setValidator(new QRegularExpressionValidator(latin1, edit));
  edit->setMaxLength(static_cast<int>(maxLength));
}

// Shows a stored name; a longer one than the field takes (read from an older file) is shown whole, never cut
// by the field.
void ShowName(QLineEdit* edit, const std::string& name, std::size_t maxLength) {
  // On each show the limit becomes the larger of the field's limit and the name's length, so no
  // stored byte is cut and shorter names get the field's limit back.
  edit->setMaxLength(static_cast<int>(std::max(maxLength, name.size())));
  edit->setText(text::FromLatin1(name));
}

QWidget* Input(QDialog* dialog, const RecordRow& row, int index) {
  QWidget* input = nullptr;
  if (row.kind == RowKind::Choice) {
    auto* box = new QComboBox(dialog);
    // Choices are added in table order, so a combo's index equals the stored index.
    for (const char* choice : row.choices) box->addItem(QString::fromLatin1(choice));
    input = box;
  } else {
    // The initial text shows only until FormActivate replaces it on the first show.
    auto* edit = new QLineEdit(QString::fromLatin1(row.initialText), dialog);
    if (row.kind == RowKind::Number) edit->setValidator(new NumberValidator(row.limit, edit));
    if (row.kind == RowKind::EastDegree) edit->setValidator(new DegreeValidator(edit));
    if (row.kind == RowKind::Name) TakeName(edit, row.limit);
    input = edit;
  }
  input->setObjectName(QString::fromLatin1(row.input));
  // Placed to the right of the panel, at the same top.
  input->setGeometry(kMargin + kPanelWidth + 8, RowTop(index), kInputWidth, kRowHeight);
  return input;
}

QPushButton* Button(QDialog* dialog, const char* name, const QString& caption, QStyle::StandardPixmap icon,
                    int left, int rows) {
  auto* button = new QPushButton(dialog->style()->standardIcon(icon), caption, dialog);
  button->setObjectName(QString::fromLatin1(name));
  // Without auto-default, a focused Cancel does not take Enter; only Save is the default button.
  button->setAutoDefault(false);
  button->setGeometry(left, ButtonTop(rows), kButtonWidth, kButtonHeight);
  return button;
}

}  // namespace

RecordDialogBase::RecordDialogBase(const RecordForm& form, QWidget* parent) : QDialog(parent) {
  setObjectName(QString::fromLatin1(form.name));
  setWindowTitle(QString::fromLatin1(form.caption));
  int index = 0;
  // Panels and inputs are appended in form order, so index r in both vectors is form row r.
  for (const RecordRow& row : form.rows) {
    auto* panel = new QLabel(QString::fromLatin1(row.caption), this);
    panel->setObjectName(QString::fromLatin1(row.panel));
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setAlignment(Qt::AlignCenter);
    panel->setGeometry(kMargin, RowTop(index), kPanelWidth, kRowHeight);
    panels_.push_back(panel);
    inputs_.push_back(Input(this, row, index));
    ++index;
  }
  const int rows = index;
  save_ = Button(this, form.saveButton, QStringLiteral("Save"), QStyle::SP_DialogSaveButton,
                 kWidth / 2 - kButtonWidth - 6, rows);
  save_->setDefault(true);  // Enter in any input saves the record
  cancel_ = Button(this, form.cancelButton, QStringLiteral("Cancel"), QStyle::SP_DialogCancelButton,
                   kWidth / 2 + 6, rows);
  // With three rows the height is 122 + 30 + 12 = 164 pixels.
  setFixedSize(kWidth, ButtonTop(rows) + kButtonHeight + kMargin);
}

QLabel* RecordDialogBase::Panel(int row) const {
  return panels_.at(static_cast<std::size_t>(row));
}

QLineEdit* RecordDialogBase::Edit(int row) const {
  // Returns null when the row's input is a combo; at() throws for a row outside the form.
  return qobject_cast<QLineEdit*>(inputs_.at(static_cast<std::size_t>(row)));
}

QComboBox* RecordDialogBase::Choice(int row) const {
  return qobject_cast<QComboBox*>(inputs_.at(static_cast<std::size_t>(row)));
}

void RecordDialogBase::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous shows, such as restoring a minimized window, do not reload, so unsaved edits in
  // the inputs survive.
  if (!event->spontaneous()) FormActivate();
}

void RecordDialogBase::FormActivate() {
  EditResult = -1;
  RecordValues& values = Stored();
  // Copies the span, not the rows.
  const auto rows = values.Form().rows;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    QWidget* input = inputs_[r];
    switch (rows[r].kind) {
      case RowKind::Choice: {
        auto* box = qobject_cast<QComboBox*>(input);
        const std::int32_t i = values.Number(r);
        box->setCurrentIndex(i >= 0 && i < box->count() ? i : -1);  // an index not in the list: no row
        break;
      }
      case RowKind::Name:
        ShowName(qobject_cast<QLineEdit*>(input), values.Text(r), rows[r].limit);
        break;
      case RowKind::Number:
      case RowKind::EastDegree:
        // Numbers and degrees go through ShownText, so a degree stored in tenths appears as its
        // decimal text.
        qobject_cast<QLineEdit*>(input)->setText(QString::fromStdString(values.ShownText(r)));
        break;
    }
  }
  // Focus goes to the first row's input so typing starts there.
  if (!inputs_.empty()) inputs_.front()->setFocus();
}

void RecordDialogBase::Save() {
  RecordValues& values = Stored();
  const auto rows = values.Form().rows;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    QWidget* input = inputs_[r];
    switch (rows[r].kind) {
      case RowKind::Choice:
        // Stores -1 when nothing is chosen; the adapters' Read turns that back into the previous
        // index.
        values.SetNumber(r, qobject_cast<QComboBox*>(input)->currentIndex());
        break;
      case RowKind::Name:
        values.SetText(r, text::ToLatin1(qobject_cast<QLineEdit*>(input)->text()));
        break;
      case RowKind::Number:
      case RowKind::EastDegree:
        // Text that is not a number is handled by TakeText, not refused here.
        values.TakeText(r, qobject_cast<QLineEdit*>(input)->text().toStdString());
        break;
    }
  }
  // Set before accept closes the dialog, so the caller already sees 0.
  EditResult = 0;
  accept();
}

void RecordDialogBase::Cancel() {
  // The stored values stay as they were; only the result and the closing change.
  EditResult = -1;
  reject();
}

}  // namespace orvane::editor
