/*
 * Hands this dialog and its save and cancel click handlers, which call Save and Cancel, to
 * OnClicks.
 */
#include "editor/AnalogChannelInfomation.h"

TfrmAnalogChannelInfomation::TfrmAnalogChannelInfomation(QWidget* parent) : RecordDialog(parent) {
  OnClicks(this, &TfrmAnalogChannelInfomation::btnEditSatelliteInfomationSaveClick,
           &TfrmAnalogChannelInfomation::btnEditSatelliteInfomationCanacleClick);
}
