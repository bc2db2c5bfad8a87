// What the three transfer windows share around the protocol engine: the Start/Cancel button and its two
// presses, the inputs that are locked while a transfer runs, the port list with the device of each item, the
// gauge with the status line under it, the log, and the message boxes (error icon, the reason as a second
// line). The window base (transfer_window.h) hands it the window's components once they exist.
#pragma once

#include <QElapsedTimer>
#include <QProgressBar>
#include <QString>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "serial/Comm32.h"
#include "serial/port_list.h"
#include "transfer/qt_transfer_host.h"
#include "transfer/safe_writes.h"
#include "transfer/transfer_session.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;
namespace orvane::ui {
class AppContext;
}

namespace orvane::transfer {

inline constexpr const char* kMsgComPort = "ERROR : COM Port";
// An error raised while the download tool's Start press is handled (the upload tools say
// kMsgUploadHandlerError).
inline constexpr const char* kMsgDownloadSerialPort = "ERROR : Serial Port";
inline constexpr const char* kMsgStopTransfer =
    "A transfer is running. Stop it? The receiver may be left with part of the data.";
inline constexpr const char* kMsgRestoreRefused = "Restore refused: nothing was sent to the receiver";
inline constexpr int kStatusLineHeight = 20;  // the windows grow by this much for the status line
inline constexpr int kSafeWriteRowHeight =
    34;  // the upload windows grow by this much for their safe-write row

// The check boxes and the button of the safe-write row, and what the upload windows remember of them.
inline constexpr const char* kCaptionBackupFirst = "Back up the receiver first";
inline constexpr const char* kCaptionVerifyAfter = "Verify after sending";
inline constexpr const char* kCaptionBackupsButton = "Backups...";
inline constexpr const char* kSettingsOrganisation = "Orvane";
inline constexpr const char* kSettingsApplication = "Orvane";
inline constexpr const char* kSettingBackupFirst = "transfer/backupFirst";
inline constexpr const char* kSettingVerifyAfter = "transfer/verifyAfter";

struct SafeWriteControls {
  QCheckBox* backupFirst = nullptr;
  QCheckBox* verifyAfter = nullptr;
  QPushButton* backups = nullptr;
};
// Creates the safe-write row of an upload window at (x, y), `width` wide, the Backups button at the right end
// `buttonWidth` wide; names them chkBackupFirst, chkVerifyAfter, btnBackups.
SafeWriteControls CreateSafeWriteRow(QWidget* window, int x, int y, int width, int buttonWidth);

// A progress bar whose percentage stays readable on the blue part: the text is drawn light over the filled
// part and dark over the rest.
class TransferGauge : public QProgressBar {
 public:
  explicit TransferGauge(QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* e) override;
};

class TransferFrame : public QtTransferHost {
 public:
  struct Parts {
    QPushButton* button = nullptr;
    QString startCaption;
    QString cancelCaption;
    QComboBox* ports = nullptr;
    QProgressBar* gauge = nullptr;
    QLabel* status = nullptr;
    QPlainTextEdit* memo = nullptr;
    // Everything that opens a dialog or changes what is transferred; locked while a transfer runs.
    std::vector<QWidget*> inputs;
    bool clearLogAtEnd = false;      // the download and picture windows clear their log when a transfer ends
    SafeWriteControls safeWrites{};  // the upload windows' row; none in the download window
    bool gaugeToZeroAtEnd = false;   // the upload windows set the gauge back to 0 when a transfer ends
    // What an error raised while a Start press is handled shows (the tool's words).
    const char* clickError = kMsgUploadHandlerError;
  };

  TransferFrame(ui::AppContext& app, serial::TComm32& comm);
  void Attach(TransferSession& session) { session_ = &session; }
  // Takes the window's components (once they exist) and fills the port list.
  void Setup(Parts parts);

  // The port list: COM1..COM6 and the adapters the system has, each with its device. Filled anew when the
  // window is shown (an adapter plugged in meanwhile appears); the COM port chosen stays chosen.
  void FillPorts();
  const std::vector<serial::PortChoice>& Ports() const { return ports_; }
  // The window is shown: the port list filled anew, the remembered safe-write options taken up.
  void Shown();

