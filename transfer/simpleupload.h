// "Upload data": sends a software image (mode 0, compressed) or the saved channel database (mode 1, the file
// ./LastestTP.Dat) to the receiver over the serial line.
//
// Opening it: construct once (TfrmSimpleupload w(parent)), then for each showing call
// w.SetUpdateMode(0 or 1) and w.ShowModal().
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "transfer/transfer_window.h"

class QCheckBox;
class QPushButton;

namespace orvane::transfer {

inline constexpr const char* kMsgSelectUpdateFile = "ERROR : Select Update File";

class TfrmSimpleupload : public TransferWindow {
  Q_OBJECT

 public:
  explicit TfrmSimpleupload(ui::AppContext& app, QWidget* parent = nullptr);

  // 0: software image; 1: channel data. Set by the opener before each showing.
  void SetUpdateMode(int mode) { UpdateMode = mode; }
  int ShowModal() { return exec(); }

  int UpdateMode = 0;

  // Components (and those of every transfer window).
  QPushButton* btnSelectFile;
  QPushButton* btnStart;
  QCheckBox* chkBackupFirst;
  QCheckBox* chkVerifyAfter;
  QPushButton* btnBackups;

  // The file chosen with "Select File" (kept between showings).
  const QString& ChosenFile() const { return chosenFile_; }

  void btnSelectFileClick();
  void btnStartClick();

 protected:
  void WindowShown() override { FormActivate(); }

 private:
  void FormActivate();
  void StartTransfer();

  QString chosenFile_;
  std::vector<std::uint8_t> fileBuffer_;
  std::vector<std::uint8_t> sendBuffer_;
};

}  // namespace orvane::transfer
