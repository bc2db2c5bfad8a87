/*
 * Checks ReadCsv. A database written by editor::DatabaseCsv must read back to the same satellites,
 * transponders and channels. Spreadsheet spellings must read, and numbering columns, when present,
 * must set the order and have what does not fit counted. Listed turns a database into the records
 * the reader should give, and ExpectSame compares those records field by field, without their
 * origins.
 */
#include <gtest/gtest.h>

#include "channelimport/reader_support_internal.h"
#include "channelimport/source_readers_internal.h"
#include "channelimport/tests/source_test_support.h"
#include "editor/database_report.h"
#include "editor/tests/test_databases.h"

namespace orvane::channelimport {
namespace {

using namespace testdb;
using testing::LeftOut;

// The listed part of a database as source records, in list order.
std::vector<SourceSatellite> Listed(const DATABASESATELLITETABLE& db) {
  std::vector<SourceSatellite> out;
  for (const auto& sat : db.satellites) {
    // Unused satellite slots give no record.
    if (!SatelliteSlotUsed(sat)) continue;
    SourceSatellite s{sat.name, sat.eastPosition, {}, {}};
    for (const auto& tp : sat.transponders) {
      // Transponders end at the first with frequency 0, and channels at the first unused one, so
      // nothing stored after such a gap is expected back.
      if (tp.frequency == 0) break;
      SourceTransponder t{tp.frequency, tp.symbolRate, tp.polarity, tp.fec, {}, {}};
      for (const auto& ch : tp.channels) {
        if (!ch.used()) break;
        t.channels.push_back({ch.name, ch.videoPid, ch.audioPid, ch.pcrPid, {}});
      }
      s.transponders.push_back(std::move(t));
    }
    out.push_back(std::move(s));
  }
  return out;
}

// Records compared without their origins.
void ExpectSame(const std::vector<SourceSatellite>& got, const std::vector<SourceSatellite>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t s = 0; s < got.size(); ++s) {
    SCOPED_TRACE("satellite " + std::to_string(s + 1));
    EXPECT_EQ(got[s].name, want[s].name);
    EXPECT_EQ(got[s].eastPosition, want[s].eastPosition);
    ASSERT_EQ(got[s].transponders.size(), want[s].transponders.size());
    for (std::size_t t = 0; t < got[s].transponders.size(); ++t) {
      const auto &a = got[s].transponders[t], &b = want[s].transponders[t];
      // Tuning is compared as a whole through TuningOf, then each channel's name and its three
      // PIDs.
      EXPECT_EQ(testing::TuningOf(a), testing::TuningOf(b)) << "transponder " << t + 1;
      ASSERT_EQ(a.channels.size(), b.channels.size()) << "transponder " << t + 1;
      for (std::size_t c = 0; c < a.channels.size(); ++c) {
        EXPECT_EQ(a.channels[c].name, b.channels[c].name);
        EXPECT_EQ(std::tie(a.channels[c].videoPid, a.channels[c].audioPid, a.channels[c].pcrPid),
                  std::tie(b.channels[c].videoPid, b.channels[c].audioPid, b.channels[c].pcrPid))
            << a.channels[c].name;
      }
    }
  }
}

// Digital and analog, a satellite without transponders, a transponder without channels, names with a
// separator, quotes, a line break and Latin-1 letters, a position West: what the export writes reads back.
TEST(Csv, ExportReadsBack) {
  auto db = Empty();
  // The satellite name holds the separator, quotes and a Latin-1 byte, and a channel name holds
  // ';' and a CR LF. The export must quote these, and the reader must keep each one inside its
  // field.
  Put(*db, 0, "Caf\xE9, \"Sat\"", 192,
      {Tp(11778, 27500, V, kFec34, {Ch(100, 101, 102, "One"), Ch(0, 110, 110, "Radio;\r\nTwo")}),
       Tp(3600, 0, H, 1, {Ch(720, 700, 1, "Analog"), Ch(650, 720, 0, "\xC4rger \xFC")}),
       Tp(12000, 22000, H, 0), Tp(3700, 0, V, 0)});
  Put(*db, 1, "Empty", 3590);
  // An empty name, a 25-byte channel name, PIDs of 8191, a 30-byte satellite name and tuning
  // values of 65535 must all come back unchanged; namesCut and namesReplaced at 0 show no name was
  // altered.
  Put(*db, 2, "", 3300, {Tp(10700, 1, H, 5, {Ch(8191, 8191, 8191, std::string(25, 'n'))})});
  Put(*db, 3, std::string(30, 's'), 0, {Tp(65535, 65535, V, 2)});
  const std::string csv = editor::DatabaseCsv(*db);
  const SourceFile f = ReadCsv(csv, "export.csv");
  // The export is read as ordered; the spreadsheet below, without numbering columns, is not.
  EXPECT_TRUE(f.ordered);
  ExpectSame(f.satellites, Listed(*db));
  EXPECT_TRUE(f.report.leftOut.empty());
  EXPECT_EQ(f.report.namesCut + f.report.namesReplaced, 0);
  EXPECT_EQ(f.satellites[0].transponders[0].channels[1].origin.line, 3);
}

// A spreadsheet's own save: ';' and a decimal comma, a byte order mark, columns in another order and named in
// other case, no numbers (file order then), positions written 19.2E / 30.0W.
TEST(Csv, SpreadsheetSpellings) {
  const auto f = ReadCsv(
      "\xEF\xBB\xBF"
      "FREQUENCY;polarity;Symbol Rate;position;satellite_name;Channel Name;video pid;Audio PID\n"
      "11778;v;27500;19,2;Astra;Das Erste;101;102\n"
      "11778;V;27500;19.2E;Astra;ZDF;110;120\n"
      "\n"
      "10714;H;22000;30.0W;Hispasat;;;\n"
      "10714;H;22000;13.0;Hot Bird;\"A \"\"quoted\"\" name\";5;6\n",
      "sheet.csv");
  // Without numbers the satellites come in file order: Astra, Hispasat, Hot Bird. Rows of the same
  // satellite and transponder join, so the two Astra rows make one transponder with two channels,
  // though polarity is written v and V.
  EXPECT_FALSE(f.ordered);
  ASSERT_EQ(f.satellites.size(), 3u);
  EXPECT_EQ(f.satellites[0].name, "Astra");
  // "19,2" with a decimal comma gives 192, and "30.0W" gives 3600 - 300 = 3300.
  EXPECT_EQ(f.satellites[0].eastPosition, 192u);
  ASSERT_EQ(f.satellites[0].transponders.size(), 1u);
  const auto& astra = f.satellites[0].transponders[0];
  ASSERT_EQ(astra.channels.size(), 2u);
  EXPECT_EQ(astra.channels[1].name, "ZDF");
  // With no PCR column the PCR stays 0.
  EXPECT_EQ(astra.channels[1].pcrPid, 0);
  EXPECT_EQ(f.satellites[1].eastPosition, 3300u);
  EXPECT_TRUE(f.satellites[1].transponders[0].channels.empty());
  EXPECT_EQ(f.satellites[2].transponders[0].channels[0].name, "A \"quoted\" name");
  // The blank line still counts: header 1, Astra 2 and 3, blank 4, Hispasat 5, Hot Bird 6.
  EXPECT_EQ(f.satellites[2].transponders[0].channels[0].origin.line, 6);
}

// The numbers give the order, whatever the rows' order; what the database cannot hold is counted.
TEST(Csv, NumbersGiveTheOrderAndWhatDoesNotFitIsCounted) {
  // The Satellite, Transponder and Channel numbers sort the rows, so A comes first. A's
  // transponder 1 at 70000 is left out with its one channel, "lost". Transponder 2 keeps no
  // channel: video PID 8192 is above 8191, and all-zero PIDs make an empty channel. C's only
  // transponder is out of range too, leaving C without DVB-S, so only A and B remain.
  const auto f = ReadCsv(
      "Satellite,Satellite name,Position,Transponder,Frequency,Symbol rate,Polarity,FEC,Channel,Kind,"
      "Channel name,Video PID,Audio PID,PCR PID\n"
      "2,B,13.0,1,11000,27500,H,2/3,2,digital,second,10,11,12\n"
      "2,B,13.0,1,11000,27500,H,2/3,1,digital,first,20,21,22\n"
      "1,A,19.2,2,12000,27500,V,3/5,1,,pid,8192,1,1\n"
      "1,A,19.2,2,12000,27500,V,3/5,2,,zero,0,0,0\n"
      "1,A,19.2,1,70000,27500,V,AUTO,1,,lost,1,1,1\n"
      "1,A,19.2,3,11500,0,H,TV,,,,,,\n"
      "3,C,1.0,1,20000,99999,H,1/2,,,,,,\n",
      "n.csv");
  ASSERT_EQ(f.satellites.size(), 2u);  // C's only transponder does not fit
  EXPECT_EQ(f.satellites[0].name, "A");
  ASSERT_EQ(f.satellites[0].transponders.size(), 2u);
  EXPECT_EQ(f.satellites[0].transponders[0].frequency, 12000);
  EXPECT_EQ(f.satellites[0].transponders[0].fec, 0);  // 3/5 has no index: AUTO
  EXPECT_TRUE(f.satellites[0].transponders[0].channels.empty());
  // A symbol rate of 0 is kept as read.
  EXPECT_EQ(f.satellites[0].transponders[1].symbolRate, 0);
  EXPECT_EQ(f.satellites[1].transponders[0].channels[0].name, "first");
  EXPECT_EQ(f.satellites[1].transponders[0].channels[1].name, "second");
  EXPECT_EQ(LeftOut(f, left_out::kTranspondersOutOfRange), 2);
  EXPECT_EQ(LeftOut(f, left_out::kChannelsOfTranspondersLeftOut), 1);
  EXPECT_EQ(LeftOut(f, left_out::kChannelsPidAbove8191), 1);
  EXPECT_EQ(LeftOut(f, left_out::kEmptyChannels), 1);
  EXPECT_EQ(LeftOut(f, left_out::kSatellitesWithoutDvbS), 1);
}

}  // namespace
}  // namespace orvane::channelimport
