// What the three transfer windows ("Upload data", "Upload picture", "Download") are beside their own
// components: a dialog that owns the serial port (commSerial, its messages delivered between the window's
// events), the protocol engine's session and the frame around both, the components all three have, and the
// handlers that are the same in all three: showing, closing while a transfer runs, received data, hang-up,
// and the end.
#pragma once

#include <QDialog>
#include <QRect>
#include <cstdint>

#include "serial/Comm32.h"
#include "serial/qt_comm_notifier.h"
#include "transfer/transfer_frame.h"
#include "transfer/transfer_session.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
namespace orvane::ui {
class AppContext;
}

namespace orvane::transfer {

class TransferWindow : public QDialog {
  Q_OBJECT

 public:
  // A transfer that is still running is cancelled and the port closed.
  ~TransferWindow() override;

  // Components every transfer window has, made by the Create calls below.
  QComboBox* cbSerialPort = nullptr;
  QProgressBar* gaugePercent = nullptr;
  QLabel* lblStatus = nullptr;  // bytes, rate, time left; waiting for the receiver
  QPlainTextEdit* Memo1 = nullptr;
  serial::TComm32 commSerial;

  // The Start button's tag: 1 while a transfer runs.
  int StartTag() const { return frame_.Tag(); }
  const TransferFrame& Frame() const { return frame_; }
  const TransferSession& Session() const { return session_; }

  // Handlers.
  void commSerialReceiveData(const std::uint8_t* Buffer, std::uint16_t BufferLength);
  // The line is gone: "hangup" with what it means, and a running transfer ended as Cancel ends it. The
  // program (and what the window holds) lives on.
  void commSerialRequestHangup(serial::TComm32* Sender);

 protected:
  // `direction`: what the window's transfers do (the session's receive store).
  TransferWindow(ui::AppContext& app, Direction direction, QWidget* parent);

  // Each component made where the window places it; the order of the calls is the order of the tab key.
  void CreatePortList(const QRect& geometry);
  void CreateGauge(const QRect& geometry);
  void CreateStatusLine(const QRect& geometry);
  void CreateLog(const QRect& geometry);
  // Once the window's components exist: hands them, with the four above, to the frame, which ends a transfer
  // and reports an error in a Start press as the window's direction has it.
  void SetupFrame(TransferFrame::Parts parts);

  // The window is shown (not by the system): after centring and the frame's Shown(), the window's own part.
  virtual void WindowShown() {}

  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void reject() override;

  ui::AppContext& app_;
  TransferFrame frame_;
  TransferSession session_;

 private:
  serial::QtCommNotifier commNotifier_;
};

}  // namespace orvane::transfer
