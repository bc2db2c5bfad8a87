#include "transfer/transfer_window.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShowEvent>

namespace orvane::transfer {

namespace {

constexpr int kPortListHeight = 27;
// Wide enough for a USB adapter's name beside its device.
constexpr int kPortDropDownWidth = 300;

}  // namespace

TransferWindow::TransferWindow(ui::AppContext& app, Direction direction, QWidget* parent)
    : QDialog(parent),
      app_(app),
      frame_(app, commSerial),
      session_(frame_, direction),
      commNotifier_(commSerial) {
  frame_.Attach(session_);
  commSerial.SetBaudRates(serial::_115200);
  commSerial.OnReceiveData = [this](const std::uint8_t* b, std::uint16_t n) { commSerialReceiveData(b, n); };
  commSerial.OnRequestHangup = [this](serial::TComm32* s) { commSerialRequestHangup(s); };
}

TransferWindow::~TransferWindow() {
  session_.RequestCancel();
  commSerial.ClosePort();
}

void TransferWindow::CreatePortList(const QRect& geometry) {
  cbSerialPort = new QComboBox(this);
  cbSerialPort->setObjectName(QStringLiteral("cbSerialPort"));
  // Wide enough to show the device of the port; its drop-down wider still for adapter names.
  cbSerialPort->setGeometry(geometry.x(), geometry.y(), geometry.width(), kPortListHeight);
  cbSerialPort->view()->setMinimumWidth(kPortDropDownWidth);
}

void TransferWindow::CreateGauge(const QRect& geometry) {
  gaugePercent = new TransferGauge(this);
  gaugePercent->setObjectName(QStringLiteral("gaugePercent"));
  gaugePercent->setGeometry(geometry);
}

void TransferWindow::CreateStatusLine(const QRect& geometry) {
  lblStatus = new QLabel(this);
  lblStatus->setObjectName(QStringLiteral("lblStatus"));
  lblStatus->setGeometry(geometry);
}

void TransferWindow::CreateLog(const QRect& geometry) {
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setReadOnly(true);
  Memo1->setGeometry(geometry);
}

void TransferWindow::SetupFrame(TransferFrame::Parts parts) {
  parts.ports = cbSerialPort;
  parts.gauge = gaugePercent;
  parts.status = lblStatus;
  parts.memo = Memo1;
  // Where the upload tools and the download tool differ at the end of a transfer and in their error words.
  const bool upload = session_.GetDirection() == Direction::Upload;
  parts.gaugeToZeroAtEnd = upload;
  parts.clickError = upload ? kMsgUploadHandlerError : kMsgDownloadSerialPort;
  frame_.Setup(std::move(parts));
}

void TransferWindow::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (e->spontaneous()) return;
  if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
  frame_.Shown();
  WindowShown();
}

void TransferWindow::closeEvent(QCloseEvent* e) {
  if (!frame_.MayClose()) {
    e->ignore();
    return;
  }
  QDialog::closeEvent(e);
}

void TransferWindow::reject() {
  if (frame_.MayClose()) QDialog::reject();
}

void TransferWindow::commSerialReceiveData(const std::uint8_t* Buffer, std::uint16_t BufferLength) {
  session_.ReceiveData(Buffer, BufferLength);
}

void TransferWindow::commSerialRequestHangup(serial::TComm32*) {
  frame_.Hangup();
}

}  // namespace orvane::transfer
