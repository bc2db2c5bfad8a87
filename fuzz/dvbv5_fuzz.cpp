// Arbitrary bytes as a dvbv5 scan table: the first line is the file's name (which gives the satellite's name
// and position), the rest its content; then the same through the kind detection that picks a reader.
#include <cstdint>
#include <string>

#include "channelimport/channel_sources.h"
#include "fuzz/channel_source_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace ci = orvane::channelimport;
  std::string_view content(reinterpret_cast<const char*>(data), size);
  const std::size_t newline = content.find('\n');
  const std::string path =
      newline == std::string_view::npos ? "Fuzz-13.0E" : "tables/" + std::string(content.substr(0, newline));
  if (newline != std::string_view::npos) content.remove_prefix(newline + 1);
  orvane::fuzz::FuzzReader(orvane::fuzz::ReadAs<ci::SourceFormat::Dvbv5>, content, path);
  orvane::fuzz::FuzzReader(ci::ParseSource, content, path);
  return 0;
}
