/*
 * Turns a file on disk into a PreparedUpload for the serial transfer. A software image is sized,
 * classified by its exact byte count, read, given a version and program token, and LZSS-compressed
 * into the send buffer. Channel data is size-checked and read straight into the send buffer
 * without compression. Both paths size the caller's buffers to kSendBufferSize before reading, and
 * each failure returns early with `error` set and, where known, the reason in `detail`.
 */
#include "transfer/software_image.h"

#include <algorithm>
#include <cstdio>

#include "common/file_io.h"
#include "pictures/lzsscompress/lzsscompress.h"
#include "transfer/transfer_session.h"

namespace orvane::transfer {

// Only exact sizes match; a size found in no kImageKinds entry gives -1, which the caller treats
// as not a software image.
int ImageKindOf(std::int64_t size) {
  for (const auto& k : kImageKinds)
    if (k.size == size) return k.kind;
  return -1;
}

const char* ProgramTokenOf(int kind) {
  for (const auto& k : kImageKinds)
    if (k.kind == kind) return k.token;
  return "";
}

std::string ImageVersionOf(const std::vector<std::uint8_t>& image, std::int64_t size) {
  // Returns "0000" when the image is shorter than the offset or `size` exceeds the buffer, so the
  // two bytes read below always lie inside `image`.
  if (size < kVersionOffsetFromEnd || static_cast<std::uint64_t>(size) > image.size()) return "0000";
  const std::size_t at = static_cast<std::size_t>(size - kVersionOffsetFromEnd);
  char buf[8];
  // The two bytes are printed as four uppercase hex digits: 0x1A then 0x2B give "1A2B". buf holds
  // those four characters plus the terminator.
  std::snprintf(buf, sizeof buf, "%.2X%.2X", image[at], image[at + 1]);
  return buf;
}

namespace {

// The size of a regular file; -1 for anything else (missing, a folder, a FIFO), with the reason in `why`.
std::int64_t FileSize(const std::string& path, std::string& why) {
  try {
    return static_cast<std::int64_t>(files::RegularFileSize(path));
  } catch (const files::FileError& e) {
    why = e.what();
    return -1;
  }
}

// Reads up to `size` bytes; the count actually read, -1 when the file cannot be read (the reason in `why`).
std::int64_t ReadInto(const std::string& path, std::vector<std::uint8_t>& buffer, std::int64_t size,
                      std::string& why) {
  // A buffer smaller than `size` gives -1 and leaves `why` untouched.
  if (buffer.size() < static_cast<std::size_t>(size)) return -1;
  try {
    const std::vector<std::uint8_t> bytes = files::ReadFileWhole(path, static_cast<std::size_t>(size));
    std::copy(bytes.begin(), bytes.end(), buffer.begin());
    // A short read still returns its count, so callers compare it with `size`; the note in `why`
    // explains the shortfall.
    if (static_cast<std::int64_t>(bytes.size()) < size)
      why = path + ": only " + std::to_string(bytes.size()) + " of " + std::to_string(size) +
            " bytes could be read";
    return static_cast<std::int64_t>(bytes.size());
  } catch (const files::FileError& e) {
    why = e.what();
    return -1;
  }
}

std::string SizeNote(const std::string& path, std::int64_t size, const std::string& expected) {
  return path + ": " + std::to_string(size) + " bytes; " + expected;
}

}  // namespace

PreparedUpload PrepareSoftwareImage(const std::string& path, std::vector<std::uint8_t>& fileBuffer,
                                    std::vector<std::uint8_t>& sendBuffer) {
  PreparedUpload p;
  // Both buffers are resized before any check, so ReadInto and the compressor find room; this
  // happens even on a call that then fails.
  fileBuffer.resize(kSendBufferSize);
  sendBuffer.resize(kSendBufferSize);
  const std::int64_t size = path.empty() ? -1 : FileSize(path, p.detail);
  if (size < 0) {
    p.error = kMsgFileError;
    return p;
  }
  // An empty file reaches here with size 0 and is refused with the size note rather than matched
  // against the kinds.
  p.imageKind = size > 0 ? ImageKindOf(size) : -1;
  if (p.imageKind < 0) {
    p.error = kMsgFileError;
    p.detail = SizeNote(path, size, "a software image has 1703936, 1179648 or 2097152");
    return p;
  }
  if (ReadInto(path, fileBuffer, size, p.detail) < size) {
    p.error = kMsgFileError;
    return p;
  }
  p.sourceSize = static_cast<std::uint32_t>(size);
  p.imageVersion = ImageVersionOf(fileBuffer, size);
  p.programToken = ProgramTokenOf(p.imageKind);
  // Starting at -1 means a compressor that leaves the length unset counts as a failure below.
  std::int32_t length = -1;
  LzssCompress(fileBuffer.data(), static_cast<std::int32_t>(size), sendBuffer.data(), &length);
  if (length <= 0) {
    p.error = kMsgFileError;  // cannot happen for the three sizes; the compressor refuses what won't fit
    return p;
  }
  p.length = static_cast<std::uint32_t>(length);
  return p;
}

PreparedUpload PrepareChannelData(const std::string& path, std::vector<std::uint8_t>& sendBuffer) {
  PreparedUpload p;
  sendBuffer.resize(kSendBufferSize);
  const std::int64_t size = path.empty() ? -1 : FileSize(path, p.detail);
  // A failed FileSize keeps its own reason in `detail`; only an empty file gets the size note.
  if (size <= 0) {
    p.error = kMsgFileError;
    if (size == 0) p.detail = SizeNote(path, size, "channel data has 65536");
    return p;
  }
  // Any other size is reported as an invalid update file, which is a different message from the
  // read failures.
  if (size != kChannelDataSize) {
    p.error = kMsgInvalidUpdateFile;
    p.detail = SizeNote(path, size, "channel data has 65536");
    return p;
  }
  if (ReadInto(path, sendBuffer, kChannelDataSize, p.detail) < kChannelDataSize) {
    p.error = kMsgFileError;
    return p;
  }
  // The length is the raw size, because channel data is sent uncompressed.
  p.length = kChannelDataSize;
  p.programToken = std::string(k2T);
  return p;
}

}  // namespace orvane::transfer
