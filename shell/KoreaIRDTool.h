// The second main window, created with the rest and shown instead of the first by `orvane --all-tools`. It
// reaches the editor, the picture tool, the data area download tool and the key setting tool.
#pragma once

#include "shell/main_window_parts.h"

class TfrmKoreaIRDTool : public orvane::shell::MainWindow {
  Q_OBJECT

 public:
  explicit TfrmKoreaIRDTool(orvane::ui::AppContext& app, QWidget* parent = nullptr);

  // The data area download tool.
  void btnIRDDownloadClick() override;
  void btnKeySettingClick();

  QPushButton* btnKeySetting = Button("btnKeySetting");
};
