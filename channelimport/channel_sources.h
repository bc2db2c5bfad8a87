// Channel data from the lists technicians use today (satellites.xml, dvbv5 scan tables, Enigma2 lamedb and
// the program's own CSV export), already reduced to what the receiver can hold: DVB-S satellites,
// transponders and channels in the units and indexes of the channel database, each record with the file and
// line it came from, and counts of what a reader left out. Toolkit-free: the editor's import preview and
// orvane-cli both use it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "channeldb/records.h"

namespace orvane::channelimport {

// Where a record was read: the path as the reader was given it and the 1-based line (0: the file as a whole).
struct Origin {
  std::string file;
  int line = 0;
};

// The three integers mean what they mean in DATABASECHANNELINFO: on a digital transponder video, audio and
// PCR PID (a radio channel has video 0), on an analog one (only the CSV carries those) left and right audio
// frequency and the band index.
struct SourceChannel {
  std::string name;  // Latin-1, at most kChannelNameBytes
  std::int32_t videoPid = 0;
  std::int32_t audioPid = 0;
  std::int32_t pcrPid = 0;
  Origin origin;
};

// Units and indexes of DATABASETRANSPONDERINFO: MHz, ksym/s (0 only for an analog transponder of a CSV),
// polarity 0 = H, 1 = V, FEC 0 = AUTO .. 5 = 7/8 (analog: the service index).
struct SourceTransponder {
  std::int32_t frequency = 0;
  std::int32_t symbolRate = 0;
  std::int32_t polarity = 0;
  std::int32_t fec = 0;
  std::vector<SourceChannel> channels;
  Origin origin;
};

struct SourceSatellite {
  std::string name;                // Latin-1, at most kSatelliteNameBytes; empty when the source names none
  std::uint32_t eastPosition = 0;  // nominal position in tenths of a degree East, 0..3599
  std::vector<SourceTransponder> transponders;
  Origin origin;
};

enum class SourceFormat { SatellitesXml, Dvbv5, Lamedb, Csv };

// What a reader did not take, so that nothing is dropped without a word.
struct ReadReport {
  // Left out, by kind ("DVB-S2 transponders", "services on DVB-S2 transponders", "H.264 HD services", ...),
  // with how many of each.
  std::map<std::string, int> leftOut;
  int namesCut = 0;       // names longer than what a save keeps, cut to it
  int namesReplaced = 0;  // names with a character that has no Latin-1 form (each such character became '?')
  // A file of a folder that is none of the four kinds (a README beside the lists) is passed over, not read:
  // why. Empty for a file that was read.
  std::string passedOver;
};

// One file read.
struct SourceFile {
  std::string path;
  SourceFormat format = SourceFormat::SatellitesXml;
  // The satellites stand in the list order they should keep (the CSV export numbers them). Otherwise a merge
  // places the satellites new to the model by position.
  bool ordered = false;
  std::vector<SourceSatellite> satellites;
  ReadReport report;
};

// A file that cannot be read or parsed. what() is "FILE:LINE: reason" ("FILE: reason" when line is 0).
class SourceError : public std::runtime_error {
 public:
  SourceError(std::string file, int line, const std::string& reason);
  const std::string& file() const { return file_; }
  int line() const { return line_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string file_;
  int line_;
  std::string reason_;
};

// What a save and a reopening keep of a name, in Latin-1 bytes: 30 of a satellite's ("|" and NUL share its
// 32-byte entry), 25 of a channel's (a save writes 27, a reopening reads back 25).
inline constexpr std::size_t kSatelliteNameBytes = name_layout::kMaxStoredName;
inline constexpr std::size_t kChannelNameBytes = channel_layout::kNameReadBack;

// The kind of a file, told from its content (never from its name); nothing when it is none of the four.
std::optional<SourceFormat> DetectFormat(std::string_view content);
const char* FormatName(SourceFormat format);  // "satellites.xml", "dvbv5 scan table", "lamedb", "CSV"

// Reads one file of any of the four kinds. `content` is the file's bytes, `path` names it in origins and
// errors (and gives a dvbv5 table its position). Throws SourceError.
SourceFile ParseSource(std::string_view content, const std::string& path);
// Reads `content` as `format`, whatever it looks like (one reader alone, for tests and fuzzing).
SourceFile ParseSourceAs(SourceFormat format, std::string_view content, const std::string& path);
// Reads the file at `path` (regular files only, at most kMaxSourceBytes). Throws SourceError.
SourceFile ReadSourceFile(const std::string& path);
// A file, or every regular file of a folder (not its subfolders) in name order. In a folder, a file that is
// none of the four kinds is passed over (a SourceFile without satellites whose report says why); a folder
// with no channel list at all is an error. Throws SourceError at the first file that fails.
std::vector<SourceFile> ReadSources(const std::string& fileOrFolder);
inline constexpr std::size_t kMaxSourceBytes = 64u << 20;

// Positions as people write them: 192 <-> "19.2E", 3300 <-> "30.0W" (west is 3600 minus), 0 <-> "0.0E".
std::string PositionText(std::uint32_t eastTenths);
// "19.2E", "19.2e", "30W", "30.0W", "0.8w"; nothing for anything else or beyond 180 degrees.
std::optional<std::uint32_t> ParsePosition(std::string_view text);

}  // namespace orvane::channelimport
