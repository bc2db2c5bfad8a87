/*
 * Carries out the safe-write steps: timestamped backup files of a downloaded data area, the
 * listing of those files, the read-back compare and the restore of chosen parts. SafeWriter runs
 * several transfers on one session and calls Turn before each, so every transfer after the first
 * starts from a reset. ReadDataArea fills dataArea_, which Backup saves and Upload compares with
 * the image it sent. A step that fails returns its result at once, so no later step runs.
 */
#include "transfer/safe_writes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "channeldb/database_check.h"
#include "common/bytes.h"
#include "common/file_io.h"
#include "common/windows_dir.h"

namespace orvane::transfer {

// The picture image spans 0x20008 to 0x30007, 65,536 bytes. Its last 8 lie under the channel
// database at 0x30000, leaving 0xFFF8 = 65,528 to compare, and the channel database reaches the
// end of a 0x40000-byte data area.
static_assert(kPictureImageBytes == 65536);
static_assert(kPictureVerifyBytes == 65528);
static_assert(kChannelDataOffset + kChannelDataBytes == kDataAreaImageSize);

namespace {

namespace fs = std::filesystem;

constexpr const char* kBackupsSubfolder = "backups";
constexpr const char* kBackupSuffix = "_data-area";
constexpr const char* kDataAreaExtension = ".dat";
// Copies of one second's name before giving up (a folder that refuses every name).
constexpr int kMaxCopies = 1000;

// A data area that arrived with a good checksum but not whole: some packets never came.
class IncompleteDataArea : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::size_t OffsetOf(WrittenPart part) {
  return part == WrittenPart::ChannelData ? kChannelDataOffset : kPictureImageOffset;
}
std::size_t BytesOf(WrittenPart part) {
  return part == WrittenPart::ChannelData ? kChannelDataBytes : kPictureImageBytes;
}
// What a read-back can compare.
std::size_t ComparedBytesOf(WrittenPart part) {
  // The picture image compares 65,528 bytes, not its 65,536, because the channel database's first
  // 8 bytes cover its last 8.
  return part == WrittenPart::ChannelData ? kChannelDataBytes : kPictureVerifyBytes;
}

// Outcomes not named here give an empty reason, so ReadDataArea shows no message for them and
// returns them unchanged.
std::string OutcomeReason(Outcome outcome) {
  switch (outcome) {
    case Outcome::ProtocolError:
      return "the receiver did not answer as the protocol has it";
    case Outcome::Failure:
      return "the checksum of the data area did not match";
    default:
      return {};
  }
}

}  // namespace

// The channel database is the last 65,536 bytes of the data area; a data area of any other size
// counts as holding none.
bool HoldsChannelDatabase(std::span<const std::uint8_t> dataArea) {
  if (dataArea.size() != kDataAreaImageSize) return false;
  return channeldb::CheckDatabaseBytes(bytes::Slice(dataArea, kChannelDataOffset, kChannelDataBytes))
      .imageFile;
}

std::string DefaultBackupFolder() {
  return (fs::path(platform::DataDirectory()) / kBackupsSubfolder).string();
}

// The stamp is 17 characters, e.g. 2026-12-13_031500. Copy 1 carries no number, and copy 3 gets -3
// before .dat.
std::string BackupFileName(const std::tm& when, int copy) {
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H%M%S", &when);
  std::string name = std::string(stamp) + kBackupSuffix;
  if (copy > 1) name += "-" + std::to_string(copy);
  return name + kDataAreaExtension;
}

// An existing folder passes create_directories without error, so only a failure to create it or a
// path that is not a folder stops here. access then checks write and search rights, which creating
// a file inside it needs.
void PrepareBackupFolder(const std::string& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec)
    throw files::FileError(folder, ec.value(),
                           "cannot create the backup folder " + folder + ": " + ec.message());
  if (!fs::is_directory(folder, ec))
    throw files::FileError(folder, ENOTDIR, "cannot use the backup folder " + folder + ": not a folder");
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    const int e = errno;
    throw files::FileError(folder, e,
                           "cannot write into the backup folder " + folder + ": " + std::strerror(e));
  }
}

// Names come from the local time, so two backups in one second need copy numbers. A FileError with
// EEXIST moves on to the next number; any other error, or EEXIST at copy 1000, is rethrown.
std::string WriteBackup(const std::string& folder, std::span<const std::uint8_t> dataArea, std::time_t when) {
  PrepareBackupFolder(folder);
  std::tm local{};
  localtime_r(&when, &local);
  for (int copy = 1;; ++copy) {
    std::string path = (fs::path(folder) / BackupFileName(local, copy)).string();
    try {
      files::WriteFileNew(path, dataArea);
      return path;
    } catch (const files::FileError& e) {
      if (e.error() != EEXIST || copy >= kMaxCopies) throw;
    }
  }
}

