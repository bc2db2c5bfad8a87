/*
 * Turns a file or a folder into SourceFile records. ParseSource refuses empty content, picks the
 * kind with DetectFormat and hands the content to the matching reader through ParseSourceAs.
 * ReadSourceFile first loads the whole file, up to kMaxSourceBytes, and rethrows file errors as
 * SourceError. For a folder, ReadSources sorts the regular, non-hidden names and reads only the
 * first 64 KiB of each to decide whether to read it whole; a file of no known kind is recorded as
 * passed over instead of failing the folder. PositionText and ParsePosition convert between tenths
 * of a degree East (0..3599) and text such as "19.2E" or "30.0W".
 */
#include "channelimport/channel_sources.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>

#include "channelimport/source_readers_internal.h"
#include "common/file_io.h"

namespace orvane::channelimport {

namespace {
constexpr std::uint32_t kFullCircle = 3600;  // tenths of a degree
constexpr std::uint32_t kHalfCircle = 1800;

std::string WithLine(const std::string& file, int line, const std::string& reason) {
  return line > 0 ? file + ':' + std::to_string(line) + ": " + reason : file + ": " + reason;
}
}  // namespace

// reason_ keeps the bare reason, apart from what(), which carries the file and line prefix built
// by WithLine.
SourceError::SourceError(std::string file, int line, const std::string& reason)
    : std::runtime_error(WithLine(file, line, reason)),
      file_(std::move(file)),
      line_(line),
      reason_(reason) {}

std::string PositionText(std::uint32_t eastTenths) {
  // Any input is first reduced modulo a full circle, so 3600 prints as "0.0E". Exactly 1800 stays
  // East ("180.0E"); above it is West, so 3300 gives t = 300 and "30.0W".
  eastTenths %= kFullCircle;
  const bool west = eastTenths > kHalfCircle;
  const std::uint32_t t = west ? kFullCircle - eastTenths : eastTenths;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%u.%u%c", t / 10, t % 10, west ? 'W' : 'E');
  return buf;
}

std::optional<std::uint32_t> ParsePosition(std::string_view text) {
  // At least one digit and the side letter are needed.
  if (text.size() < 2) return std::nullopt;
  const char side = text.back();
  const bool west = side == 'W' || side == 'w';
  if (!west && side != 'E' && side != 'e') return std::nullopt;
  text.remove_suffix(1);
  std::uint32_t whole = 0, tenth = 0;
  const std::size_t dot = text.find('.');
  const std::string_view wholeText = text.substr(0, dot);
  auto number = [](std::string_view digits, std::uint32_t& value) {
    if (digits.empty()) return false;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return ec == std::errc() && end == digits.data() + digits.size();
  };
  if (!number(wholeText, whole)) return std::nullopt;
  // A dot must be followed by exactly one digit, so "19.25E" and "19.E" fail; without a dot "30W"
  // reads as 300 tenths.
  if (dot != std::string_view::npos && (text.size() - dot != 2 || !number(text.substr(dot + 1), tenth)))
    return std::nullopt;
  // Checking the whole degrees first keeps whole * 10 from overflowing on long digit strings;
  // "180.5E" passes here but fails the tenths check below.
  if (whole > kHalfCircle / 10) return std::nullopt;
  const std::uint32_t tenths = whole * 10 + tenth;
  if (tenths > kHalfCircle) return std::nullopt;
  // West counts back from a full circle: "0.8w" gives 3592. The modulo maps "0.0W" to 0 instead of
  // 3600.
  return west ? (kFullCircle - tenths) % kFullCircle : tenths;
}

std::string_view WithoutBom(std::string_view content) {
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  if (content.starts_with(kBom)) content.remove_prefix(kBom.size());
  return content;
}

std::optional<SourceFormat> DetectFormat(std::string_view content) {
  // The first test that matches decides, so content that would pass several tests gets the earlier
  // kind.
  if (LooksLikeLamedb(content)) return SourceFormat::Lamedb;
  if (LooksLikeSatellitesXml(content)) return SourceFormat::SatellitesXml;
  if (LooksLikeDvbv5(content)) return SourceFormat::Dvbv5;
  if (LooksLikeCsv(content)) return SourceFormat::Csv;
  return std::nullopt;
}

const char* FormatName(SourceFormat format) {
  switch (format) {
    case SourceFormat::SatellitesXml:
      return "satellites.xml";
    case SourceFormat::Dvbv5:
      return "dvbv5 scan table";
    case SourceFormat::Lamedb:
      return "lamedb";
    case SourceFormat::Csv:
      return "CSV";
  }
  // Reached only for a value outside the four enumerators.
  return "?";
}

namespace {
constexpr const char* kNoChannelList = "not a satellites.xml, dvbv5 scan table, lamedb or CSV file";
// Every kind shows itself within its first lines.
constexpr std::size_t kKindShownWithin = std::size_t{64} * 1024;
}  // namespace

SourceFile ParseSource(std::string_view content, const std::string& path) {
  if (content.empty()) throw SourceError(path, 0, "empty file");
  const auto format = DetectFormat(content);
  if (!format) throw SourceError(path, 0, kNoChannelList);
  return ParseSourceAs(*format, content, path);
}

SourceFile ParseSourceAs(SourceFormat format, std::string_view content, const std::string& path) {
  switch (format) {
    case SourceFormat::SatellitesXml:
      return ReadSatellitesXml(content, path);
    case SourceFormat::Dvbv5:
      return ReadDvbv5(content, path);
    case SourceFormat::Lamedb:
      return ReadLamedb(content, path);
    case SourceFormat::Csv:
      return ReadCsv(content, path);
  }
  throw SourceError(path, 0, "unknown kind of file");
}

SourceFile ReadSourceFile(const std::string& path) {
  std::string content;
  try {
    files::ReadFileWhole(path, content, kMaxSourceBytes);
  } catch (const files::FileError& e) {
    throw SourceError(path, 0, e.reason());
  }
  return ParseSource(content, path);
}

std::vector<SourceFile> ReadSources(const std::string& fileOrFolder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Anything that is not a directory, including a path whose check fails and sets ec, is read as a
  // single file, and ReadSourceFile reports its error.
  if (!fs::is_directory(fileOrFolder, ec)) return {ReadSourceFile(fileOrFolder)};
  // Regular files in name order; hidden files and subfolders are none of the sources.
  std::vector<std::string> names;
  fs::directory_iterator it(fileOrFolder, ec);
  if (ec) throw SourceError(fileOrFolder, 0, "cannot read the folder: " + ec.message());
  // increment(ec) instead of ++ lets a failing step set ec, which is checked at the top of the
  // next pass.
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) throw SourceError(fileOrFolder, 0, "cannot read the folder: " + ec.message());
    const std::string name = it->path().filename().string();
    std::error_code typeError;
    // typeError is not checked: an entry whose type cannot be read counts as not regular and is
    // skipped.
    if (name.starts_with('.') || !it->is_regular_file(typeError)) continue;
    names.push_back(name);
  }
  if (names.empty()) throw SourceError(fileOrFolder, 0, "the folder holds no files to read");
  // Sorting makes the result independent of the order in which the directory lists its entries.
  std::sort(names.begin(), names.end());
  std::vector<SourceFile> sources;
  sources.reserve(names.size());
  bool anyRead = false;
  for (const std::string& name : names) {
    const std::string path = (fs::path(fileOrFolder) / name).string();
    std::vector<std::uint8_t> start;
    try {
      // Only the start is read to tell the kind; a detected file is then read whole by
      // ReadSourceFile, which detects again on the full content.
      start = files::ReadFileStart(path, kKindShownWithin);
    } catch (const files::FileError& e) {
      throw SourceError(path, 0, e.reason());
    }
    const std::string_view head(reinterpret_cast<const char*>(start.data()), start.size());
    // A passed-over file still gets a SourceFile, with no satellites and a report that says why.
    if (head.empty() || !DetectFormat(head)) {
      SourceFile passed;
      passed.path = path;
      passed.report.passedOver = head.empty() ? "empty file" : kNoChannelList;
      sources.push_back(std::move(passed));
      continue;
    }
    sources.push_back(ReadSourceFile(path));
    anyRead = true;
  }
  // A folder fails only when no file at all was read; passed-over files beside at least one list
  // stay in the result.
  if (!anyRead)
    throw SourceError(fileOrFolder, 0,
                      std::string("the folder holds no channel list: every file is ") + kNoChannelList);
  return sources;
}

}  // namespace orvane::channelimport
