#include "channelimport/channel_sources.h"

#include <charconv>
#include <cstdio>

namespace orvane::channelimport {

namespace {
constexpr std::uint32_t kFullCircle = 3600;  // tenths of a degree
constexpr std::uint32_t kHalfCircle = 1800;

std::string WithLine(const std::string& file, int line, const std::string& reason) {
  return line > 0 ? file + ':' + std::to_string(line) + ": " + reason : file + ": " + reason;
}
}  // namespace

SourceError::SourceError(std::string file, int line, const std::string& reason)
    : std::runtime_error(WithLine(file, line, reason)), file_(std::move(file)), line_(line), reason_(reason) {}

std::string PositionText(std::uint32_t eastTenths) {
  eastTenths %= kFullCircle;
  const bool west = eastTenths > kHalfCircle;
  const std::uint32_t t = west ? kFullCircle - eastTenths : eastTenths;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%u.%u%c", t / 10, t % 10, west ? 'W' : 'E');
  return buf;
}

std::optional<std::uint32_t> ParsePosition(std::string_view text) {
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
  if (dot != std::string_view::npos && (text.size() - dot != 2 || !number(text.substr(dot + 1), tenth)))
    return std::nullopt;
  if (whole > kHalfCircle / 10) return std::nullopt;
  const std::uint32_t tenths = whole * 10 + tenth;
  if (tenths > kHalfCircle) return std::nullopt;
  return west ? (kFullCircle - tenths) % kFullCircle : tenths;
}

}  // namespace orvane::channelimport
