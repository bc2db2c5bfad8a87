// What the orvane-cli transfer commands (upload, download, backup, restore) share: their common options, and
// the transfer engine on a named serial port without a window. Messages and progress go to stderr.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "serial/Comm32.h"
#include "transfer/port_transfer_host.h"
#include "transfer/transfer_session.h"

namespace orvane::cli {

inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;
// The receiver fell silent for --timeout (upload and download); after backup, verify and restore steps a
// silence is a transfer failure, and 3 says only that a read-back found differences.
inline constexpr int kExitTimeout = 3;
inline constexpr int kExitDiffers = 3;

struct Common {
  std::string port = "COM1";
  int timeoutSeconds = 60;
  bool verbose = false;
  std::set<std::string> flags;  // the command's own options without a value that were given
  std::vector<std::string> rest;
};

bool AsksForHelp(const std::vector<std::string>& args);
// A whole number of at least 0; false when `text` is none.
bool ParseCount(const std::string& text, int& out);
// Takes the options every transfer command has (--port, --timeout, --verbose) and the command's `flags`;
// other "--name value" pairs go to `other`. False on a malformed one.
bool ParseCommon(const std::vector<std::string>& args, Common& c, std::vector<std::string>& other,
                 std::initializer_list<const char*> flags = {});
// The pairs ParseCommon left over; false for a name not in `allowed`, a name given twice or one without its
// value.
bool OptionPairs(const std::vector<std::string>& other, std::initializer_list<const char*> allowed,
                 std::map<std::string, std::string>& out);

// The command line's side of a transfer: messages and progress on stderr, and a limit on receiver silence
// because a script has no Cancel button. Silence is counted from the later of the last byte that arrived and
// the last byte the engine took: a long scan through bytes already received is no silence. The port's
// messages are taken on the main thread, in the host's waits.
class CliHost : public transfer::PortTransferHost {
 public:
  CliHost(serial::TComm32& comm, const Common& c);

  void Attach(transfer::TransferSession& s) { session_ = &s; }
  void DataArrived() { lastData_ = Clock::now(); }

  void Log(const std::string& line) override;
  void SetGauge(int percent) override;
  void SetProgress(const transfer::TransferProgress& progress) override;
  void ShowMessage(const std::string& text) override;
  void ShowDetailedMessage(const std::string& text, const std::string& detail) override;
  void ShowWaiting(const std::string& text) override;
  void SetPhase(const std::string& phase) override;
  void Wait(int ms, const std::function<bool()>& done) override;

  bool timedOut = false;
  bool hungUp = false;

 private:
  using Clock = std::chrono::steady_clock;
  void TimeOut();
  // The gauge and the status line as the windows show them, when the text changes, at most every so often
  // (the end always).
  void Print(bool force);
  // Receiver silence so far, in ms.
  long long SilentMs() const;

  const Common& c_;
  transfer::TransferSession* session_ = nullptr;
  Clock::time_point lastData_ = Clock::now();
  std::uint32_t takenUpTo_ = 0;
  int percent_ = 0;
  transfer::TransferProgress progress_;
  Clock::time_point lastPrint_{};
  bool printed_ = false;
  std::string lastLine_;
};

// Opens the port of `c` and runs `steps` on a session that starts in `direction`; returns their exit status,
// `silenceStatus` when the receiver fell silent for --timeout, kExitFailure when the port cannot be opened,
// an error ends the steps or the line hangs up.
int RunOnPort(const Common& c, transfer::Direction direction, int silenceStatus,
              const std::function<int(transfer::TransferSession&, CliHost&)>& steps);
// One transfer; 0 only on Success.
int RunTransfer(const Common& c, transfer::Direction direction,
                const std::function<transfer::Outcome(transfer::TransferSession&)>& transfer);

}  // namespace orvane::cli
