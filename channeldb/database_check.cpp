/*
 * Judges a database image file by loading it, through the library's examine calls that leave its
 * state as it was, into buffers of its own. The load report and the model rebuilt by ImageToModel
 * then become lines of notes and problems. CheckDatabaseFile and CheckDatabaseBytes differ only in
 * how the bytes arrive and how the size is found; both end in Judge. Judge stops early when the
 * file cannot be read or its outer markers are wrong. Otherwise it reports on each compressed
 * block, the transponder entries and the channel table, and fills the caller's model when one is
 * given.
 */
#include "channeldb/database_check.h"

#include <algorithm>
#include <memory>

#include "channeldb/korva_internal.h"
#include "common/file_io.h"

namespace orvane::channeldb {

namespace {

namespace fl = korva::file_layout;
namespace il = korva::inner_layout;
namespace pl = korva::packed_layout;

using std::to_string;

// Each buffer is handed to the library by its data pointer.
struct Buffers {
  std::unique_ptr<SatelliteImage> image = std::make_unique<SatelliteImage>();
  std::unique_ptr<SatelliteNameTable> names = std::make_unique<SatelliteNameTable>();
  std::unique_ptr<ChannelTable> channels = std::make_unique<ChannelTable>();
};

// Adds the lines of a check.
struct Verdict {
  // Refers to the check being built, so a Verdict must not outlive it.
  DatabaseCheck& c;
  void Note(std::string text) { c.lines.push_back({false, std::move(text), {}}); }
  void Problem(std::string text, std::string effect = {}) {
    c.lines.push_back({true, std::move(text), std::move(effect)});
  }
};

// `fullSize`: the file's size on disk, which may exceed the 65536 bytes a load reads.
DatabaseCheck Judge(const korva::LoadReport& r, std::uint64_t fullSize, const Buffers& b,
                    DATABASESATELLITETABLE* db) {
  DatabaseCheck c;
  Verdict v{c};
  c.readable = r.fileRead;
  // An unreadable file yields one problem and leaves imageFile and keyTableFree false.
  if (!r.fileRead) {
    v.Problem(r.readError, "it opens as the built-in default database");
    return c;
  }
  v.Note("file: " + to_string(fullSize) + " bytes");
  if (fullSize < fl::kSize)
    v.Problem("it has " + to_string(fullSize) + " bytes; a database image file has 65536",
              "the missing bytes read as zero");
  else if (fullSize > fl::kSize)
    v.Problem("it has " + to_string(fullSize) + " bytes; a database image file has 65536",
              "only the first 65536 are read");
  c.imageFile = r.outerMarkersValid;
  // Without the outer markers nothing inside is judged: the load produced only defaults and zero
  // bytes.
  if (!r.outerMarkersValid) {
    v.Problem("it is not a database image file: the markers at 0x0000 and 0x6FFC are not BAB0BAB0",
              "it opens as the built-in default database without names or channels");
    return c;
  }
  // True when the compressed inner block, starting at the data offset, ends at or before the key
  // table block.
  c.keyTableFree = fl::kData + r.storedL1 <= fl::kKeyTableBlock;

  v.Note("compressed channel block: " + to_string(r.storedL1) + " bytes, decoding to " +
         to_string(r.innerBytes) + " of " + to_string(il::kSize));
  // storedL1 is the length as written in the file, before LoadBytes clamps it.
  if (r.storedL1 > fl::kMaxLength)
    v.Problem("the compressed channel block's length is beyond the 28660 bytes of room",
              "only those were decoded");
  if (r.innerOverflow)
    v.Problem("the compressed channel block decodes to more than 45056 bytes", "the rest was dropped");
  else if (r.innerBytes < il::kSize)
    v.Problem("the compressed channel block decodes to fewer than 45056 bytes", "the rest reads as zero");
  // With wrong inner markers the satellite block is never decoded, so its length and overflow are
  // not reported.
  if (!r.innerMarkersValid) {
    v.Problem("the markers inside the channel block are wrong",
              "the satellites open as the built-in defaults, the names and channels are taken from the file");
  } else {
    v.Note("compressed satellite block: " + to_string(r.storedL2) + " bytes, decoding to " +
           to_string(r.packedBytes) + " of " + to_string(pl::kSize));
    if (r.storedL2 > il::kMaxLength)
      v.Problem("the compressed satellite block's length is beyond the 16372 bytes of room",
                "only those were decoded");
    if (r.packedOverflow)
      v.Problem("the compressed satellite block decodes to more than 30352 bytes", "the rest was dropped");
    if (!r.unpack.markersValid)
      v.Problem("the satellite block's markers are not BAB0C0FF",
                "the satellites open as the built-in defaults");
  }
  // The unpack counts exist only when the packed markers held; otherwise Unpack built the defaults
  // and left them at zero.
  if (r.unpack.markersValid) {
    v.Note("stored transponders: " + to_string(r.unpack.storedCount));
    if (r.unpack.beyondRoom)
      v.Problem("the stored transponder count is beyond the 4000 entries there is room for",
                to_string(r.unpack.beyondRoom) + " do not exist");
    if (r.unpack.outOfGrid)
      v.Problem(to_string(r.unpack.outOfGrid) +
                    " stored transponders name a satellite above 155 or a slot above 119",
                "they were skipped");
    if (r.unpack.repeated)
      v.Problem(to_string(r.unpack.repeated) + " stored transponders repeat a slot given before",
                "they were skipped");
  }

  // ImageToModel runs even for a damaged image file so its report is filled; a scratch model takes
  // the result when the caller passed none.
  auto scratch = db ? nullptr : std::make_unique<DATABASESATELLITETABLE>();
  c.model = ImageToModel(*b.image, *b.names, *b.channels, db ? *db : *scratch);
  const ImageToModelReport& m = c.model;
  // Adds back the 400 entries read so the stored count is shown: 50 beyond gives 450.
  if (m.channelEntriesBeyond400)
    v.Problem("the channel table's count is " + to_string(m.channelEntriesBeyond400 + kChannelTableEntries) +
              ", beyond its 400 entries");
  if (m.channelEntriesOutOfRange)
    v.Problem(to_string(m.channelEntriesOutOfRange) + " channel entries name a slot outside the grid",
              "they were skipped");
  if (m.channelEntriesRepeated)
    v.Problem(to_string(m.channelEntriesRepeated) + " channel entries repeat a slot given before",
              "they were skipped");
  v.Note(std::string("positions: ") + (m.writtenByProgram ? "tenths of a degree (written by this program)"
                                       : m.positionsInWholeDegrees ? "whole degrees"
                                                                   : "tenths of a degree"));
  // Only a note: a file whose data reach the key table block can still be sound.
  if (!c.keyTableFree)
    v.Note("the compressed data reach into the key table block at 0x6F00: no key table can be stored in it");
  return c;
}

}  // namespace

int DatabaseCheck::problems() const {
  return static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const Line& l) { return l.problem; }));
}

