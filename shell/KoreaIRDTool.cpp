/*
 * Second main window variant. The shared MainWindow base builds its panel from the five-entry
 * table below. This class wires the two buttons the base leaves to it: IRD Download opens the data
 * area download tool and Key Setting opens the key setting tool, both shown modally through
 * ShowTool.
 */
#include "shell/KoreaIRDTool.h"

#include "keysetting/KeySetting.h"
#include "transfer/DownloadMain.h"

// Widths by caption length; with the margins they fill the client width of 573 x 66.
constexpr orvane::shell::MainButton kButtons[] = {
    {"btnOrvane", "Edit TP/SAT", QStyle::SP_FileDialogDetailedView, 110},
    {"btnIRDUpload", "IRD Upload", QStyle::SP_DesktopIcon, 110},
    {"btnIRDDownload", "IRD Download", QStyle::SP_ArrowDown, 120},
    {"btnKeySetting", "Key Setting", QStyle::SP_FileDialogInfoView, 115},
    {"btnProgreamExit", "Exit", QStyle::SP_DialogCloseButton, 94},
};

TfrmKoreaIRDTool::TfrmKoreaIRDTool(orvane::ui::AppContext& app, QWidget* parent)
    : MainWindow(app, "frmKoreaIRDTool", {573, 66}, kButtons, parent) {
  // The base connects only the four buttons common to both windows; Key Setting is this table's
  // extra one.
  connect(btnKeySetting, &QPushButton::clicked, this, &TfrmKoreaIRDTool::btnKeySettingClick);
}

void TfrmKoreaIRDTool::btnIRDDownloadClick() {
  ShowTool<orvane::transfer::TfrmIrdDownload>();
}

void TfrmKoreaIRDTool::btnKeySettingClick() {
  ShowTool<orvane::keysetting::TfrmKeySetting>();
}
