// The transponder record dialog: frequency, symbol rate, polarity index, FEC index (its rows and values:
// TransponderValues).
#pragma once

#include "editor/record_dialog_parts.h"

class TfrmEditTransponderInfo : public orvane::editor::RecordDialog<orvane::editor::TransponderValues> {
  Q_OBJECT

 public:
  QLabel *Panel2 = Panel(0), *Panel3 = Panel(1), *Panel4 = Panel(2), *Panel5 = Panel(3);
  QLineEdit *edFrequency = Edit(0), *edSymbolRate = Edit(1);
  QComboBox *cbPolarity = Choice(2), *cbFEC = Choice(3);
  QPushButton *btnTransponderInfomationSave = SaveButton(), *btnTransponderInfomationCancel = CancelButton();

  explicit TfrmEditTransponderInfo(QWidget* parent = nullptr);
  void btnTransponderInfomationSaveClick() { Save(); }
  void btnTransponderInfomationCancelClick() { Cancel(); }
};