std::string DatabaseCheck::Reason() const {
  for (const Line& l : lines)
    if (l.problem) return l.text;
  return {};
}

// A sound file gives an empty string; an unreadable one gives its read error alone.
std::string DatabaseCheck::ReasonFor(const std::string& path) const {
  if (sound()) return {};
  return readable ? path + ": " + Reason() : Reason();  // a read error names the file already
}

DatabaseCheck CheckDatabaseFile(const std::string& path, DATABASESATELLITETABLE* db) {
  Buffers b;
  const korva::LoadReport r = korva::ExamineFile(path.c_str(), b.image->bytes.data(), b.names->bytes.data(),
                                                 b.channels->bytes.data());
  std::uint64_t size = r.fileSize;
  if (r.fileRead) {
    try {
      // fileSize stops at the 65536 bytes read, so the size on disk is asked for in order to flag
      // longer files.
      size = std::max<std::uint64_t>(size, files::RegularFileSize(path));
    } catch (const files::FileError&) {
      // Gone since it was read: judge what was read.
    }
  }
  return Judge(r, size, b, db);
}

DatabaseCheck CheckDatabaseBytes(std::span<const std::uint8_t> file, DATABASESATELLITETABLE* db) {
  Buffers b;
  const korva::LoadReport r =
      korva::ExamineBytes(file, b.image->bytes.data(), b.names->bytes.data(), b.channels->bytes.data());
  // Bytes in memory have a known size; the file system is not asked.
  return Judge(r, file.size(), b, db);
}

}  // namespace orvane::channeldb
