/*
 * Declares the editor window, its four record dialogs and the download's satellite selection
 * window with the app's window registry, each under its caption. DeclareEditorWindows declares
 * them in a fixed order, with the editor first. The selection window has a function of its own, so
 * it can be declared separately among the program's other windows.
 */
#include "editor/editor_windows.h"

#include "editor/AnalogChannelInfomation.h"
#include "editor/EditDigitalChannel.h"
#include "editor/EditSatelliteInfomation.h"
#include "editor/EditSatelliteTransponder.h"
#include "editor/EditTransponderInfo.h"
#include "editor/SelectDownSatelliteList.h"

namespace orvane::editor {

void DeclareEditorWindows(ui::AppContext& app) {
  auto& r = app.windows();
  // The editor window itself is declared under the caption "None".
  r.Declare<TfrmEditSatTP>(QStringLiteral("None"));
  r.Declare<TfrmEditSatelliteInfomation>(QStringLiteral("Satellite Information"));
  r.Declare<TfrmEditTransponderInfo>(QStringLiteral("Transponder Infomation"));
  r.Declare<TfrmEditDigitalChannel>(QStringLiteral("Digital Channel Infomation"));
  r.Declare<TfrmAnalogChannelInfomation>(QStringLiteral("Analog Channel Infomation"));
}

void DeclareSelectionWindow(ui::AppContext& app) {
  app.windows().Declare<TfrmSelectSatelliteList>(QStringLiteral("Select satellites to download"));
}

}  // namespace orvane::editor
