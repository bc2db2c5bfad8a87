#include "editor/record_dialog_parts.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QValidator>
#include <algorithm>

#include "editor/editor_core.h"

namespace orvane::editor::dialog_parts {

namespace {
int RowTop(int row) {
  return kMargin + row * kRowStep;
}
int ButtonTop(int rows) {
  return RowTop(rows) + 8;
}
}  // namespace

QLabel* Panel(QDialog* dialog, const char* name, const QString& caption, int row) {
  auto* panel = new QLabel(caption, dialog);
  panel->setObjectName(QString::fromLatin1(name));
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel->setAlignment(Qt::AlignCenter);
  panel->setGeometry(kMargin, RowTop(row), kPanelWidth, kRowHeight);
  return panel;
}

QLineEdit* Edit(QDialog* dialog, const char* name, int row, const QString& initialText) {
  auto* edit = new QLineEdit(initialText, dialog);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setGeometry(kMargin + kPanelWidth + 8, RowTop(row), kInputWidth, kRowHeight);
  return edit;
}

QComboBox* Combo(QDialog* dialog, const char* name, int row, const QStringList& items) {
  auto* box = new QComboBox(dialog);
  box->setObjectName(QString::fromLatin1(name));
  box->addItems(items);
  box->setGeometry(kMargin + kPanelWidth + 8, RowTop(row), kInputWidth, kRowHeight);
  return box;
}

namespace {
QPushButton* Button(QDialog* dialog, const char* name, const QString& caption, QStyle::StandardPixmap icon,
                    int left, int rows) {
  auto* button = new QPushButton(dialog->style()->standardIcon(icon), caption, dialog);
  button->setObjectName(QString::fromLatin1(name));
  button->setAutoDefault(false);
  button->setGeometry(left, ButtonTop(rows), kButtonWidth, kButtonHeight);
  dialog->setFixedSize(kWidth, ButtonTop(rows) + kButtonHeight + kMargin);
  return button;
}
}  // namespace

QPushButton* SaveButton(QDialog* dialog, const char* name, int rows) {
  // The default button: Enter in any input saves the record.
  auto* save = Button(dialog, name, QStringLiteral("Save"), QStyle::SP_DialogSaveButton,
                      kWidth / 2 - kButtonWidth - 6, rows);
  save->setDefault(true);
  return save;
}

QPushButton* CancelButton(QDialog* dialog, const char* name, int rows) {
  return Button(dialog, name, QStringLiteral("Cancel"), QStyle::SP_DialogCancelButton, kWidth / 2 + 6, rows);
}

void SelectIndex(QComboBox* box, int i) {
  box->setCurrentIndex(i >= 0 && i < box->count() ? i : -1);
}

namespace {

class NumberValidator : public QValidator {
 public:
  NumberValidator(std::uint32_t max, QObject* parent) : QValidator(parent), max_(max) {}
  State validate(QString& input, int&) const override {
    if (input.isEmpty()) return Intermediate;
    std::uint64_t value = 0;
    for (const QChar c : input) {
      if (c < QLatin1Char('0') || c > QLatin1Char('9')) return Invalid;
      value = value * 10 + static_cast<std::uint64_t>(c.unicode() - '0');
      if (value > max_) return Invalid;
    }
    return Acceptable;
  }

 private:
  std::uint64_t max_;
};

class DegreeValidator : public QValidator {
 public:
  explicit DegreeValidator(QObject* parent) : QValidator(parent) {}
  State validate(QString& input, int&) const override {
    static const QRegularExpression form(QStringLiteral("^(\\d{0,3})(\\.\\d{0,2})?$"));
    const QRegularExpressionMatch m = form.match(input);
    if (!m.hasMatch() || m.captured(1).toInt() >= kDegreesInCircle) return Invalid;
    return m.captured(1).isEmpty() || input.endsWith(QLatin1Char('.')) ? Intermediate : Acceptable;
  }
};

}  // namespace

void TakeNumbers(QLineEdit* edit, std::uint32_t max) {
  edit->setValidator(new NumberValidator(max, edit));
}

void TakeDegrees(QLineEdit* edit) {
  edit->setValidator(new DegreeValidator(edit));
}

void TakeName(QLineEdit* edit, std::size_t maxLength) {
  static const QRegularExpression latin1(QStringLiteral("^[\\x{0001}-\\x{00FF}]*$"));
  edit->setValidator(new QRegularExpressionValidator(latin1, edit));
  edit->setMaxLength(static_cast<int>(maxLength));
}

void ShowName(QLineEdit* edit, const std::string& name, std::size_t maxLength) {
  edit->setMaxLength(static_cast<int>(std::max(maxLength, name.size())));
  edit->setText(FromBytes(name));
}

}  // namespace orvane::editor::dialog_parts
