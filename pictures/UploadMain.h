// "Upload picture": prepares the Opening, Main Menu and Radio pictures and sends the 65,536-byte picture
// image made of their three slots to the receiver.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "pictures/picture_panel.h"
#include "pictures/picture_pipeline.h"
#include "transfer/transfer_window.h"

class QCheckBox;
class QPushButton;

namespace orvane::pictures {

inline constexpr const char* kCaptionStartUpload = "Start picture upload";
inline constexpr const char* kCaptionCancelUpload = "Cancel picture upload";
// The data kinds of the upload transfer; this window sends "Picture Data" only.
inline constexpr std::array<const char*, 7> kDataKinds = {"Application",          "Channel Data",
                                                          "Picture Data",         "Loader",
                                                          "Compress Application", "Compress Data+Application",
                                                          "Transponder Data"};
inline constexpr int kPictureDataKind = 2;

class TfrmIRDUploader : public transfer::TransferWindow, public PicturePanels {
  Q_OBJECT

 public:
  TfrmIRDUploader(ui::AppContext& app, std::unique_ptr<Encoder> encoder, QWidget* parent = nullptr);
  explicit TfrmIRDUploader(ui::AppContext& app);  // with the encoder library

  // Components (and those of every transfer window).
  QPushButton* BitBtn2;
  QCheckBox* chkBackupFirst;
  QCheckBox* chkVerifyAfter;
  QPushButton* btnBackups;
  QComboBox* cbProgram;

  const PictureSet& Pictures() const { return pictures_; }
  const std::vector<std::uint8_t>& Image() const { return image_; }

  // Handlers.
  void FormCreate();
  void FormShow();
  void StartPictureupload();

 protected:
  void WindowShown() override { FormShow(); }

 private:
  void StartTransfer();

  std::unique_ptr<Encoder> encoder_;
  PictureSet pictures_;
  std::vector<std::uint8_t> image_;
};

}  // namespace orvane::pictures
