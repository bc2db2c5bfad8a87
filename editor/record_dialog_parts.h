// The skeleton the four record dialogs share: a caption panel beside each input, laid out from the rows of
// the dialog's values (record_values.h) at fixed places, so the dialogs keep their designed look; inputs that
// take only what the record keeps; a Save and a Cancel button at the bottom; EditResult, FormActivate, Save
// and Cancel. A dialog names its components and its click handlers; the rest is here.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdint>
#include <vector>

#include "editor/record_values.h"

namespace orvane::editor {

class RecordDialogBase : public QDialog {
 public:
  std::int32_t EditResult = -1;  // 0 after Save, -1 otherwise

  // Becoming active: EditResult -1, every input showing its stored value.
  void FormActivate();

 protected:
  RecordDialogBase(const RecordForm& form, QWidget* parent);

  // The components laid out for the rows (counted from 0), and the two buttons.
  QLabel* Panel(int row) const;
  QLineEdit* Edit(int row) const;
  QComboBox* Choice(int row) const;
  QPushButton* SaveButton() const { return save_; }
  QPushButton* CancelButton() const { return cancel_; }
  // The buttons run the dialog's own click handlers.
  template <class Dialog>
  void OnClicks(Dialog* dialog, void (Dialog::*save)(), void (Dialog::*cancel)()) {
    connect(save_, &QPushButton::clicked, dialog, save);
    connect(cancel_, &QPushButton::clicked, dialog, cancel);
  }
  // What the handlers do. Save: every input read back into the stored values, in input order; EditResult 0;
  // closed. Cancel: EditResult -1; closed.
  void Save();
  void Cancel();

  void showEvent(QShowEvent* event) override;

 private:
  virtual RecordValues& Stored() = 0;

  std::vector<QLabel*> panels_;
  std::vector<QWidget*> inputs_;
  QPushButton* save_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

// A record dialog holding `Values`: its operations (Clear, the Set/Get pairs) are the dialog's.
template <class Values>
class RecordDialog : public RecordDialogBase, public Values {
 protected:
  explicit RecordDialog(QWidget* parent) : RecordDialogBase(Values::kForm, parent) {}

 private:
  RecordValues& Stored() override { return *this; }
};

}  // namespace orvane::editor
