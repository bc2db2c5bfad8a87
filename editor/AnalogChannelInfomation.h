// The analog channel record dialog: left and right audio sub-carrier frequency, band index, channel name (its
// rows and values: AnalogChannelValues).
#pragma once

#include "editor/record_dialog_parts.h"

class TfrmAnalogChannelInfomation : public orvane::editor::RecordDialog<orvane::editor::AnalogChannelValues> {
  Q_OBJECT

 public:
  QLabel *Panel2 = Panel(0), *Panel3 = Panel(1), *Panel4 = Panel(2), *Panel5 = Panel(3);
  QLineEdit *edLeftAudioFrequency = Edit(0), *edRightAudioFrequency = Edit(1), *edChannelName = Edit(3);
  QComboBox* cbAnaloglVideoPolairy = Choice(2);
  QPushButton *btnEditSatelliteInfomationSave = SaveButton(),
              *btnEditSatelliteInfomationCanacle = CancelButton();

  explicit TfrmAnalogChannelInfomation(QWidget* parent = nullptr);
  void btnEditSatelliteInfomationSaveClick() { Save(); }
  void btnEditSatelliteInfomationCanacleClick() { Cancel(); }
};
