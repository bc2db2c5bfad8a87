#include "shell/EditSatTp.h"

// Widths by caption length; with the margins they fill the client width of 645 x 56.
constexpr orvane::shell::MainButton kButtons[] = {
    {"btnOrvane", "SatCoDX Channel Update", QStyle::SP_FileDialogDetailedView, 210},
    {"btnIRDUpload", "Picture Download", QStyle::SP_DesktopIcon, 150},
    {"btnIRDDownload", "Software Update", QStyle::SP_ArrowUp, 150},
    {"btnProgreamExit", "Exit", QStyle::SP_DialogCloseButton, 115},
};

TfrmIRDTool::TfrmIRDTool(orvane::ui::AppContext& app, QWidget* parent)
    : MainWindow(app, "frmIRDTool", {645, 56}, kButtons, parent) {}

void TfrmIRDTool::btnIRDDownloadClick() {
  if (app_.softwareUpdate) app_.softwareUpdate(0);
}
