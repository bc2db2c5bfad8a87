// Full-size channel data of a realistic shape, made up, for the import benchmarks: a satellites.xml as the
// monthly lists are (every satellite of the arc, C-band and Ku-band entries, a share of DVB-S2) and a lamedb
// of a settings package (several positions, a mix of service types).
#pragma once

#include <cstdio>
#include <string>

namespace orvane::channelimport::bench {

// `satellites` <sat> entries of `transponders` each; every third transponder is DVB-S2, every eighth
// satellite a C-band entry beside a Ku-band one of the same position.
inline std::string SyntheticSatellitesXml(int satellites = 212, int transponders = 16) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- made up for the benchmark -->\n<satellites>\n";
  char line[256];
  for (int s = 0; s < satellites; ++s) {
    const int tenths = (s * 17) % 3600 - 1800;  // west negative
    const bool cBand = s % 8 == 7;
    const int nominal = cBand ? ((s - 1) * 17) % 3600 - 1800 : tenths;
    const int shown = nominal < 0 ? -nominal : nominal;
    std::snprintf(line, sizeof line,
                  "\t<sat name=\"%d.%d%c %sBench &amp; Sat %d\" flags=\"1\" position=\"%d\">\n", shown / 10,
                  shown % 10, nominal < 0 ? 'W' : 'E', cBand ? "C-band " : "Ku-band ", s,
                  cBand ? nominal - 1 : nominal);
    out += line;
    for (int t = 0; t < transponders; ++t) {
      const int khz = cBand ? 3700000 + t * 20000 + s : 10700000 + t * 110000 + s * 3;
      const int rate = (t % 4 == 0 ? 22000 : 27500) * 1000;
      std::snprintf(
          line, sizeof line,
          "\t\t<transponder frequency=\"%d\" symbol_rate=\"%d\" polarization=\"%d\" fec_inner=\"%d\" "
          "system=\"%d\" modulation=\"%d\" />\n",
          khz, rate, t % 2, t % 10, t % 3 == 2 ? 1 : 0, t % 3 == 2 ? 2 : 1);
      out += line;
    }
    out += "\t</sat>\n";
  }
  out += "</satellites>\n";
  return out;
}

// `services` services on transponders of `positions` orbital positions, about 12 a transponder; a quarter of
// the transponders DVB-S2. Of the services 40% MPEG-2 SD TV, 15% radio, 20% H.264 HD, 10% H.264 SD (some as
// type 1 with video type 1), 5% HEVC and 10% data.
inline std::string SyntheticLamedb(int services = 2000, int positions = 8) {
  constexpr int kServicesPerTransponder = 12;
  const int transponders = (services + kServicesPerTransponder - 1) / kServicesPerTransponder;
  std::string out = "eDVB services /4/\ntransponders\n";
  char line[256];
  auto position = [&](int t) { return ((t % positions) * 457 + 50) % 3600; };
  for (int t = 0; t < transponders; ++t) {
    const int p = position(t);
    const bool s2 = (t / positions) % 4 == 3;
    std::snprintf(line, sizeof line, "%08x:%04x:%04x\n\ts %d:%d:%d:%d:%d:2:0%s\n/\n", p << 16, t + 1, 1,
                  10700000 + (t * 9973) % 2050000, 27500000, t % 2, 1 + t % 5, p, s2 ? ":1:2:0:2" : "");
    out += line;
  }
  out += "end\nservices\n";
  for (int i = 0; i < services; ++i) {
    const int t = i / kServicesPerTransponder;
    const int kind = i % 20;  // 0-7 SD TV, 8-10 radio, 11-14 H.264 HD, 15-16 H.264 SD, 17 HEVC, 18-19 data
    const int type = kind < 8     ? 1
                     : kind < 11  ? 2
                     : kind < 15  ? 25
                     : kind == 15 ? 22
                     : kind == 16 ? 1
                     : kind == 17 ? 31
                                  : 12;
    const int pid = 0x100 + (i % kServicesPerTransponder) * 16;
    std::snprintf(line, sizeof line, "%04x:%08x:%04x:%04x:%d:0\nBench Service %d \xC3\xA9t\xC3\xA9\n", i + 1,
                  position(t) << 16, t + 1, 1, type, i);
    out += line;
    std::snprintf(line, sizeof line, "p:Bench,c:00%04x,c:01%04x,c:03%04x%s,f:01\n", type == 2 ? 0 : pid,
                  pid + 1, pid, kind == 16 ? ",c:050001" : "");
    out += line;
  }
  out += "end\nHave a lot of bugs!\n";
  return out;
}

}  // namespace orvane::channelimport::bench
