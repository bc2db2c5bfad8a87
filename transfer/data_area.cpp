/*
 * Patches the prepared sources into a data area image according to `kMergeMap`, and reads and
 * checks a channel database image file, returning a verdict together with the text that explains a
 * refusal.
 */
#include "transfer/data_area.h"

#include <algorithm>
#include <stdexcept>

#include "channeldb/database_check.h"
#include "common/file_io.h"
#include "transfer/software_image.h"
#include "transfer/transfer_session.h"

namespace orvane::transfer {

static_assert(kSatTpMergeOffset + kSatTpMergeBytes == kDataAreaImageSize);
// The radio region ends 8 bytes past the start of the sat/tp region, so the two overlap, and the
// later row in `kMergeMap` decides those 8 bytes.
static_assert(kRadioMergeOffset + kRadioMergeBytes == kSatTpMergeOffset + 8);

void ApplyMerge(std::span<std::uint8_t> dataArea, const MergeSources& sources) {
  if (dataArea.size() != kDataAreaImageSize) throw std::invalid_argument("data area of the wrong size");
  // Every source is checked before anything is written, so a short source throws and leaves
  // `dataArea` unchanged.
  for (const MergeRow& row : kMergeMap) {
    const auto& src = sources[static_cast<std::size_t>(row.source)];
    if (!src.empty() && src.size() < row.bytes) throw std::invalid_argument("merge source too short");
  }
  for (const MergeRow& row : kMergeMap) {
    const auto& src = sources[static_cast<std::size_t>(row.source)];
    // An empty source leaves that region's bytes as they were.
    if (src.empty()) continue;
    std::copy_n(src.begin(), row.bytes, dataArea.begin() + static_cast<std::ptrdiff_t>(row.offset));
  }
}

SatTpFile ReadSatTpFile(const std::string& path) {
  SatTpFile f;
  f.size = files::RegularFileSize(path);
  // A size of 0 is reported as a file error, not as a wrong size.
  if (f.size == 0) {
    f.check = SatTpCheck::FileError;
    return f;
  }
  if (f.size != kSatTpBufferSize) {
    f.check = SatTpCheck::InvalidSize;
    return f;
  }
  // One byte over the cap tells a file that grew since its size was taken.
  f.bytes = files::ReadFileWhole(path, kSatTpBufferSize + 1);
  if (f.bytes.size() != kSatTpBufferSize) {
    f.size = f.bytes.size();
    f.bytes.clear();
    // After the read, a result of 0 bytes is a file error and any other mismatch is a wrong size.
    f.check = f.size == 0 ? SatTpCheck::FileError : SatTpCheck::InvalidSize;
    return f;
  }
  if (const channeldb::DatabaseCheck verdict = channeldb::CheckDatabaseBytes(f.bytes); !verdict.sound()) {
    f.bytes.clear();
    f.reason = verdict.Reason();
    f.check = SatTpCheck::NotDatabase;
    return f;
  }
  f.check = SatTpCheck::Ok;
  return f;
}

const char* SatTpMessage(SatTpCheck check) {
  switch (check) {
    case SatTpCheck::Ok:
      return nullptr;
    case SatTpCheck::FileError:
      return kMsgFileError;
    case SatTpCheck::InvalidSize:
    case SatTpCheck::NotDatabase:
      return kMsgSatTpInvalid;
  }
  return nullptr;
}

std::string SatTpRefusalDetail(const SatTpFile& file) {
  // Gives the database check's reason, otherwise a size line such as "1000 bytes; a channel
  // database image file has …".
  if (file.check == SatTpCheck::NotDatabase) return file.reason;
  return std::to_string(file.size) + " bytes; a channel database image file has " +
         std::to_string(kSatTpBufferSize);
}

}  // namespace orvane::transfer
