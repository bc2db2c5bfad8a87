// Arbitrary bytes as a satellites.xml, through the XML reader and the transponder mapping; then the same
// through the kind detection that picks a reader.
#include <cstdint>
#include <string>

#include "channelimport/channel_sources.h"
#include "fuzz/channel_source_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace ci = orvane::channelimport;
  const std::string_view content(reinterpret_cast<const char*>(data), size);
  orvane::fuzz::FuzzReader(orvane::fuzz::ReadAs<ci::SourceFormat::SatellitesXml>, content, "satellites.xml");
  orvane::fuzz::FuzzReader(ci::ParseSource, content, "satellites.xml");
  return 0;
}
