/*
 * Parses the options shared by the transfer commands and runs the transfer engine on a serial port
 * from the command line. ParseCommon splits the arguments into Common and leftover "--name value"
 * pairs, which OptionPairs then checks. RunOnPort opens the port, wires its receive and hang-up
 * callbacks to a TransferSession and a CliHost, runs the caller's steps, and turns timeouts and
 * hang-ups into exit statuses. CliHost prints throttled progress to stderr and cancels the session
 * once the receiver has been silent too long.
 */
#include "cli/cli_transfer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace orvane::cli {

using namespace orvane::transfer;
using orvane::serial::TComm32;

namespace {

constexpr auto kProgressEvery = std::chrono::milliseconds(500);
constexpr int kFlushMs = 2000;

}  // namespace

bool AsksForHelp(const std::vector<std::string>& args) {
  return std::any_of(args.begin(), args.end(),
                     [](const std::string& a) { return a == "--help" || a == "-h"; });
}

// Accepts 0 to 1,000,000 with no trailing characters. "30" gives 30, while "", "-1", "3s" and
// "2000000" fail and leave out unchanged.
bool ParseCount(const std::string& text, int& out) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end || v < 0 || v > 1000000) return false;
  out = static_cast<int>(v);
  return true;
}

// An odd count means the last name had no value. emplace returns false for a repeated name.
bool OptionPairs(const std::vector<std::string>& other, std::initializer_list<const char*> allowed,
                 std::map<std::string, std::string>& out) {
  if (other.size() % 2 != 0) return false;
  for (std::size_t i = 0; i < other.size(); i += 2) {
    const bool known =
        std::any_of(allowed.begin(), allowed.end(), [&](const char* a) { return other[i] == a; });
    if (!known || !out.emplace(other[i], other[i + 1]).second) return false;
  }
  return true;
}

// An unknown "--name" goes to other with the next argument, whatever that is: "--speed fast a.bin"
// gives other {"--speed", "fast"} and rest {"a.bin"}. An unknown name at the end goes alone, which
// leaves other odd for OptionPairs to refuse.
bool ParseCommon(const std::vector<std::string>& args, Common& c, std::vector<std::string>& other,
                 std::initializer_list<const char*> flags) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--port") {
      if (!value(c.port)) return false;
    } else if (a == "--timeout") {
      if (!value(v) || !ParseCount(v, c.timeoutSeconds)) return false;
    } else if (a == "--verbose" || a == "-v") {
      c.verbose = true;
    } else if (std::any_of(flags.begin(), flags.end(), [&](const char* f) { return a == f; })) {
      c.flags.insert(a);
    } else if (a.rfind("--", 0) == 0 && a != "--") {
      other.push_back(a);
      if (i + 1 < args.size()) other.push_back(args[++i]);
    } else {
      c.rest.push_back(a);
    }
  }
  return true;
}

CliHost::CliHost(TComm32& comm, const Common& c) : PortTransferHost(comm), c_(c) {}

long long CliHost::SilentMs() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastData_).count();
}

void CliHost::Log(const std::string& line) {
  if (c_.verbose) std::fprintf(stderr, "  %s\n", line.c_str());
}

void CliHost::SetGauge(int percent) {
  percent_ = percent;
  Print(percent == 100);
}

void CliHost::SetProgress(const TransferProgress& progress) {
  progress_ = progress;
  Print(false);
}

void CliHost::ShowMessage(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
}

void CliHost::ShowDetailedMessage(const std::string& text, const std::string& detail) {
  std::fprintf(stderr, "%s\n%s\n", text.c_str(), detail.c_str());
}

void CliHost::ShowWaiting(const std::string& text) {
  std::fprintf(stderr, "%s: waiting for the receiver on %s", text.c_str(), c_.port.c_str());
  if (c_.timeoutSeconds > 0)
    std::fprintf(stderr, " (giving up after %d s of silence)\n", c_.timeoutSeconds);
  else
    std::fprintf(stderr, " (no time limit)\n");
  std::fprintf(stderr, "%s\n", kWaitingDetail);
}