  // The Start button's click. A press while a transfer runs, or while this handler is still on the stack (a
  // second click handled in the first one's event pumping), is the Cancel press, unless it comes within the
  // platform's double-click interval of the Start press (the second half of a double click, ignored);
  // otherwise `start` runs. An error raised in it shows the tool's words (Parts::clickError) and leaves the
  // port and the button as they are: a transfer that was under way keeps its Cancel caption, so the next
  // press cancels and closes.
  void Click(const std::function<void()>& start);
  bool Running() const { return running_; }
  int Tag() const { return running_ ? 1 : 0; }

  // Opens the chosen port; when it cannot be opened, says so with the reason and returns false.
  bool OpenPort();
  // The transfer begins: Cancel caption, inputs locked. False (and the port closed again) when Cancel was
  // pressed while the click was getting ready; the click then ends without a message.
  bool Begin();
  // However the transfer ended, and for Cancel: Start caption, cancel flag, port closed, inputs as before,
  // the button enabled.
  void End();
  // One transfer of a Start press once what it sends is ready: the receive state reset, the chosen port
  // opened, Begin(), `transfer`, Finish(). Nothing runs when the port cannot be opened or Cancel came first.
  void Run(const std::function<Outcome()>& transfer);
  // The end of a transfer that returned `outcome`: the last token flushed (unless cancelled), the gauge of an
  // upload window back to 0, End().
  void Finish(Outcome outcome);

  // Safe writes (the upload windows). Whether a read-back can check what the window sends (not a software
  // image); the Verify box is off limits when not.
  void SetVerifiable(bool verifiable);
  bool BackupFirst() const;
  bool VerifyAfter() const;
  // Before the port opens: the backups folder, when a backup is to be made, exists and takes a file. False
  // (and why, said) when not; nothing is sent then.
  bool PrepareSafeWrites();
  // The upload of `image`, with the backup before and the read-back after that the check boxes ask for
  // (`part`: what a read-back compares). The port is open and Begin() has run.
  Outcome RunUpload(std::span<const std::uint8_t> image, std::string_view programToken,
                    std::string_view imageVersion, std::optional<WrittenPart> part);
  // "Backups...": the list of backups; a restore chosen there runs as this window's transfer.
  void ShowBackups();
  // Sends the chosen parts of the data area file `path`, as a Start press would run a transfer.
  void Restore(const std::string& path, RestoreChoice parts);

  // The serial line went away: "hangup" with what it means, and the transfer ended as Cancel would.
  void Hangup();
  // The window is about to close: true when it may (nothing runs, or the user chose to stop the transfer,
  // which is then cancelled); false keeps the window and the transfer.
  bool MayClose();

  // Message boxes: the text as the tool has it, the error icon for errors, `detail` as a smaller second line.
  void Say(const std::string& text, const std::string& detail = {});

  // TransferHost.
  void Log(const std::string& line) override;
  void ClearLog() override;
  void SetGauge(int percent) override;
  void ShowMessage(const std::string& text) override { Say(text); }
  void ShowDetailedMessage(const std::string& text, const std::string& detail) override { Say(text, detail); }
  void SetProgress(const TransferProgress& progress) override;
  void SetPhase(const std::string& phase) override;

 private:
  void Cancel();
  void LoadOptions();
  void SaveOption(const char* key, bool on);
  void ShowStatus(const std::string& progress);

  ui::AppContext& app_;
  TransferSession* session_ = nullptr;
  Parts parts_;
  std::vector<serial::PortChoice> ports_;
  std::vector<bool> wasEnabled_;
  bool running_ = false;
  bool inClick_ = false;
  bool cancelPressed_ = false;
  bool locked_ = false;
  bool verifiable_ = true;
  QElapsedTimer startPressed_;
  std::string phase_;  // of a row of transfers; empty for a single one
};

}  // namespace orvane::transfer