namespace {

// The local time a backup's name carries, or nullopt for another name.
std::optional<std::time_t> TimeInName(const std::string& name) {
  // Reads the stamp BackupFileName writes and then requires the rest to start with _data-area, so
  // a copy's -2 suffix still matches. The fields are shifted to tm's years since 1900 and
  // zero-based month, so 2026-12 gives year 126 and month 11. tm_isdst -1 lets mktime decide
  // daylight saving.
  std::tm t{};
  char rest[64] = {};
  if (std::sscanf(name.c_str(), "%4d-%2d-%2d_%2d%2d%2d%63s", &t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour,
                  &t.tm_min, &t.tm_sec, rest) != 7 ||
      std::string_view(rest).rfind(kBackupSuffix, 0) != 0)
    return std::nullopt;
  t.tm_year -= 1900;
  t.tm_mon -= 1;
  t.tm_isdst = -1;
  const std::time_t when = std::mktime(&t);
  if (when == static_cast<std::time_t>(-1)) return std::nullopt;
  return when;
}

}  // namespace

// A missing or unreadable folder sets ec and ends the loop, which gives an empty list. Only files
// of exactly the data area size are read, to see whether they hold a channel database.
std::vector<BackupEntry> ListBackups(const std::string& folder) {
  std::vector<BackupEntry> out;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    if (p.extension() != kDataAreaExtension) continue;
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    BackupEntry e;
    e.path = p.string();
    e.name = p.filename().string();
    // A name that does not parse as a backup name falls back to the file's modification time.
    e.taken = TimeInName(e.name).value_or(st.st_mtime);
    e.size = static_cast<std::uint64_t>(st.st_size);
    if (e.size == kDataAreaImageSize) {
      try {
        e.holdsChannelDatabase = HoldsChannelDatabase(files::ReadFileWhole(e.path, kDataAreaImageSize));
      } catch (const files::FileError&) {
        // Unreadable (or changed since): listed without a database; a restore says why.
      }
    }
    out.push_back(std::move(e));
  }
  // Newest first; entries with the same time are ordered by name, descending, so the order does
  // not depend on the order in which the folder lists them.
  std::sort(out.begin(), out.end(), [](const BackupEntry& a, const BackupEntry& b) {
    return a.taken != b.taken ? a.taken > b.taken : a.name > b.name;
  });
  return out;
}

// Compares no more than ComparedBytesOf(part) bytes and no more than sent holds. For example, a
// picture image that differs at its index 0x10 reports firstOffset 0x20018, and firstOffset stays
// 0 when nothing differs.
Difference CompareWithDataArea(WrittenPart part, std::span<const std::uint8_t> sent,
                               std::span<const std::uint8_t> dataArea) {
  const std::size_t offset = OffsetOf(part);
  const std::size_t n = std::min(sent.size(), ComparedBytesOf(part));
  const auto stored = bytes::Slice(dataArea, offset, n);
  Difference d;
  for (std::size_t i = 0; i < n; ++i) {
    if (sent[i] == stored[i]) continue;
    // The post-increment makes this test true only for the first difference, so firstOffset is set
    // once.
    if (d.count++ == 0) d.firstOffset = offset + i;
  }
  return d;
}

std::string VerifyText(const Difference& difference) {
  if (difference.count == 0) return kMsgVerifyEqual;
  char offset[16];
  // The largest data area offset, 0x3FFFF, fits easily in the 16-byte buffer.
  std::snprintf(offset, sizeof offset, "0x%zX", difference.firstOffset);
  return "verify: " + std::to_string(difference.count) + " bytes differ, the first at data area offset " +
         offset;
}

// The checks run in order: nothing chosen, then the size, then the database markers. The markers
// are checked only when channels are chosen, so pictures alone are accepted from any file of the
// right size.
std::string RestoreRefusal(const std::string& path, std::span<const std::uint8_t> file,
                           RestoreChoice choice) {
  if (!choice.channels && !choice.pictures) return "nothing chosen to restore";
  if (file.size() != kDataAreaImageSize)
    return path + ": a data area file has " + std::to_string(kDataAreaImageSize) + " bytes, this file " +
           (file.size() > kDataAreaImageSize ? "more" : std::to_string(file.size()));
  if (choice.channels && !HoldsChannelDatabase(file))
    return path + ": holds no channel database at 0x30000 (its markers are not BAB0BAB0)";
  return {};
}

std::span<const std::uint8_t> PartOf(WrittenPart part, std::span<const std::uint8_t> dataArea) {
  return bytes::Slice(dataArea, OffsetOf(part), BytesOf(part));
}

