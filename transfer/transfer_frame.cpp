/*
 * Drives a transfer window's Start/Cancel cycle around a TransferSession. Setup takes the window's
 * widgets and connects the safe-write row to QSettings. Click decides whether a press starts or
 * cancels, and Run chains OpenPort, Begin, the transfer and Finish, which ends in End. running_,
 * inClick_, cancelPressed_ and locked_ are shared by these steps: a Cancel made while the click is
 * getting ready sets cancelPressed_, and Begin then closes the port instead of starting. As the
 * host, it turns the session's log lines, gauge values, progress and messages into widget updates
 * and message boxes.
 */
#include "transfer/transfer_frame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOptionProgressBar>

#include "common/file_io.h"
#include "transfer/Backups.h"
#include "ui/app_context.h"

namespace orvane::transfer {

namespace {

// The texts that are no failure; every other text of the tools reports one.
bool IsInformation(const std::string& text) {
  // The std::string is compared by content with each C string, so a text equal to any of these
  // four gets the information icon in Say.
  for (const char* info : {kMsgSuccess, kMsgWaitingB00B, kMsgWaitingBABO, kMsgVerifyEqual})
    if (text == info) return true;
  return false;
}

// LoadOptions and SaveOption both go through this, so they read and write one store. FreshHome in
// the window tests clears it under the same two names.
QSettings Settings() {
  return QSettings(QString::fromLatin1(kSettingsOrganisation), QString::fromLatin1(kSettingsApplication));
}

constexpr const char* kTipBackupFirst =
    "Start first saves the receiver's whole data area as a new dated file in the backups folder; when that "
    "fails nothing is sent.";
constexpr const char* kTipVerifyAfter =
    "After Success the data area is read back and compared with what was sent.";
constexpr const char* kTipNoVerify =
    "A software image is not kept in the data area, so it cannot be read back.";
constexpr const char* kTipBackups = "The backups made so far, to restore channel data or pictures from.";

// Layout in pixels. With x = 10 the Verify box starts at 10 + 220 + 8 = 238, and the Backups
// button spans from x + width - buttonWidth to x + width.
constexpr int kCheckBoxWidth = 220;
constexpr int kControlHeight = 27;
constexpr int kFlushMs = 500;

}  // namespace

SafeWriteControls CreateSafeWriteRow(QWidget* window, int x, int y, int width, int buttonWidth) {
  SafeWriteControls c;
  c.backupFirst = new QCheckBox(QString::fromLatin1(kCaptionBackupFirst), window);
  c.backupFirst->setObjectName(QStringLiteral("chkBackupFirst"));
  c.backupFirst->setToolTip(QString::fromLatin1(kTipBackupFirst));
  c.backupFirst->setGeometry(x, y, kCheckBoxWidth, kControlHeight);
  c.verifyAfter = new QCheckBox(QString::fromLatin1(kCaptionVerifyAfter), window);
  c.verifyAfter->setObjectName(QStringLiteral("chkVerifyAfter"));
  c.verifyAfter->setToolTip(QString::fromLatin1(kTipVerifyAfter));
  c.verifyAfter->setGeometry(x + kCheckBoxWidth + 8, y, kCheckBoxWidth, kControlHeight);
  c.backups = new QPushButton(QString::fromLatin1(kCaptionBackupsButton), window);
  c.backups->setObjectName(QStringLiteral("btnBackups"));
  c.backups->setToolTip(QString::fromLatin1(kTipBackups));
  // The button is 2 px higher and 4 px taller than the check boxes, so it stays centred on their
  // row.
  c.backups->setGeometry(x + width - buttonWidth, y - 2, buttonWidth, kControlHeight + 4);
  return c;
}

TransferGauge::TransferGauge(QWidget* parent) : QProgressBar(parent) {
  setRange(0, 100);
  setValue(0);
  setAlignment(Qt::AlignCenter);
  // The chunk colour is fixed to blue, which is why paintEvent draws the label in two colours.
  setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: blue; }"));
}

// The style draws the bar with its text turned off. The label is then painted twice by hand, each
// time clipped to one side of the split.
void TransferGauge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QStyleOptionProgressBar option;
  initStyleOption(&option);
  option.textVisible = false;
  style()->drawControl(QStyle::CE_ProgressBar, &option, &painter, this);
  if (!isTextVisible()) return;
  // The filled part runs from the left edge to the share of the value; its text is white, the rest black.
  const QRect box = rect();
  // The condition guards against a zero or reversed range. Example: range 0..100, value 25 and a
  // bar 200 px wide from left 0 give share 0.25 and split 50, so columns 0..49 get white text and
  // 50..199 the window text colour.
  const double share = maximum() > minimum() ? double(value() - minimum()) / (maximum() - minimum()) : 0.0;
  const int split = box.left() + static_cast<int>(box.width() * share);
  const QString label = text();
  painter.setClipRect(QRect(box.left(), box.top(), split - box.left(), box.height()));
  painter.setPen(Qt::white);
  painter.drawText(box, Qt::AlignCenter, label);
  // box.right() is the last pixel column (left + width - 1), hence the + 1 that lets the right
  // clip reach the bar's edge.
  painter.setClipRect(QRect(split, box.top(), box.right() - split + 1, box.height()));
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(box, Qt::AlignCenter, label);
}

