// The editor's windows as the window registry knows them: the editor with its four record dialogs, and the
// selection window of the Internet download, each declared with its caption. The program declares them among
// its other windows, in its creation order; a test that opens the editor declares the same.
#pragma once

#include "ui/app_context.h"

namespace orvane::editor {

// The editor, then the satellite, transponder, digital channel and analog channel dialogs.
void DeclareEditorWindows(ui::AppContext& app);
// "Select satellites to download".
void DeclareSelectionWindow(ui::AppContext& app);

}  // namespace orvane::editor
