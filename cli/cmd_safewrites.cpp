// orvane-cli backup / restore: the receiver's whole data area saved as a new dated file, and the channel data
// and pictures of such a file (or of one the data area tool saved) sent back to the receiver.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "cli/cli_transfer.h"
#include "cli/command.h"
#include "common/file_io.h"
#include "transfer/safe_writes.h"
#include "transfer/transfer_session.h"

namespace {

using namespace orvane::transfer;
using namespace orvane::cli;

const char* kBackupHelp =
    "usage: orvane-cli backup [--port COM1|DEVICE] [--timeout SECONDS] [--dir DIR] [--verbose]\n"
    "Reads the receiver's whole data area (UPD2, 262,144 bytes) and saves it as a new file named from the\n"
    "local date and time, for example 2026-12-13_031500_data-area.dat, in DIR (default:\n"
    "$XDG_DATA_HOME/orvane/backups, that is ~/.local/share/orvane/backups). An existing backup is never\n"
    "replaced. The path of the new file is printed last on stdout. A receiver that does not answer within\n"
    "--timeout seconds (default 60; 0 waits for ever), answers out of turn, sends a wrong checksum or less\n"
    "than the whole data area fails the backup and nothing is saved.\n"
    "Exit status: 0 when the backup is saved, 1 when it failed, 2 for bad arguments.\n";

const char* kRestoreHelp =
    "usage: orvane-cli restore [--channels] [--pictures] [--port COM1|DEVICE] [--timeout SECONDS] [--retries "
    "N]\n"
    "                          [--verbose] FILE\n"
    "Sends a 262,144-byte data area file (a backup, or what the data area tool saved) back to the receiver:\n"
    "its bytes 0x30000..0x3FFFF as channel data (2T**), then its bytes 0x20008..0x30007 as the picture\n"
    "image (2PI*); --channels or --pictures sends that part only. A file of another size, or one without a\n"
    "channel database at 0x30000 when channel data is restored, is refused before anything is sent.\n"
    "Exit status: 0 when every upload ended with Success, 1 when one failed (the rest is not sent), 2 for\n"
    "a refused file or bad arguments.\n";

int Backup(const std::vector<std::string>& args) {
  // Help is answered before any option parsing.
  if (AsksForHelp(args)) {
    std::fputs(kBackupHelp, stdout);
    return 0;
  }
  Common c;
  std::vector<std::string> other;
  std::map<std::string, std::string> options;
  // backup takes no positional arguments and only --dir beyond the common options.
  if (!ParseCommon(args, c, other) || !c.rest.empty() || !OptionPairs(other, {"--dir"}, options)) {
    std::fputs(kBackupHelp, stderr);
    return kExitUsage;
  }
  // options["--dir"] is read only when the option was given, so no empty entry is created.
  const std::string folder = options.count("--dir") ? options["--dir"] : DefaultBackupFolder();
  try {
    // The folder is prepared before the port is opened, so a folder that cannot be used fails
    // before the receiver is touched.
    PrepareBackupFolder(folder);
  } catch (const orvane::files::FileError& e) {
    std::fprintf(stderr, "%s\n%s\n", kMsgBackupNotSaved, e.what());
    return kExitFailure;
  }
  return RunOnPort(c, Direction::Download, kExitFailure, [&](TransferSession& s, CliHost& host) {
    const SafeWriteResult r = SafeWriter(s, host).Backup(folder);
    if (!r.Succeeded()) {
      // Only a timeout adds a reason here; every failure returns kExitFailure.
      if (host.timedOut) std::fprintf(stderr, "%s\nno answer from the receiver\n", kMsgBackupNotSaved);
      return kExitFailure;
    }
    // The new file's path goes to stdout alone, so a script can take it from there.
    std::printf("%s\n", r.backupPath.c_str());
    return 0;
  });
}

int Restore(const std::vector<std::string>& args) {
  if (AsksForHelp(args)) {
    std::fputs(kRestoreHelp, stdout);
    return 0;
  }
  Common c;
  std::vector<std::string> other;
  std::map<std::string, std::string> options;
  // Stays -1 when --retries is not given and reaches SetResendLimit unchanged.
  int retries = -1;
  if (!ParseCommon(args, c, other, {"--channels", "--pictures"}) || c.rest.size() != 1 ||
      !OptionPairs(other, {"--retries"}, options) ||
      (options.count("--retries") && !ParseCount(options["--retries"], retries))) {
    std::fputs(kRestoreHelp, stderr);
    return kExitUsage;
  }
  RestoreChoice choice;
  // With neither flag, choice keeps its defaults; with either, only the named parts are sent.
  // "--pictures" alone gives channels false and pictures true.
  if (c.flags.count("--channels") || c.flags.count("--pictures")) {
    choice.channels = c.flags.count("--channels") > 0;
    choice.pictures = c.flags.count("--pictures") > 0;
  }
  const std::string& path = c.rest[0];
  std::vector<std::uint8_t> file;
  std::string refusal;
  try {
    // The cap is one byte above the data area size, so an oversized file reads longer than the
    // data area instead of being cut down to it.
    file = orvane::files::ReadFileWhole(path, kDataAreaImageSize + 1);
    refusal = RestoreRefusal(path, file, choice);
  } catch (const orvane::files::FileError& e) {
    // A file that cannot be read is treated like a refused one: message, status 2, nothing sent.
    refusal = e.what();
  }
  if (!refusal.empty()) {
    std::fprintf(stderr, "%s\nnothing was sent to the receiver\n", refusal.c_str());
    return kExitUsage;
  }
  std::fprintf(stderr, "%s: restoring %s\n", path.c_str(),
               choice.channels && choice.pictures ? "channel data and pictures"
               : choice.channels                  ? "channel data"
                                                  : "pictures");
  return RunOnPort(c, Direction::Upload, kExitFailure, [&](TransferSession& s, CliHost& host) {
    // The resend limit is set on the session before any upload starts.
    s.SetResendLimit(retries);
    return SafeWriter(s, host).Restore(file, choice).Succeeded() ? 0 : kExitFailure;
  });
}

// NOLINTNEXTLINE(cert-err58-cpp): registered at start-up, where a failure ends the program anyway
orvane::cli::Registrar backup({"backup", "save the receiver's whole data area as a new dated file", Backup});
// NOLINTNEXTLINE(cert-err58-cpp): registered at start-up, where a failure ends the program anyway
orvane::cli::Registrar restore({"restore",
                                "send a data area file's channel data and pictures to the receiver",
                                Restore});

}  // namespace
