// Channel data written by hand for the merge and import preview tests: each record at the next line of its
// file, as a reader would give it.
#pragma once

#include <string>
#include <utility>

#include "channelimport/channel_sources.h"

namespace orvane::channelimport {

// The CSV's satellites keep their order (`ordered`); the others' do not.
class SourceBuilder {
 public:
  explicit SourceBuilder(std::string path, bool ordered = false) {
    file_.path = std::move(path);
    file_.ordered = ordered;
    file_.format = ordered ? SourceFormat::Csv : SourceFormat::SatellitesXml;
  }
  SourceBuilder& Sat(std::uint32_t east, std::string name) {
    file_.satellites.push_back({std::move(name), east, {}, Next()});
    return *this;
  }
  SourceBuilder& Tp(int frequency, int symbolRate, int polarity, int fec = 3) {
    file_.satellites.back().transponders.push_back({frequency, symbolRate, polarity, fec, {}, Next()});
    return *this;
  }
  // The PCR PID is the video PID unless given.
  SourceBuilder& Ch(int video, int audio, std::string name, int pcr = -1) {
    file_.satellites.back().transponders.back().channels.push_back(
        {std::move(name), video, audio, pcr < 0 ? video : pcr, Next()});
    return *this;
  }
  // `n` horizontal transponders from `frequency` up in 10 MHz steps, each with `channels` channels.
  SourceBuilder& Tps(int n, int frequency, int channels = 0) {
    for (int i = 0; i < n; ++i) {
      Tp(frequency + 10 * i, 27500, 0);
      for (int c = 0; c < channels; ++c) Ch(1000 + c, 2000 + c, "C" + std::to_string(c));
    }
    return *this;
  }
  operator SourceFile() const { return file_; }

 private:
  Origin Next() { return {file_.path, ++line_}; }
  SourceFile file_;
  int line_ = 0;
};

}  // namespace orvane::channelimport
