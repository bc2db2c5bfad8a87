// The digital channel record dialog: video, audio and PCR PID and the channel name (its rows and values:
// DigitalChannelValues).
#pragma once

#include "editor/record_dialog_parts.h"

class TfrmEditDigitalChannel : public orvane::editor::RecordDialog<orvane::editor::DigitalChannelValues> {
  Q_OBJECT

 public:
  QLabel *Panel2 = Panel(0), *Panel3 = Panel(1), *Panel4 = Panel(2), *Panel5 = Panel(3);
  QLineEdit *edVideoPID = Edit(0), *edAudioPID = Edit(1), *edPCRPID = Edit(2), *edChannelName = Edit(3);
  QPushButton *btnEditSatelliteInfomationSave = SaveButton(),
              *btnEditSatelliteInfomationCancel = CancelButton();

  explicit TfrmEditDigitalChannel(QWidget* parent = nullptr);
  void btnEditSatelliteInfomationSaveClick() { Save(); }
  void btnEditSatelliteInfomationCancelClick() { Cancel(); }
};
