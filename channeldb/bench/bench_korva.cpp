// Prints the time of saving and loading database image files, and of the conversions around them.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "channeldb/include/korva.h"
#include "channeldb/records.h"
#include "common/bench_timing.h"

namespace {
using orvane::bench::BestSeconds;
using orvane::bench::Clock;

// A full database: 156 named satellites, 3999 transponders, 400 channels.
std::unique_ptr<DATABASESATELLITETABLE> FullDatabase() {
  // The model is returned on the heap. Each satellite slot gets a name and a position: slot 155,
  // for example, gets 10 + 155 × 23 = 3575.
  auto owned = std::make_unique<DATABASESATELLITETABLE>();
  auto& db = *owned;
  int tps = 0, chans = 0;
  for (int s = 0; s < kSatelliteSlots; ++s) {
    auto& sat = db.satellites[s];
    sat.name = "Satellite number " + std::to_string(s);
    sat.eastPosition = static_cast<std::uint32_t>(10 + s * 23);
    // 3999 transponders in all: 26 on the first 99 satellites, 25 on the others.
    const int count = s < 99 ? 26 : 25;
    for (int t = 0; t < count; ++t, ++tps) {
      auto& tp = sat.transponders[t];
      // Frequencies step by 37 for each slot and by 1 for each satellite: satellite 2, slot 3
      // gives 10700 + 111 + 2 = 10813.
      tp.frequency = 10700 + t * 37 + s;
      // Every third slot (t = 0, 3, 6, …) uses 27500; the other slots use 22000 plus the satellite
      // index.
      tp.symbolRate = (t % 3 == 0) ? 27500 : 22000 + s;
      tp.polarity = t & 1;
      tp.fec = 1 + t % 5;
      // Three channels go on each transponder until the channel table's entries are used up, so
      // only the earliest transponders get channels and the later ones keep none.
      for (int c = 0; c < 3 && chans < kChannelTableEntries; ++c, ++chans) {
        tp.channels[c].videoPid = 100 + c;
        tp.channels[c].audioPid = 200 + c;
        tp.channels[c].pcrPid = 100 + c;
        tp.channels[c].name = "Channel " + std::to_string(chans);
      }
    }
  }
  return owned;
}

void BenchSaveLoad() {
  const auto dir = std::filesystem::temp_directory_path() / "orvane-bench-korva";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "bench.tpd").string();
  auto image = std::make_unique<SatelliteImage>();
  auto names = std::make_unique<SatelliteNameTable>();
  auto channels = std::make_unique<ChannelTable>();

  std::printf("DELVO_SaveNewData + DELVO_LoadNewData (best of 20):\n");
  // Defaults: load the built-in database, save it, load it back.
  DELVO_LoadDefaultData(image->bytes.data());
  // Each round saves and then loads, so the load rewrites the buffers from the file just written.
  double t = BestSeconds(20, [&] {
    DELVO_SaveNewData(path.c_str(), image->bytes.data(), names->bytes.data(), channels->bytes.data());
    DELVO_LoadNewData(path.c_str(), image->bytes.data(), names->bytes.data(), channels->bytes.data());
  });
  std::printf("  default database     %7.2f ms\n", t * 1e3);

  auto db = FullDatabase();
  // Passing kSatelliteSlots as the listed count keeps every slot's own name instead of an Other
  // filler.
  const auto report = ModelToImage(*db, kSatelliteSlots, *image, *names, *channels);
  int result = 0;
  t = BestSeconds(20, [&] {
    // Keeps the last save's result so the printout shows whether the file was written.
    result =
        DELVO_SaveNewData(path.c_str(), image->bytes.data(), names->bytes.data(), channels->bytes.data());
    DELVO_LoadNewData(path.c_str(), image->bytes.data(), names->bytes.data(), channels->bytes.data());
  });
  std::printf("  full database        %7.2f ms  (%d transponders, %d channels, save result %d)\n", t * 1e3,
              report.transpondersStored, report.channelsStored, result);
  // In memory only: ImageToModel writes back into the same model, so each round converts the same
  // content.
  const double conv = BestSeconds(20, [&] {
    ModelToImage(*db, kSatelliteSlots, *image, *names, *channels);
    ImageToModel(*image, *names, *channels, *db);
  });
  std::printf("  model <-> buffers    %7.2f ms  (both conversions, full database)\n", conv * 1e3);
  std::filesystem::remove_all(dir);
}
}  // namespace

int main() {
  BenchSaveLoad();
  return 0;
}
