/*
 * Hands this dialog and its save and cancel click handlers, which call Save and Cancel, to
 * OnClicks.
 */
#include "editor/EditSatelliteInfomation.h"

TfrmEditSatelliteInfomation::TfrmEditSatelliteInfomation(QWidget* parent) : RecordDialog(parent) {
  OnClicks(this, &TfrmEditSatelliteInfomation::btnEditSatelliteInfomationSaveClick,
           &TfrmEditSatelliteInfomation::btnEditSatelliteInfomationCancelClick);
}
