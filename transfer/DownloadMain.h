// "Download": fetches the receiver's data area (128 KB or 256 KB), patches in the three pictures prepared
// here and a channel database image file, and saves the 262,144-byte data file.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "pictures/picture_panel.h"
#include "pictures/picture_pipeline.h"
#include "transfer/transfer_window.h"

class QLineEdit;
class QPushButton;

namespace orvane::transfer {

inline constexpr const char* kMsgMustSetFileName = "You must set file name";
inline constexpr const char* kProgramItems[] = {"Data Area(128KB)", "Data Area(256KB)"};

class TfrmIrdDownload : public TransferWindow, public pictures::PicturePanels {
  Q_OBJECT

 public:
  TfrmIrdDownload(ui::AppContext& app, std::unique_ptr<pictures::Encoder> encoder, QWidget* parent = nullptr);
  explicit TfrmIrdDownload(ui::AppContext& app);  // with the encoder library

  // Components (and those of every transfer window).
  QComboBox* cbProgram;
  QPushButton* BitBtn2;
  QLineEdit* edSatTp;
  QLabel* lblSatTp;  // what the field is for, inside it
  QPushButton* btnSatTp;
  QLineEdit* edFileName;
  QLabel* lblFileName;
  QPushButton* btnSelctFile;

  // State kept for the life of the window.
  const std::vector<std::uint8_t>& DataAreaImage() const { return dataAreaImage_; }
  const std::vector<std::uint8_t>& SatTpBuffer() const { return satTpBuffer_; }
  bool SatTpFlag() const { return satTpFlag_; }
  bool FileNameChosen() const { return fileNameChosen_; }
  const pictures::PictureSet& Pictures() const { return pictures_; }

  // Handlers.
  void FormCreate();
  void btnSelctFileClick();
  void btnSatTpClick();
  void BitBtn2Click();
  void DropFiles(const QString& firstFile);

 protected:
  // Files dropped from the desktop are taken from the first showing on.
  void WindowShown() override { setAcceptDrops(true); }
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void StartTransfer();
  void SaveDataFile();

  std::unique_ptr<pictures::Encoder> encoder_;
  pictures::PictureSet pictures_;
  std::vector<std::uint8_t> dataAreaImage_;
  std::vector<std::uint8_t> satTpBuffer_;
  bool satTpFlag_ = false;
  bool fileNameChosen_ = false;
};

}  // namespace orvane::transfer