TransferFrame::TransferFrame(ui::AppContext& app, serial::TComm32& comm) : QtTransferHost(comm), app_(app) {}

// The port list is put first in inputs, so Begin locks it with the rest. When there is a
// safe-write row, its three controls are appended and the saved options are loaded before the
// first FillPorts.
void TransferFrame::Setup(Parts parts) {
  parts_ = std::move(parts);
  parts_.inputs.insert(parts_.inputs.begin(), parts_.ports);
  if (parts_.status) parts_.status->clear();
  const SafeWriteControls& sw = parts_.safeWrites;
  // Only backupFirst is tested, because CreateSafeWriteRow creates all three controls together.
  // The download window leaves the row null.
  if (sw.backupFirst) {
    parts_.inputs.insert(parts_.inputs.end(), {sw.backupFirst, sw.verifyAfter, sw.backups});
    QObject::connect(sw.backupFirst, &QCheckBox::toggled,
                     [this](bool on) { SaveOption(kSettingBackupFirst, on); });
    QObject::connect(sw.verifyAfter, &QCheckBox::toggled,
                     [this](bool on) { SaveOption(kSettingVerifyAfter, on); });
    QObject::connect(sw.backups, &QPushButton::clicked, [this] { ShowBackups(); });
    LoadOptions();
  }
  FillPorts();
}

void TransferFrame::Shown() {
  FillPorts();
  // While a transfer runs, the boxes keep the values that transfer read; FillPorts likewise
  // returns early then.
  if (!running_) LoadOptions();
}

void TransferFrame::LoadOptions() {
  const SafeWriteControls& sw = parts_.safeWrites;
  if (!sw.backupFirst) return;
  // Off at first start; the other upload window may have changed them since this one was shown.
  QSettings settings = Settings();
  // Signals are blocked so that setting the boxes from the store does not fire the toggled
  // handlers and write the same values back.
  const QSignalBlocker b1(sw.backupFirst), b2(sw.verifyAfter);
  sw.backupFirst->setChecked(settings.value(QString::fromLatin1(kSettingBackupFirst), false).toBool());
  sw.verifyAfter->setChecked(settings.value(QString::fromLatin1(kSettingVerifyAfter), false).toBool());
}

void TransferFrame::SaveOption(const char* key, bool on) {
  QSettings settings = Settings();
  settings.setValue(QString::fromLatin1(key), on);
}

// A disabled check box keeps its checked state, so VerifyAfter also tests verifiable_ and a
// disabled box asks for no read-back.
void TransferFrame::SetVerifiable(bool verifiable) {
  verifiable_ = verifiable;
  if (QCheckBox* box = parts_.safeWrites.verifyAfter) {
    box->setEnabled(verifiable);
    box->setToolTip(QString::fromLatin1(verifiable ? kTipVerifyAfter : kTipNoVerify));
  }
}

bool TransferFrame::BackupFirst() const {
  return parts_.safeWrites.backupFirst && parts_.safeWrites.backupFirst->isChecked();
}

bool TransferFrame::VerifyAfter() const {
  return verifiable_ && parts_.safeWrites.verifyAfter && parts_.safeWrites.verifyAfter->isChecked();
}

// Only the folder is made ready here. The backup itself is taken by SafeWriter inside RunUpload,
// once the port is open. A FileError becomes a message with its text as the detail line, and the
// false return tells the caller to send nothing.
bool TransferFrame::PrepareSafeWrites() {
  if (!BackupFirst()) return true;
  try {
    PrepareBackupFolder(DefaultBackupFolder());
    return true;
  } catch (const files::FileError& e) {
    Say(kMsgBackupFailed, e.what());
    return false;
  }
}

Outcome TransferFrame::RunUpload(std::span<const std::uint8_t> image, std::string_view programToken,
                                 std::string_view imageVersion, std::optional<WrittenPart> part) {
  SafeWriteOptions options;
  if (BackupFirst()) options.backupFolder = DefaultBackupFolder();
  // A read-back needs both the checked box and a part to compare. Without part, the upload runs
  // with no verify even when the box is checked.
  if (VerifyAfter() && part) options.verify = part;
  // session_ must be attached before this call. Only the outcome of the SafeWriter result is
  // passed on.
  return SafeWriter(*session_, *this).Upload(image, programToken, imageVersion, options).outcome;
}

