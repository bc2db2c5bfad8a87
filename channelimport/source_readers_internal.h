// The four readers, each over a file's bytes; ParseSource picks one by the content. `path` names the file in
// origins and errors. Each throws SourceError naming the file and line of what it cannot read.
#pragma once

#include <string>
#include <string_view>

#include "channelimport/channel_sources.h"

namespace orvane::channelimport {

SourceFile ReadSatellitesXml(std::string_view content, const std::string& path);
// The satellite's name and position come from the file name ("Hotbird-13.0E").
SourceFile ReadDvbv5(std::string_view content, const std::string& path);
SourceFile ReadLamedb(std::string_view content, const std::string& path);
SourceFile ReadCsv(std::string_view content, const std::string& path);

// Whether the content starts as each kind does (DetectFormat asks them in this order).
bool LooksLikeLamedb(std::string_view content);
bool LooksLikeSatellitesXml(std::string_view content);
bool LooksLikeDvbv5(std::string_view content);
bool LooksLikeCsv(std::string_view content);

// A UTF-8 byte order mark is no part of the text.
std::string_view WithoutBom(std::string_view content);

}  // namespace orvane::channelimport
