/*
 * Checks ReadDvbv5, which makes each bracketed block a transponder of one satellite whose name and
 * position come from the file name. It also reads the system's installed scan tables as a whole
 * through ReadSources.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "channelimport/reader_support_internal.h"
#include "channelimport/source_readers_internal.h"
#include "channelimport/tests/source_test_support.h"

namespace orvane::channelimport {
namespace {

using testing::LeftOut;
using testing::Tuning;
using testing::TuningOf;

// The folder of the dtv-scan-tables package; the test that needs it is skipped when it is absent.
constexpr const char* kScanTables = "/usr/share/dvb/dvb-s";

TEST(Dvbv5, BlocksBecomeTranspondersOfTheSatelliteItsFileNameNames) {
  // Frequencies in kHz become MHz (10719000 to 10719), and symbol rates become thousands, rounded
  // (27499500 to 27500). VERTICAL and RIGHT give polarity 1, LEFT and HORIZONTAL give 0; FEC 3/4
  // gives 3, and 8/9 gives 0. Keys read in any case, with CR LF, tabs and extra spaces.
  const auto f = ReadDvbv5(
      "# Hotbird 13E\n"
      "\n"
      "[CHANNEL]\n"
      "\tDELIVERY_SYSTEM = DVBS\n"
      "\tFREQUENCY = 10719000\n"
      "\tPOLARIZATION = VERTICAL\n"
      "\tSYMBOL_RATE = 27500000\n"
      "\tINNER_FEC = 3/4\n"
      "\tINVERSION = AUTO\n"
      "\n"
      "[Some Bouquet]\r\n"
      "  delivery_system=DVBS\r\n"
      "FREQUENCY =   11727000   \r\n"
      "POLARIZATION = LEFT\r\n"
      "SYMBOL_RATE = 27499500\r\n"
      "INNER_FEC = 8/9\r\n"
      "\n"
      "[CHANNEL]\n"
      "DELIVERY_SYSTEM = DVBS\n"
      "FREQUENCY = 12000000\n"
      "POLARIZATION = RIGHT\n"
      "SYMBOL_RATE = 22000000\n"
      "\n"
      "[CHANNEL]\n"
      "DELIVERY_SYSTEM = DVBS2\n"
      "FREQUENCY = 12100000\n"
      "POLARIZATION = HORIZONTAL\n"
      "SYMBOL_RATE = 22000000\n"
      "MODULATION = PSK/8\n"
      "[CHANNEL]\n"
      "DELIVERY_SYSTEM = DVBC/ANNEX_A\n"
      "FREQUENCY = 346000000\n",
      "/some/folder/Hotbird-13.0E");
  ASSERT_EQ(f.satellites.size(), 1u);
  const auto& sat = f.satellites[0];
  EXPECT_EQ(sat.name, "Hotbird");
  EXPECT_EQ(sat.eastPosition, 130u);
  ASSERT_EQ(sat.transponders.size(), 3u);
  EXPECT_EQ(TuningOf(sat.transponders[0]), (Tuning{10719, 27500, 1, 3}));
  EXPECT_EQ(sat.transponders[0].origin.line, 3);
  EXPECT_EQ(TuningOf(sat.transponders[1]), (Tuning{11727, 27500, 0, 0}));
  EXPECT_EQ(sat.transponders[1].origin.line, 11);
  EXPECT_EQ(TuningOf(sat.transponders[2]), (Tuning{12000, 22000, 1, 0}));
  // The DVBS2 block and the DVBC block are only counted, not read.
  EXPECT_EQ(LeftOut(f, left_out::kDvbS2Transponders), 1);
  EXPECT_EQ(LeftOut(f, left_out::kOtherSystemTransponders), 1);
}

TEST(Dvbv5, PositionAndNameFromTheFileName) {
  struct Case {
    const char* file;
    const char* name;
    std::uint32_t position;
  } cases[] = {{"Hispasat-30.0W", "Hispasat", 3300}, {"EutelsatW2-16E", "EutelsatW2", 160},
               {"ABS-2-75.0E", "ABS-2", 750},        {"Eutelsat5_5.0W", "Eutelsat5", 3550},
               {"Thor-0.8W", "Thor", 3592},          {"dir.d/Astra-19.2E", "Astra", 192}};
  const std::string block =
      "[CHANNEL]\nDELIVERY_SYSTEM = DVBS\nFREQUENCY = 11000000\nPOLARIZATION = H\n"
      "SYMBOL_RATE = 27500000\n";
  // Name and position split at the last '-' or '_'. A folder part is dropped, and a position
  // without decimals means whole degrees. West is 3600 minus tenths: 0.8W gives 3600 - 8 = 3592.
  for (const auto& c : cases) {
    const auto f = ReadDvbv5(block, c.file);
    ASSERT_EQ(f.satellites.size(), 1u) << c.file;
    EXPECT_EQ(f.satellites[0].name, c.name);
    EXPECT_EQ(f.satellites[0].eastPosition, c.position) << c.file;
  }
}

// Every table Debian ships reads without error, through the folder reader as a user would pick it.
TEST(Dvbv5, EveryScanTableOfTheSystemReads) {
  if (!std::filesystem::is_directory(kScanTables))
    GTEST_SKIP() << kScanTables << " is not there (Debian package dtv-scan-tables)";
  const auto files = ReadSources(kScanTables);
  int transponders = 0, dvbs2 = 0, named = 0;
  for (const auto& f : files) {
    EXPECT_EQ(f.format, SourceFormat::Dvbv5) << f.path;
    for (const auto& s : f.satellites) {
      // Positions must be tenths of a degree east, below 3600.
      EXPECT_LT(s.eastPosition, 3600u) << f.path;
      named += !s.name.empty();
      for (const auto& t : s.transponders) {
        EXPECT_GT(t.symbolRate, 0) << f.path << ':' << t.origin.line;
        EXPECT_GE(t.frequency, 1000) << f.path << ':' << t.origin.line;
      }
    }
    transponders += testing::TransponderCount(f);
    dvbs2 += LeftOut(f, left_out::kDvbS2Transponders);
  }
  // Lower bounds on DVB-S transponders, left-out DVB-S2 transponders and named satellites; the
  // files must also come back sorted by path.
  EXPECT_GT(transponders, 1000);
  EXPECT_GT(dvbs2, 1000);
  EXPECT_GT(named, 200);
  EXPECT_TRUE(std::is_sorted(files.begin(), files.end(),
                             [](const auto& a, const auto& b) { return a.path < b.path; }));

  // Hot Bird's first block; Hispasat's one frequency written in MHz is left out, not taken as 12 MHz.
  const auto hotbird = ReadSourceFile(std::string(kScanTables) + "/Hotbird-13.0E");
  ASSERT_EQ(hotbird.satellites.size(), 1u);
  EXPECT_EQ(hotbird.satellites[0].name, "Hotbird");
  EXPECT_EQ(TuningOf(hotbird.satellites[0].transponders.at(0)), (Tuning{10719, 27500, 1, 3}));
  const auto hispasat = ReadSourceFile(std::string(kScanTables) + "/Hispasat-30.0W");
  EXPECT_EQ(LeftOut(hispasat, left_out::kTranspondersOutOfRange), 1);
}

}  // namespace
}  // namespace orvane::channelimport
