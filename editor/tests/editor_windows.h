// The editor's windows as the program declares them (in their creation order), for tests that open the editor
// with its record dialogs and selection window.
#pragma once

#include "editor/AnalogChannelInfomation.h"
#include "editor/EditDigitalChannel.h"
#include "editor/EditSatelliteInfomation.h"
#include "editor/EditSatelliteTransponder.h"
#include "editor/EditTransponderInfo.h"
#include "editor/SelectDownSatelliteList.h"
#include "editor/editor_windows.h"
#include "ui/app_context.h"

namespace orvane::test {

// Declares and creates them; returns the editor.
inline TfrmEditSatTP& CreateEditorWindows(ui::AppContext& app) {
  editor::DeclareEditorWindows(app);
  editor::DeclareSelectionWindow(app);
  auto& w = app.windows();
  w.CreateAll();
  return w.Get<TfrmEditSatTP>();
}

}  // namespace orvane::test
