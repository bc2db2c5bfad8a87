/*
 * Builds the transponder record dialog and ties its Save and Cancel buttons to their handlers.
 */
#include "editor/EditTransponderInfo.h"

TfrmEditTransponderInfo::TfrmEditTransponderInfo(QWidget* parent) : RecordDialog(parent) {
  OnClicks(this, &TfrmEditTransponderInfo::btnTransponderInfomationSaveClick,
           &TfrmEditTransponderInfo::btnTransponderInfomationCancelClick);
}
