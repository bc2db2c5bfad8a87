// Writing to a customer's receiver with a way back: a backup of its data area before an upload, a read-back
// compare after it, and a restore from a backup. Each is the protocol's own transfers in a row on one open
// port ("UPD2" to read, "2T**" and "2PI*" to write); nothing new goes over the line. The windows and
// orvane-cli run the same steps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "transfer/data_area.h"
#include "transfer/transfer_session.h"

namespace orvane::transfer {

// Where the two things the tools write lie in the data area: the channel database image, and the picture
// image, whose last 8 bytes lie under the channel database's first 8 (as in the download tool's merge map).
inline constexpr std::size_t kChannelDataOffset = kSatTpMergeOffset;
inline constexpr std::size_t kChannelDataBytes = kSatTpMergeBytes;
inline constexpr std::size_t kPictureImageOffset = kMainMenuMergeOffset;
inline constexpr std::size_t kPictureImageBytes = kRadioMergeOffset + kRadioMergeBytes - kMainMenuMergeOffset;
// What a read-back can compare of a picture image: the bytes the channel database does not cover.
inline constexpr std::size_t kPictureVerifyBytes = kChannelDataOffset - kPictureImageOffset;

// A database image file begins and ends (at 0x6FFC) with this marker; without both, the library reads the
// file as its built-in defaults, so the data area holds no channel database.
inline constexpr std::uint32_t kDatabaseMarker = 0xBAB0BAB0;
inline constexpr std::size_t kDatabaseEndMarkerOffset = 0x6FFC;
bool HoldsChannelDatabase(std::span<const std::uint8_t> dataArea);

// What an upload wrote, for a read-back.
enum class WrittenPart { ChannelData, PictureImage };

// ---- Backups ----

// $XDG_DATA_HOME/orvane/backups (~/.local/share/orvane/backups); created when a backup is written.
std::string DefaultBackupFolder();
// "2026-12-13_031500_data-area.dat" for the local time `when`; copy 2 and up: "..._data-area-2.dat".
std::string BackupFileName(const std::tm& when, int copy = 1);
// Creates `folder` (with its parents) when missing and checks that a file can be created in it; a FileError
// with the reason otherwise. Run before a backup, so that a folder that cannot take it ends nothing half way.
void PrepareBackupFolder(const std::string& folder);
// Writes `dataArea` as a new file in `folder`, named from the local time `when`; an existing backup is never
// replaced (the next free copy number is taken). Returns its path; a FileError when it cannot be written.
std::string WriteBackup(const std::string& folder, std::span<const std::uint8_t> dataArea, std::time_t when);

struct BackupEntry {
  std::string path;
  std::string name;
  std::time_t taken = 0;  // from the name of a backup, else when the file was last written
  std::uint64_t size = 0;
  bool holdsChannelDatabase = false;  // a whole data area whose channel database is there
};
// The data area files in `folder` (regular *.dat files), newest first; an empty list for a missing folder.
// A file named as a backup is dated by its name, which a copy keeps; any other by its last change.
std::vector<BackupEntry> ListBackups(const std::string& folder);

// ---- Verify ----

struct Difference {
  std::size_t count = 0;
  std::size_t firstOffset = 0;  // in the data area
};
// `sent` (the image of `part`) against what `dataArea` holds at its place.
Difference CompareWithDataArea(WrittenPart part, std::span<const std::uint8_t> sent,
                               std::span<const std::uint8_t> dataArea);
inline constexpr const char* kMsgVerifyEqual = "verify: the receiver holds exactly what was sent";
// kMsgVerifyEqual, or "verify: N bytes differ, the first at data area offset 0x3XXXX".
std::string VerifyText(const Difference& difference);

// ---- Restore ----

struct RestoreChoice {
  bool channels = true;
  bool pictures = true;
};
// Why the data area file `path` (its bytes as read, up to one more than a data area) cannot be restored as
// chosen; empty when it can.
std::string RestoreRefusal(const std::string& path, std::span<const std::uint8_t> file, RestoreChoice choice);
// The image of `part` inside a data area.
std::span<const std::uint8_t> PartOf(WrittenPart part, std::span<const std::uint8_t> dataArea);

// ---- Transfers in a row ----

inline constexpr const char* kMsgBackupFailed = "Backup failed: nothing was sent to the receiver";
inline constexpr const char* kMsgBackupNotSaved = "Backup failed: nothing was saved";
inline constexpr const char* kMsgReadBackFailed = "verify: the data area could not be read back";
// What the status line says runs now.
inline constexpr const char* kPhaseBackup = "Backing up the receiver";
inline constexpr const char* kPhaseUpload = "Sending";
inline constexpr const char* kPhaseVerify = "Reading back to verify";
inline constexpr const char* kPhaseRestoreChannels = "Restoring channel data";
inline constexpr const char* kPhaseRestorePictures = "Restoring pictures";

struct SafeWriteOptions {
  std::optional<std::string> backupFolder;  // back up first, into this folder
  std::optional<WrittenPart> verify;        // read back afterwards and compare
};

struct SafeWriteResult {
  enum class Stage { Backup, Upload, Verify, Done };
  Stage stage = Stage::Backup;           // where it ended (Done: every step succeeded)
  Outcome outcome = Outcome::Success;    // of the transfer it ended with
  std::string backupPath;                // the backup written
  std::optional<Difference> difference;  // after a read-back
  bool Succeeded() const { return stage == Stage::Done && (!difference || difference->count == 0); }
};

// Runs the steps on `session` (its port open, the session reset for the first transfer), saying what happens
// through `host`. A step that does not succeed ends the row: a failed backup uploads nothing, a failed upload
// reads nothing back. The session is left turned the way of its last transfer.
class SafeWriter {
 public:
  SafeWriter(TransferSession& session, TransferHost& host) : session_(session), host_(host) {}

  // Downloads the whole data area and keeps it as a new backup file in `folder`.
  SafeWriteResult Backup(const std::string& folder) { return Backup(folder, kMsgBackupNotSaved); }
  // An upload of `image` with its program token, with what `options` ask for around it.
  SafeWriteResult Upload(std::span<const std::uint8_t> image, std::string_view programToken,
                         std::string_view imageVersion, const SafeWriteOptions& options);
  // Uploads the chosen parts of a data area file, channel data first; stops at the first that fails.
  SafeWriteResult Restore(std::span<const std::uint8_t> dataArea, RestoreChoice choice);

 private:
  // The whole data area into `dataArea_`; on a good checksum and every byte there, `done` runs and gives the
  // words under "Success". A failure is said with `failure` as the text and the reason under it.
  Outcome ReadDataArea(const char* failure, const std::function<std::string()>& done);
  Outcome Send(std::span<const std::uint8_t> image, std::string_view programToken,
               std::string_view imageVersion);
  // A backup; a failure is said as `failure`, with the reason under it.
  SafeWriteResult Backup(const std::string& folder, const char* failure);
  // Readies the session for the next transfer, in `direction`.
  void Turn(Direction direction);

  TransferSession& session_;
  TransferHost& host_;
  std::vector<std::uint8_t> dataArea_;
  bool started_ = false;
};

}  // namespace orvane::transfer