void SafeWriter::Turn(Direction direction) {
  // Each transfer after the first starts afresh, as a transfer of its own would.
  if (started_) session_.Reset();
  session_.SetDirection(direction);
  started_ = true;
}

// The buffer is refilled with 262,144 zero bytes before each download. The lambda checks the byte
// count before done runs. Both IncompleteDataArea and a FileError thrown from done become a shown
// message, and outcome stays at its initial Failure. Any non-empty reason turns the result into
// Failure, so a ProtocolError is also returned as Failure.
Outcome SafeWriter::ReadDataArea(const char* failure, const std::function<std::string()>& done) {
  Turn(Direction::Download);
  dataArea_.assign(kDataAreaImageSize, 0);
  Outcome outcome = Outcome::Failure;
  std::string reason;
  try {
    outcome = session_.Download(kUPD2, dataArea_, [&] {
      if (session_.DownloadedBytes() != kDataAreaImageSize)
        throw IncompleteDataArea("the receiver sent " + std::to_string(session_.DownloadedBytes()) +
                                 " of the " + std::to_string(kDataAreaImageSize) + " bytes of its data area");
      return done();
    });
    reason = OutcomeReason(outcome);
  } catch (const IncompleteDataArea& e) {
    reason = e.what();
  } catch (const files::FileError& e) {
    reason = e.what();
  }
  if (outcome != Outcome::Success && !reason.empty()) host_.ShowDetailedMessage(failure, reason);
  return reason.empty() ? outcome : Outcome::Failure;
}

Outcome SafeWriter::Send(std::span<const std::uint8_t> image, std::string_view programToken,
                         std::string_view imageVersion) {
  Turn(Direction::Upload);
  return session_.Upload(image, programToken, imageVersion);
}

// backupPath is set only when WriteBackup returns. The stage stays Backup on any failure, which
// tells Upload to stop.
SafeWriteResult SafeWriter::Backup(const std::string& folder, const char* failure) {
  SafeWriteResult r;
  host_.SetPhase(kPhaseBackup);
  r.outcome = ReadDataArea(failure, [&] {
    r.backupPath = WriteBackup(folder, dataArea_, std::time(nullptr));
    return "Backup saved as " + r.backupPath;
  });
  if (r.outcome == Outcome::Success) r.stage = SafeWriteResult::Stage::Done;
  return r;
}

// The Sending phase is shown only when a backup or a verify surrounds it. A read-back that differs
// still ends at Done, and Succeeded() then looks at difference.
SafeWriteResult SafeWriter::Upload(std::span<const std::uint8_t> image, std::string_view programToken,
                                   std::string_view imageVersion, const SafeWriteOptions& options) {
  SafeWriteResult r;
  if (options.backupFolder) {
    r = Backup(*options.backupFolder, kMsgBackupFailed);
    if (r.stage != SafeWriteResult::Stage::Done) return r;
  }
  r.stage = SafeWriteResult::Stage::Upload;
  if (options.backupFolder || options.verify) host_.SetPhase(kPhaseUpload);
  r.outcome = Send(image, programToken, imageVersion);
  if (r.outcome != Outcome::Success) return r;
  if (options.verify) {
    r.stage = SafeWriteResult::Stage::Verify;
    host_.SetPhase(kPhaseVerify);
    r.outcome = ReadDataArea(kMsgReadBackFailed,
                             [] { return std::string("Read back to compare with what was sent"); });
    if (r.outcome != Outcome::Success) return r;
    // *options.verify picks the range; a picture image is compared only over its first 65,528
    // bytes.
    r.difference = CompareWithDataArea(*options.verify, image, dataArea_);
    host_.ShowMessage(VerifyText(*r.difference));
  }
  r.stage = SafeWriteResult::Stage::Done;
  return r;
}

// Each part is a slice of the same data area file. The two slices share 0x30000–0x30007, so both
// carry the same 8 bytes. With neither part chosen, nothing is sent and the result ends at Done.
SafeWriteResult SafeWriter::Restore(std::span<const std::uint8_t> dataArea, RestoreChoice choice) {
  SafeWriteResult r;
  r.stage = SafeWriteResult::Stage::Upload;
  const struct {
    bool chosen;
    const char* phase;
    WrittenPart part;
    std::string_view token;
  } steps[] = {{choice.channels, kPhaseRestoreChannels, WrittenPart::ChannelData, k2T},
               {choice.pictures, kPhaseRestorePictures, WrittenPart::PictureImage, k2PI}};
  for (const auto& s : steps) {
    if (!s.chosen) continue;
    host_.SetPhase(s.phase);
    r.outcome = Send(PartOf(s.part, dataArea), s.token, {});
    if (r.outcome != Outcome::Success) return r;
  }
  r.stage = SafeWriteResult::Stage::Done;
  return r;
}

}  // namespace orvane::transfer
