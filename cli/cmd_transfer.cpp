// orvane-cli upload and download: what is sent or fetched and where the result goes, all checked before the
// port opens; the transfer itself runs on the shared command-line host (cli_transfer.h). The exit statuses
// are in each command's help.
#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "cli/cli_transfer.h"
#include "cli/command.h"
#include "common/file_io.h"
#include "pictures/picture_pipeline.h"
#include "transfer/data_area.h"
#include "transfer/safe_writes.h"
#include "transfer/software_image.h"
#include "transfer/transfer_session.h"

namespace {

using namespace orvane::transfer;
using namespace orvane::cli;

// The transfer layer's picture image size must equal the size the picture pipeline writes, so a
// file from 'orvane-cli picture image' passes the exact-size test in Upload; a mismatch stops the
// build rather than refusing files at run time.
static_assert(kPictureImageBytes == orvane::pictures::kPictureImageSize);

const char* kUploadHelp =
    "usage: orvane-cli upload [--port COM1|DEVICE] [--timeout SECONDS] [--retries N] [--verbose]\n"
    "                         [--backup | --backup-dir DIR] [--verify] FILE\n"
    "       orvane-cli upload --pictures IMAGE [--port COM1|DEVICE] [--timeout SECONDS] [--retries N] "
    "[--verbose]\n"
    "                         [--backup | --backup-dir DIR] [--verify]\n"
    "Sends FILE to the receiver at 115200 bit/s: a software image of 1,703,936, 1,179,648 or 2,097,152\n"
    "bytes (compressed, sent as 2PD*, 2P** or 2M** with its version), or a 65,536-byte channel data file\n"
    "(sent unchanged as 2T**); with --pictures, a 65,536-byte picture image (sent as 2PI*, as\n"
    "'orvane-cli picture image' writes it). COMn opens what 'orvane-cli ports' lists. --timeout ends the "
    "transfer\n"
    "after that much receiver silence (default 60; 0 waits for ever). --retries gives up after N resends\n"
    "of one packet (default: resend for ever).\n"
    "--backup first saves the receiver's whole data area as a new dated file in the backups folder\n"
    "(as 'orvane-cli backup' does; its path is printed on stdout), --backup-dir DIR in DIR; when the backup\n"
    "fails nothing is sent. --verify reads the data area back after Success and compares what was sent\n"
    "(channel data or pictures; a software image is not kept there and cannot be verified).\n"
    "Exit status: 0 on Success (and, with --verify, the receiver holding what was sent), 3 when it holds\n"
    "something else (or, without --backup and --verify, when the receiver fell silent), 1 on any other\n"
    "failure, 2 for bad arguments.\n";

const char* kDownloadHelp =
    "usage: orvane-cli download --size 128|256 [--tpd FILE.tpd] [--opening SLOT] [--mainmenu SLOT] [--radio "
    "SLOT]\n"
    "                           [--base FILE] [--port COM1|DEVICE] [--timeout SECONDS] [--verbose] OUT\n"
    "Reads the receiver's data area (UPDA: 128 KB, UPD2: 256 KB) and saves it as a 262,144-byte file.\n"
    "After a good checksum the pictures and the channel database image given are patched in, as the\n"
    "Download window does it: --mainmenu at 0x20008, --opening at 0x24808, --radio at 0x2A408 (slot files\n"
    "as 'orvane-cli picture slot' writes them, e.g. with --fill ff), --tpd (a 65,536-byte database image\n"
    "file) at 0x30000, in that order. --base is a 262,144-byte data file the data area starts from: the\n"
    "bytes no packet reaches keep it (zeros without it). Every input and OUT are checked before the\n"
    "transfer starts. Exit status 0 only on Success.\n";

// Why an upload with --backup or --verify did not end well, where the steps said nothing themselves.
void SayUnfinished(const SafeWriteResult& r, const CliHost& host) {
  // Only a cancellation that the host marks as timed out gets a message here; any other outcome,
  // or a cancel without a timeout, prints nothing.
  if (r.outcome != Outcome::Cancelled || !host.timedOut) return;
  // The stage picks the message: silence during the backup prints the backup-failed line, silence
  // during read-back prints the read-back-failed line, and silence in the send itself adds nothing
  // here.
  if (r.stage == SafeWriteResult::Stage::Backup)
    std::fprintf(stderr, "%s\nno answer from the receiver\n", kMsgBackupFailed);
  else if (r.stage == SafeWriteResult::Stage::Verify)
    std::fprintf(stderr, "%s\nno answer from the receiver\n", kMsgReadBackFailed);
}

// Parses the arguments and chooses what to send: a picture image with --pictures, otherwise
// channel data or a software image told apart by file size. It then settles the backup and verify
// options, prepares the backup folder, and only then opens the port, where SafeWriter runs backup,
// send and read-back. Every refusal before RunOnPort returns without touching the receiver.
int Upload(const std::vector<std::string>& args) {
  if (AsksForHelp(args)) {
    std::fputs(kUploadHelp, stdout);
    return 0;
  }
  Common c;
  std::vector<std::string> other;
  std::map<std::string, std::string> options;
  // When --retries is absent, -1 stays here and is passed to SetResendLimit unchanged.
  int retries = -1;
  // The checks run left to right and stop at the first failure. The count of operands depends on
  // --pictures: with it none may follow, because the image comes from the option; without it
  // exactly one FILE is required. For example, 'upload --pictures p.img x.bin' has one operand
  // left over and ends with the usage status.
  if (!ParseCommon(args, c, other, {"--backup", "--verify"}) ||
      !OptionPairs(other, {"--retries", "--pictures", "--backup-dir"}, options) ||
      (options.count("--retries") && !ParseCount(options["--retries"], retries)) ||
      c.rest.size() != (options.count("--pictures") ? 0u : 1u)) {
    std::fputs(kUploadHelp, stderr);
    return kExitUsage;
  }
  // When both are given, --backup-dir takes precedence over --backup. With neither, backupFolder
  // stays empty and no backup is taken.
  SafeWriteOptions safe;
  if (options.count("--backup-dir"))
    safe.backupFolder = options["--backup-dir"];
  else if (c.flags.count("--backup"))
    safe.backupFolder = DefaultBackupFolder();
  const bool verify = c.flags.count("--verify") > 0;

  std::vector<std::uint8_t> fileBuffer, sendBuffer;
  std::span<const std::uint8_t> image;
  std::string programToken, imageVersion;
  if (options.count("--pictures")) {
    const std::string& path = options["--pictures"];
    sendBuffer = orvane::files::ReadFileWhole(path, orvane::pictures::kPictureImageSize + 1);
    // Any length other than exactly the picture image size is refused with kExitFailure before the
    // port is opened.
    if (sendBuffer.size() != orvane::pictures::kPictureImageSize) {
      std::fprintf(stderr, "%s: a picture image has %zu bytes, this file %zu\n", path.c_str(),
                   orvane::pictures::kPictureImageSize, sendBuffer.size());
      return kExitFailure;
    }
    std::fprintf(stderr, "%s: picture image, %s, %zu bytes\n", path.c_str(), std::string(k2PI).c_str(),
                 sendBuffer.size());
    // image only views sendBuffer. Both are locals of Upload captured by reference, so the bytes
    // stay alive until RunOnPort returns.
    image = sendBuffer;
    programToken = k2PI;
    if (verify) safe.verify = WrittenPart::PictureImage;
  } else {
    const std::string& path = c.rest[0];
    const auto size = static_cast<long long>(orvane::files::RegularFileSize(path));  // missing: says why
    // A size that ImageKindOf maps to zero or more, other than the channel data size, is a
    // software image. Asking to verify one is a usage error, and the check runs before any
    // preparation is done.
    if (verify && size != kChannelDataSize && ImageKindOf(size) >= 0) {
      std::fprintf(stderr,
                   "%s: --verify: a software image is not kept in the data area, so it cannot be read "
                   "back; nothing was sent\n",
                   path.c_str());
      return kExitUsage;
    }
    // Only the exact channel data size goes to PrepareChannelData. Every other size, including
    // sizes that match nothing, goes to PrepareSoftwareImage, whose error text is then printed
    // together with the size.
    const PreparedUpload p = size == kChannelDataSize ? PrepareChannelData(path, sendBuffer)
                                                      : PrepareSoftwareImage(path, fileBuffer, sendBuffer);
    if (!p.error.empty()) {
      std::fprintf(stderr, "%s\n%s: not a software image or channel data file (size %lld)\n", p.error.c_str(),
                   path.c_str(), size);
      return kExitFailure;
    }
    if (p.imageKind >= 0)
      std::fprintf(stderr, "%s: software image, %s version %s, %u bytes compressed to %u\n", path.c_str(),
                   p.programToken.c_str(), p.imageVersion.c_str(), p.sourceSize, p.length);
    else
      std::fprintf(stderr, "%s: channel data, %s, %u bytes\n", path.c_str(), p.programToken.c_str(),
                   p.length);
    // Only the first p.length bytes of sendBuffer are sent. For a software image this is the
    // compressed length, which the message above prints next to the source size.
    image = std::span<const std::uint8_t>(sendBuffer.data(), p.length);
    programToken = p.programToken;
    imageVersion = p.imageVersion;
    if (verify) safe.verify = WrittenPart::ChannelData;
  }
  // A backups folder that cannot take the file is found now, before anything is read from the receiver.
  if (safe.backupFolder) {
    try {
      // A FileError from preparing the folder is reported with the backup-failed message and ends
      // the command with status 1, still before the port opens.
      PrepareBackupFolder(*safe.backupFolder);
    } catch (const orvane::files::FileError& e) {
      std::fprintf(stderr, "%s\n%s\n", kMsgBackupFailed, e.what());
      return kExitFailure;
    }
  }
  // With a backup or a verify, a silent receiver ends with kExitFailure instead of kExitTimeout,
  // as the help describes: the silent-receiver status applies only when neither option is given.
  const bool guarded = safe.backupFolder || safe.verify;
  return RunOnPort(
      c, Direction::Upload, guarded ? kExitFailure : kExitTimeout, [&](TransferSession& s, CliHost& host) {
        s.SetResendLimit(retries);
        const SafeWriteResult r = SafeWriter(s, host).Upload(image, programToken, imageVersion, safe);
        // The backup path goes to stdout while every other message goes to stderr, so a script can
        // capture the path on its own.
        if (!r.backupPath.empty()) std::printf("%s\n", r.backupPath.c_str());
        SayUnfinished(r, host);
        if (r.Succeeded()) return 0;
        // Only a difference with a count above zero gives kExitDiffers. Every other failure,
        // including a difference whose count is zero, gives kExitFailure.
        return r.difference && r.difference->count > 0 ? kExitDiffers : kExitFailure;
      });
}

// A picture slot file for `row`: exactly the slot's bytes.
bool ReadSlotFile(const std::string& path, const MergeRow& row, std::vector<std::uint8_t>& out) {
  out = orvane::files::ReadFileWhole(path, row.bytes + 1);
  // Only a file of exactly the row's byte count is accepted. Any other size prints both sizes and
  // makes the caller end with kExitFailure.
  if (out.size() == row.bytes) return true;
  std::fprintf(stderr, "%s: a slot for this place has %zu bytes, this file %zu\n", path.c_str(), row.bytes,
               out.size());
  return false;
}

// Reads every input and checks OUT before the transfer. The received data area is patched and
// saved only inside the completion callback that s.Download runs.
int Download(const std::vector<std::string>& args) {
  if (AsksForHelp(args)) {
    std::fputs(kDownloadHelp, stdout);
    return 0;
  }
  Common c;
  std::vector<std::string> other;
  std::map<std::string, std::string> options;
  // --size is required even though OptionPairs treats it as optional: when it is absent,
  // std::map::operator[] inserts an empty value, which fails both comparisons and shows the usage.
  if (!ParseCommon(args, c, other) || c.rest.size() != 1 ||
      !OptionPairs(other, {"--size", "--tpd", "--opening", "--mainmenu", "--radio", "--base"}, options) ||
      (options["--size"] != "128" && options["--size"] != "256")) {
    std::fputs(kDownloadHelp, stderr);
    return kExitUsage;
  }
  const std::string out = c.rest[0];
  // "256" selects UPD2 (the whole 256 KB area); "128" selects UPDA.
  const bool whole = options["--size"] == "256";

  // Everything is read and checked before the transfer, so a long download is never thrown away at the end.
  std::vector<std::uint8_t> image(kDataAreaImageSize, 0);
  if (options.count("--base")) {
    const std::string& path = options["--base"];
    image = orvane::files::ReadFileWhole(path, kDataAreaImageSize + 1);
    // A --base file must be exactly kDataAreaImageSize bytes. Without --base the image stays all
    // zeros.
    if (image.size() != kDataAreaImageSize) {
      std::fprintf(stderr, "%s: a data file has %zu bytes, this file %zu\n", path.c_str(), kDataAreaImageSize,
                   image.size());
      return kExitFailure;
    }
  }
  // held is indexed by MergeSource, like sources. It keeps each input's bytes in a local that
  // lives until the merge in the completion callback.
  std::array<std::vector<std::uint8_t>, 4> held;
  MergeSources sources{};
  // This table maps each slot option to its MergeSource. The same index selects the kMergeMap row
  // that gives the slot's size and the entries in held and sources.
  const std::pair<const char*, MergeSource> slotOptions[] = {{"--mainmenu", MergeSource::MainMenu},
                                                             {"--opening", MergeSource::Opening},
                                                             {"--radio", MergeSource::Radio}};
  for (const auto& [name, source] : slotOptions) {
    if (!options.count(name)) continue;
    const auto i = static_cast<std::size_t>(source);
    // A slot file of the wrong size ends the command with status 1 before the port opens.
    if (!ReadSlotFile(options[name], kMergeMap[i], held[i])) return kExitFailure;
    sources[i] = held[i];
  }
  if (options.count("--tpd")) {
    const std::string& path = options["--tpd"];
    SatTpFile f = ReadSatTpFile(path);
    // Any ReadSatTpFile check other than Ok prints its message and a detail naming the file, and
    // ends with status 1.
    if (f.check != SatTpCheck::Ok) {
      std::fprintf(stderr, "%s\n%s: %s\n", SatTpMessage(f.check), path.c_str(),
                   SatTpRefusalDetail(f).c_str());
      return kExitFailure;
    }
    const auto i = static_cast<std::size_t>(MergeSource::SatTp);
    held[i] = std::move(f.bytes);
    sources[i] = held[i];
  }
  // OUT is checked last, after every input, and still before RunTransfer opens the port.
  orvane::files::CheckWritable(out);

  return RunTransfer(c, Direction::Download, [&](TransferSession& s) {
    return s.Download(whole ? kUPD2 : kUPDA, image, [&] {
      // The merge is applied to the received image before anything is written, so OUT is saved
      // once, already carrying the patched pictures and database.
      ApplyMerge(image, sources);
      orvane::files::WriteFileWhole(out, image);
      std::fprintf(stderr, "saved %s (%zu bytes)\n", out.c_str(), image.size());
      return std::string();
    });
  });
}

// NOLINTNEXTLINE(cert-err58-cpp): registered at start-up, where a failure ends the program anyway
orvane::cli::Registrar upload({"upload", "send a software image or channel data file to the receiver",
                               Upload});
// NOLINTNEXTLINE(cert-err58-cpp): registered at start-up, where a failure ends the program anyway
orvane::cli::Registrar download({"download", "read the receiver's data area into a file", Download});

}  // namespace
