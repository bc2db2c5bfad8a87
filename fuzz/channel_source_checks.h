// What every reader of channel data must give, whatever the bytes: records within the database's ranges,
// names within what a save keeps, origins in the file read, and errors that name it. A breach aborts the
// fuzzer.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "channelimport/channel_sources.h"

namespace orvane::fuzz {

inline void Check(bool ok) {
  if (!ok) std::abort();
}

inline void CheckSourceFile(const channelimport::SourceFile& f, const std::string& path, std::size_t size) {
  namespace ci = channelimport;
  Check(f.path == path);
  const int lines = static_cast<int>(size) + 1;
  for (const auto& [kind, n] : f.report.leftOut) Check(!kind.empty() && n > 0);
  Check(f.report.namesCut >= 0 && f.report.namesReplaced >= 0);
  for (const auto& s : f.satellites) {
    Check(s.name.size() <= ci::kSatelliteNameBytes && s.eastPosition < 3600);
    Check(s.origin.file == path && s.origin.line >= 0 && s.origin.line <= lines);
    for (const auto& t : s.transponders) {
      Check(t.frequency >= 1 && t.frequency <= 65535 && t.symbolRate >= 0 && t.symbolRate <= 65535);
      Check(t.polarity == 0 || t.polarity == 1);
      Check(t.fec >= 0 && t.fec <= 5);
      Check(t.origin.file == path && t.origin.line > 0 && t.origin.line <= lines);
      const bool analog = t.symbolRate == 0;
      for (const auto& c : t.channels) {
        Check(c.name.size() <= ci::kChannelNameBytes);
        Check(c.videoPid != 0 || c.audioPid != 0);
        if (analog)
          Check(c.videoPid >= 0 && c.videoPid <= 65535 && c.audioPid >= 0 && c.audioPid <= 65535 &&
                (c.pcrPid == 0 || c.pcrPid == 1));
        else
          Check(c.videoPid >= 0 && c.videoPid <= 8191 && c.audioPid >= 0 && c.audioPid <= 8191 &&
                c.pcrPid >= 0 && c.pcrPid <= 8191);
        Check(c.origin.file == path && c.origin.line > 0 && c.origin.line <= lines);
      }
    }
  }
}

// Runs one reader over the bytes; a SourceError must name the file and a line within it.
template <typename Reader>
void FuzzReader(Reader read, std::string_view content, const std::string& path) {
  const int lines = static_cast<int>(content.size()) + 1;
  try {
    CheckSourceFile(read(content, path), path, content.size());
  } catch (const channelimport::SourceError& e) {
    Check(e.file() == path && e.line() >= 0 && e.line() <= lines && !e.reason().empty());
  }
}

// One reader alone, as FuzzReader takes it.
template <channelimport::SourceFormat kFormat>
channelimport::SourceFile ReadAs(std::string_view content, const std::string& path) {
  return channelimport::ParseSourceAs(kFormat, content, path);
}

}  // namespace orvane::fuzz
