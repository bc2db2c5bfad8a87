// What the four readers share: the reduction of a transponder or a service to what the database holds (units,
// indexes, ranges), names in Latin-1 within what a save keeps, the kinds of what is left out, and number
// fields that name file, line and text when they are no number.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "channelimport/channel_sources.h"

namespace orvane::channelimport {

// Kinds of what a reader leaves out (ReadReport::leftOut).
namespace left_out {
inline constexpr const char* kDvbS2Transponders = "DVB-S2 transponders";
inline constexpr const char* kOtherSystemTransponders = "transponders of other delivery systems (not DVB-S)";
inline constexpr const char* kTranspondersOutOfRange =
    "transponders whose frequency or symbol rate the database cannot hold";
inline constexpr const char* kDuplicateTransponders = "transponders listed twice";
inline constexpr const char* kSatellitesWithoutDvbS = "satellites without a DVB-S transponder";
inline constexpr const char* kServicesOnDvbS2 = "services on DVB-S2 transponders";
inline constexpr const char* kServicesOnOtherSystems = "services on transponders of other delivery systems";
inline constexpr const char* kServicesOnTranspondersOutOfRange = "services on transponders out of range";
inline constexpr const char* kServicesOfMissingTransponders = "services of transponders not in the file";
inline constexpr const char* kH264SdServices = "H.264 SD services";
inline constexpr const char* kH264HdServices = "H.264 HD services";
inline constexpr const char* kHevcServices = "HEVC services";
inline constexpr const char* kMpeg2HdServices = "MPEG-2 HD services";
inline constexpr const char* kOtherVideoServices = "TV services of another video type";
inline constexpr const char* kTvWithoutVideo = "TV services without a video PID";
inline constexpr const char* kWithoutMpegAudio = "services without an MPEG audio PID";
inline constexpr const char* kDataAndOther = "data and other services";
inline constexpr const char* kServicesPidAbove8191 = "services with a PID above 8191";
inline constexpr const char* kChannelsPidAbove8191 = "channels with a PID above 8191";
inline constexpr const char* kEmptyChannels = "channels without video and audio (or left and right audio)";
inline constexpr const char* kAnalogOutOfRange = "analog channels whose values the database cannot hold";
inline constexpr const char* kChannelsOfTranspondersLeftOut = "channels of transponders left out";
}  // namespace left_out

inline constexpr std::int32_t kMaxPid = 8191;
inline constexpr std::int32_t kMax16 = 65535;  // frequencies and symbol rates are stored in 16 bits
// No satellite downlink lies below 1 GHz: a smaller value in kHz is a figure in the wrong unit.
inline constexpr std::int64_t kLowestSatelliteKhz = 1'000'000;

void LeaveOut(ReadReport& report, const char* kind, int count = 1);

// Refuses a file of more records (satellites, transponders, services, rows) than any channel list holds (the
// whole model is 617,916 slots), before its records fill the memory.
class RecordCounter {
 public:
  static constexpr int kMaxRecords = 1'000'000;
  explicit RecordCounter(const std::string& path) : path_(path) {}
  void Count(int line);

 private:
  const std::string& path_;
  int count_ = 0;
};

// A name from the file (UTF-8) as the database keeps it: Latin-1, at most `maxBytes` bytes; counted in
// `report` when a character had to become '?' or the name was cut.
std::string StoredName(std::string_view utf8, std::size_t maxBytes, ReadReport& report);

// How a transponder's delivery system reads.
enum class Delivery { DvbS, DvbS2, Other };

// A DVB-S transponder in the file's units (kHz, symbols/s) with the database's polarity and FEC indexes.
struct SatelliteTuning {
  std::int64_t frequencyKhz = 0;
  std::int64_t symbolsPerSecond = 0;
  std::int32_t polarity = 0;
  std::int32_t fec = 0;
};

// The transponder in MHz and ksym/s (rounded to nearest), or nothing when either does not fit the database
// (below 1 GHz, above 65535 MHz, a symbol rate that rounds to 0 or exceeds 65535 ksym/s).
std::optional<SourceTransponder> ToDatabaseUnits(const SatelliteTuning& tuning, const Origin& origin);

// Polarisation codes of satellites.xml and lamedb (0 H, 1 V, 2 circular left, 3 circular right) as the
// database's index: left is taken as H, right as V. Nothing for any other code.
std::optional<std::int32_t> PolarityFromCode(std::int64_t code);
// The same from words: H, V, L, R, HORIZONTAL, VERTICAL, LEFT, RIGHT, in any case.
std::optional<std::int32_t> PolarityFromText(std::string_view text);
// FEC codes of satellites.xml and lamedb (1 = 1/2, 2 = 2/3, 3 = 3/4, 4 = 5/6, 5 = 7/8) are the database's
// indexes; every other code (auto, 8/9, 3/5, 4/5, 9/10, 6/7, none) is AUTO.
std::int32_t FecFromCode(std::int64_t code);
// The same from text ("AUTO", "1/2", "3/5", "NONE", ...; any case). Nothing for a text that is no FEC.
std::optional<std::int32_t> FecFromText(std::string_view text);

// A channel of a lamedb service: what the receiver can show (MPEG-2 SD TV and radio with MPEG audio), or the
// kind it is left out as.
struct ServicePids {
  std::int32_t serviceType = 0;
  std::optional<std::int64_t> video, audio, pcr, videoType;  // the cached c:00, c:01, c:03 and c:05
};
// The channel (its name left empty), or the kind it is left out as in `leftOutKind`.
std::optional<SourceChannel> ChannelOfService(const ServicePids& service, const char*& leftOutKind);

// Whole numbers of a field; a text that is none throws SourceError(file, line, "'<text>' is not a valid
// integer value").
std::int64_t DecimalField(std::string_view text, const std::string& file, int line);
std::int64_t HexField(std::string_view text, const std::string& file, int line);

// Blanks (space, tab) off both ends.
std::string_view Trim(std::string_view text);
// ASCII letters compared without case.
bool EqualsNoCase(std::string_view a, std::string_view b);

// Drops the satellites whose transponders were all left out (a satellite the file lists without any
// transponder stays), counting them.
void DropSatellitesLeftEmpty(SourceFile& file, const std::vector<bool>& hadTransponders);

}  // namespace orvane::channelimport