void TransferFrame::ShowBackups() {
  // The dialog is parented to the window that holds the Start button, so Setup must already have
  // run.
  TfrmBackups list(DefaultBackupFolder(), parts_.button->window());
  app_.ShowModal(list);
  const auto& chosen = list.Chosen();
  if (!chosen) return;
  const RestoreChoice parts = chosen->parts;
  // Example: channels and pictures both set give "the channel data and the pictures", channels
  // alone gives "the channel data", and any other choice names the pictures.
  const QString what = parts.channels && parts.pictures ? QStringLiteral("the channel data and the pictures")
                       : parts.channels                 ? QStringLiteral("the channel data")
                                                        : QStringLiteral("the pictures");
  if (!app_.prompts().AskYesNo(
          QStringLiteral("Send %1 of %2 to the receiver? It replaces what the receiver holds.")
              .arg(what, QString::fromStdString(chosen->entry.name))))
    return;
  const std::string path = chosen->entry.path;
  // The restore goes through Click as a Start press would, so the double-click rule, Cancel and
  // the click error message all apply. path and parts are captured by value.
  Click([this, path, parts] { Restore(path, parts); });
}

void TransferFrame::Restore(const std::string& path, RestoreChoice parts) {
  std::vector<std::uint8_t> file;
  std::string refusal;
  try {
    file = files::ReadFileWhole(path, kDataAreaImageSize + 1);
    refusal = RestoreRefusal(path, file, parts);
  } catch (const files::FileError& e) {
    refusal = e.what();
  }
  // A refusal from the file check and a read error end in the same way: the reason becomes the
  // detail line and the port is not opened.
  if (!refusal.empty()) {
    Say(kMsgRestoreRefused, refusal);
    return;
  }
  // The lambda borrows file by reference; Run calls it before Restore returns.
  Run([&] { return SafeWriter(*session_, *this).Restore(file, parts).outcome; });
}

void TransferFrame::Hangup() {
  // The direction only changes the wording while a transfer runs. Without a session it is worded
  // as an upload.
  Say(kMsgHangup, HangupDetail(running_, session_ ? session_->GetDirection() : Direction::Upload));
  if (running_) End();
}

bool TransferFrame::MayClose() {
  if (!running_) return true;
  if (!app_.prompts().AskYesNo(QString::fromLatin1(kMsgStopTransfer))) return false;
  // The question's own event handling may have seen the transfer end.
  if (running_) Cancel();
  return true;
}

void TransferFrame::FillPorts() {
  QComboBox* list = parts_.ports;
  if (!list || running_) return;
  // The port of the current item is looked up in the old list before it is replaced; a negative
  // result selects nothing, so COM1 stays selected.
  const int chosen = serial::CommPortsAt(ports_, list->currentIndex());
  ports_ = serial::ListPorts();
  list->clear();
  int select = 0;  // COM1 unless the port chosen before is still offered
  for (std::size_t i = 0; i < ports_.size(); ++i) {
    list->addItem(QString::fromStdString(ports_[i].text));
    // One is subtracted from each item's port before comparing, so chosen counts from zero.
    // Example: chosen 2 and a new item with port 3 at index 4 select index 4.
    if (chosen >= 0 && ports_[i].port - 1 == chosen) select = static_cast<int>(i);
  }
  list->setCurrentIndex(select);
}

void TransferFrame::Click(const std::function<void()>& start) {
  // inClick_ covers a second press delivered while start() is still pumping events. Example: with
  // a 400 ms interval, a press 150 ms after Start is ignored, while one 600 ms after it cancels.
  // FreshHome sets the interval to 0, so there every second press cancels.
  if (running_ || inClick_) {
    // The second press of a double click on Start is no Cancel.
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    if (startPressed_.isValid() && startPressed_.elapsed() < interval) return;
    Cancel();
    return;
  }
  // The timer restarts only on a real Start, so the interval is measured from the press that began
  // this click.
  startPressed_.start();
  // The guard clears inClick_ on every way out of this function, including an exception not
  // derived from std::exception, which the catch lets through.
  struct InClick {
    bool& flag;
    explicit InClick(bool& f) : flag(f) { flag = true; }
    ~InClick() { flag = false; }
  } inClick(inClick_);
  // The flag is reset here so that a Cancel from an earlier click does not stop this one at Begin.
  cancelPressed_ = false;
  try {
    start();
  } catch (const std::exception&) {
    // The port stays open and the button keeps its caption, so that the next press cancels and closes.
    Say(parts_.clickError);
  }
}

