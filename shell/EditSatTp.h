// The main window "IRD Tool": the editor, the picture tool, the software update tool and Exit.
#pragma once

#include "shell/main_window_parts.h"

class TfrmIRDTool : public orvane::shell::MainWindow {
  Q_OBJECT

 public:
  explicit TfrmIRDTool(orvane::ui::AppContext& app, QWidget* parent = nullptr);

  // The software update tool, in mode 0 (a software image).
  void btnIRDDownloadClick() override;
};
