// Arbitrary bytes as an Enigma2 lamedb (versions 4 and 5), through the reader and the service mapping; then
// the same through the kind detection that picks a reader.
#include <cstdint>
#include <string>

#include "channelimport/channel_sources.h"
#include "fuzz/channel_source_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace ci = orvane::channelimport;
  const std::string_view content(reinterpret_cast<const char*>(data), size);
  orvane::fuzz::FuzzReader(orvane::fuzz::ReadAs<ci::SourceFormat::Lamedb>, content, "lamedb");
  orvane::fuzz::FuzzReader(ci::ParseSource, content, "lamedb");
  return 0;
}
