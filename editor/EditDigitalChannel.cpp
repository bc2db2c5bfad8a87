/*
 * Hands this dialog and its save and cancel click handlers, which call Save and Cancel, to
 * OnClicks.
 */
#include "editor/EditDigitalChannel.h"

TfrmEditDigitalChannel::TfrmEditDigitalChannel(QWidget* parent) : RecordDialog(parent) {
  OnClicks(this, &TfrmEditDigitalChannel::btnEditSatelliteInfomationSaveClick,
           &TfrmEditDigitalChannel::btnEditSatelliteInfomationCancelClick);
}
