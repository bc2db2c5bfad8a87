// The satellite record dialog: name, DiSEqC 1.2 code, east position in tenths of a degree (its rows and
// values: SatelliteValues).
#pragma once

#include "editor/record_dialog_parts.h"

class TfrmEditSatelliteInfomation : public orvane::editor::RecordDialog<orvane::editor::SatelliteValues> {
  Q_OBJECT

 public:
  QLabel *btnEditSatelliteName = Panel(0), *Panel3 = Panel(1), *Panel4 = Panel(2);
  QLineEdit *edName = Edit(0), *edDiseqc1_2Code = Edit(1), *edEastDegree = Edit(2);
  QPushButton *btnEditSatelliteInfomationSave = SaveButton(),
              *btnEditSatelliteInfomationCancel = CancelButton();

  explicit TfrmEditSatelliteInfomation(QWidget* parent = nullptr);
  void btnEditSatelliteInfomationSaveClick() { Save(); }
  void btnEditSatelliteInfomationCancelClick() { Cancel(); }
};