void TransferFrame::Cancel() {
  cancelPressed_ = true;
  if (session_) session_->RequestCancel();
  // While the click is still getting ready, Begin() sees the press; a running transfer ends now.
  if (running_) End();
}

bool TransferFrame::OpenPort() {
  // Reads the combo box's current index, so Setup must have supplied a port list.
  comm_.SetCommPorts(serial::CommPortsAt(ports_, parts_.ports->currentIndex()));
  if (comm_.OpenPort()) return true;
  // The reason names the device that was tried.
  const std::string why = comm_.PortName() + ": " + comm_.LastOpenError();
  Log(why);
  Say(kMsgComPort, why);
  return false;
}

bool TransferFrame::Begin() {
  if (cancelPressed_) {
    comm_.ClosePort();
    return false;
  }
  running_ = true;
  parts_.button->setText(parts_.cancelCaption);
  // wasEnabled_ is rebuilt in the same order as inputs; End relies on that order to restore each
  // widget.
  wasEnabled_.clear();
  for (QWidget* w : parts_.inputs) {
    wasEnabled_.push_back(w->isEnabled());
    w->setEnabled(false);
  }
  locked_ = true;
  // The button is enabled again after the loop, so it stays usable as Cancel even if it was among
  // the inputs.
  parts_.button->setEnabled(true);
  if (parts_.status) parts_.status->clear();
  phase_.clear();
  // Each run starts its gauge from 0, whatever the last one left there.
  SetGauge(0);
  return true;
}

void TransferFrame::Run(const std::function<Outcome()>& transfer) {
  // The cancel flag is cleared before OpenPort, because the previous End left a cancel requested
  // on the session.
  session_->ClearCancel();
  session_->Reset();
  if (!OpenPort() || !Begin()) return;
  Finish(transfer());
}

void TransferFrame::Finish(Outcome outcome) {
  // A last "ERR " or packet checksum must leave before closing the port discards it.
  if (outcome != Outcome::Cancelled) comm_.Flush(kFlushMs);
  // This runs before End, so the zero is shown before the controls are restored.
  if (parts_.gaugeToZeroAtEnd) SetGauge(0);
  End();
}

// End is reached from Finish, Hangup, MayClose through Cancel, and Cancel itself. It requests a
// cancel so a wait still running in the session returns, and switches packet reception off so
// later bytes are logged again.
void TransferFrame::End() {
  running_ = false;
  parts_.button->setText(parts_.startCaption);
  parts_.button->setEnabled(true);
  if (session_) {
    session_->RequestCancel();
    session_->SetReceivingPackets(false);
  }
  comm_.ClosePort();
  if (parts_.clearLogAtEnd) ClearLog();
  // The states are restored only after a Begin, so a second End, or one with no Begin before it,
  // leaves the inputs alone.
  if (locked_) {
    for (std::size_t i = 0; i < parts_.inputs.size() && i < wasEnabled_.size(); ++i)
      parts_.inputs[i]->setEnabled(wasEnabled_[i]);
    locked_ = false;
  }
  if (parts_.status) parts_.status->clear();
  phase_.clear();
}

void TransferFrame::Say(const std::string& text, const std::string& detail) {
  app_.prompts().Message(QString::fromStdString(text),
                         IsInformation(text) ? ui::MessageKind::Information : ui::MessageKind::Error, {},
                         QString::fromStdString(detail));
}

void TransferFrame::Log(const std::string& line) {
  // fromLatin1 maps each byte to one character, so bytes above 0x7F in a log line show as Latin-1
  // characters.
  if (parts_.memo) parts_.memo->appendPlainText(QString::fromLatin1(line));
}

void TransferFrame::ClearLog() {
  if (parts_.memo) parts_.memo->clear();
}

void TransferFrame::SetGauge(int percent) {
  if (parts_.gauge) parts_.gauge->setValue(percent);
}

void TransferFrame::SetProgress(const TransferProgress& progress) {
  ShowStatus(FormatProgress(progress));
}

// A new phase restarts the gauge and shows the phase name alone until the next progress report.
void TransferFrame::SetPhase(const std::string& phase) {
  phase_ = phase;
  SetGauge(0);
  ShowStatus({});
}

void TransferFrame::ShowStatus(const std::string& progress) {
  if (!parts_.status) return;
  // In a row of transfers the line first says which of them runs.
  std::string text = phase_;
  // Example: phase "Backup" and progress "100 of 200 bytes" give "Backup: 100 of 200 bytes".
  // Without a phase, only the progress shows.
  if (!text.empty() && !progress.empty()) text += ": ";
  parts_.status->setText(QString::fromStdString(text + progress));
}

}  // namespace orvane::transfer
