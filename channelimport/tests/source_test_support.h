// What the reader tests share: a temporary folder, and short looks at what a file read gave.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "channelimport/channel_sources.h"

namespace orvane::channelimport::testing {

namespace fs = std::filesystem;

struct TempDir {
  fs::path path;
  TempDir() {
    std::string t = (fs::temp_directory_path() / "channelimport-test-XXXXXX").string();
    path = ::mkdtemp(t.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::string Write(const std::string& name, const std::string& content) const {
    const fs::path p = path / name;
    std::ofstream(p, std::ios::binary) << content;
    return p.string();
  }
};

inline int LeftOut(const SourceFile& f, const char* kind) {
  const auto it = f.report.leftOut.find(kind);
  return it == f.report.leftOut.end() ? 0 : it->second;
}

inline int TransponderCount(const SourceFile& f) {
  int n = 0;
  for (const auto& s : f.satellites) n += static_cast<int>(s.transponders.size());
  return n;
}

// Frequency, symbol rate, polarity and FEC in one comparable value.
struct Tuning {
  int frequency, symbolRate, polarity, fec;
  bool operator==(const Tuning&) const = default;
};
inline Tuning TuningOf(const SourceTransponder& t) {
  return {t.frequency, t.symbolRate, t.polarity, t.fec};
}
inline std::ostream& operator<<(std::ostream& os, const Tuning& t) {
  return os << t.frequency << '/' << t.symbolRate << '/' << t.polarity << '/' << t.fec;
}

}  // namespace orvane::channelimport::testing