void CliHost::SetPhase(const std::string& phase) {
  // Each transfer of a row starts its gauge and status line afresh.
  percent_ = 0;
  progress_ = {};
  lastLine_.clear();
  std::fprintf(stderr, "%s\n", phase.c_str());
}

// session_ must be attached before the first wait. When the engine's read position moves, the
// silence clock restarts. With a 60 s limit, 59.7 s of silence and ms = 1000, it waits 300 ms and
// then times out unless done holds.
void CliHost::Wait(int ms, const std::function<bool()>& done) {
  if (session_->ReadPosition() != takenUpTo_) {
    takenUpTo_ = session_->ReadPosition();
    lastData_ = Clock::now();
  }
  if (c_.timeoutSeconds > 0) {
    const long long left = c_.timeoutSeconds * 1000LL - SilentMs();
    if (left <= 0) return TimeOut();
    ms = static_cast<int>(std::min<long long>(ms, left));
  }
  PortTransferHost::Wait(ms, done);
  if (c_.timeoutSeconds > 0 && !done() && SilentMs() >= c_.timeoutSeconds * 1000LL) TimeOut();
}

// The message prints once. timedOut lets RunOnPort and RunTransfer report the silence instead of a
// plain cancel.
void CliHost::TimeOut() {
  if (!timedOut)
    std::fprintf(stderr, "no answer from the receiver for %d s: giving up (--timeout 0 waits for ever)\n",
                 c_.timeoutSeconds);
  timedOut = true;
  session_->RequestCancel();
}

// The first line always prints. An unchanged line never prints again, and unless forced a line
// prints at most every kProgressEvery.
void CliHost::Print(bool force) {
  const std::string line = std::to_string(percent_) + "%  " + FormatProgress(progress_);
  if (line == lastLine_ || (!force && printed_ && Clock::now() - lastPrint_ < kProgressEvery)) return;
  lastLine_ = line;
  lastPrint_ = Clock::now();
  printed_ = true;
  std::fprintf(stderr, "%s\n", line.c_str());
}

int RunOnPort(const Common& c, Direction direction, int silenceStatus,
              const std::function<int(TransferSession&, CliHost&)>& steps) {
  TComm32 comm;
  comm.SetPortName(c.port);
  comm.SetBaudRates(orvane::serial::_115200);
  CliHost host(comm, c);
  TransferSession session(host, direction);
  host.Attach(session);
  // Each arrival restarts the silence clock before the session sees the bytes.
  comm.OnReceiveData = [&](const std::uint8_t* b, std::uint16_t n) {
    host.DataArrived();
    session.ReceiveData(b, n);
  };
  comm.OnRequestHangup = [&](TComm32*) {
    host.ShowDetailedMessage(kMsgHangup, HangupDetail(true, session.GetDirection()));
    host.hungUp = true;
    session.RequestCancel();
    comm.ClosePort();
  };
  session.Reset();
  if (!comm.OpenPort()) {
    std::fprintf(stderr, "ERROR : COM Port\n%s: %s\n", c.port.c_str(), comm.LastOpenError().c_str());
    return kExitFailure;
  }
  int status = kExitFailure;
  try {
    status = steps(session, host);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    comm.ClosePort();
    return kExitFailure;
  }
  // The last token ("END ", "ERR ", a packet checksum) must leave before closing discards it.
  if (!session.CancelRequested()) comm.Flush(kFlushMs);
  comm.ClosePort();
  // A timeout takes precedence over a hang-up, and both take precedence over the steps' own
  // status.
  if (host.timedOut) return silenceStatus;
  if (host.hungUp) return kExitFailure;
  return status;
}

int RunTransfer(const Common& c, Direction direction,
                const std::function<Outcome(TransferSession&)>& transfer) {
  return RunOnPort(c, direction, kExitTimeout, [&](TransferSession& s, CliHost& host) {
    const Outcome outcome = transfer(s);
    // A cancel caused by a timeout or a hang-up has already been reported on stderr.
    if (outcome == Outcome::Cancelled && !host.timedOut && !host.hungUp)
      std::fprintf(stderr, "transfer cancelled\n");
    return outcome == Outcome::Success ? 0 : kExitFailure;
  });
}

}  // namespace orvane::cli
