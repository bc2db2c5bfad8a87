/*
 * Checks ReadLamedb on a version 4 file kept with the tests and on a version 5 text. It covers
 * satellites, transponders and services with their PIDs, and what is left out, counted by reason.
 * Channel reduces a read channel to its name and PIDs so whole lists compare with ==, and PrintTo
 * lets googletest show them on failure.
 */
#include <gtest/gtest.h>

#include "channelimport/reader_support_internal.h"
#include "channelimport/source_readers_internal.h"
#include "channelimport/tests/source_test_support.h"

namespace orvane::channelimport {
namespace {

using testing::LeftOut;
using testing::Tuning;
using testing::TuningOf;

struct Channel {
  std::string name;
  int video, audio, pcr;
  bool operator==(const Channel&) const = default;
};
std::vector<Channel> ChannelsOf(const SourceTransponder& t) {
  std::vector<Channel> out;
  for (const auto& c : t.channels) out.push_back({c.name, c.videoPid, c.audioPid, c.pcrPid});
  return out;
}
void PrintTo(const Channel& c, std::ostream* os) {
  *os << c.name << ' ' << c.video << '/' << c.audio << '/' << c.pcr;
}

// A small list with a transponder or service of every kind the reader tells apart (tests/data/lamedb).
TEST(Lamedb, Version4) {
  // ORVANE_SOURCE_DIR comes from the build; reading through ReadSourceFile also makes the format
  // be detected from the content.
  const std::string path = std::string(ORVANE_SOURCE_DIR) + "/channelimport/tests/data/lamedb";
  const SourceFile f = ReadSourceFile(path);
  EXPECT_EQ(f.format, SourceFormat::Lamedb);

  // Nameless satellites in position order; -300 and 3300 are both 30.0W.
  ASSERT_EQ(f.satellites.size(), 3u);
  EXPECT_EQ(f.satellites[0].eastPosition, 130u);
  EXPECT_EQ(f.satellites[1].eastPosition, 192u);
  EXPECT_EQ(f.satellites[2].eastPosition, 3300u);
  for (const auto& s : f.satellites) EXPECT_EQ(s.name, "");
  EXPECT_EQ(f.satellites[1].origin.line, 3);

  const auto& astra = f.satellites[1].transponders;
  ASSERT_EQ(astra.size(), 1u);
  EXPECT_EQ(TuningOf(astra[0]), (Tuning{11778, 27500, 1, 2}));
  // In the file's order: PCR from c:03, else the video PID (radio: the audio PID); names cut to 25 bytes.
  EXPECT_EQ(ChannelsOf(astra[0]), (std::vector<Channel>{{"Das Erste", 0x65, 0x6e, 0x65},
                                                        {"Bayern 3", 0, 0xb4, 0xb4},
                                                        {"Ohne PCR", 0x200, 0x201, 0x200},
                                                        {"Ein sehr langer Sendernam", 0x600, 0x601, 0x600},
                                                        {"end", 0x700, 0x701, 0x700}}));
  EXPECT_EQ(astra[0].channels[0].origin.line, 26);

  const auto& rai = f.satellites[0].transponders;
  ASSERT_EQ(rai.size(), 1u);
  EXPECT_EQ(TuningOf(rai[0]), (Tuning{10992, 27500, 1, 1}));
  EXPECT_EQ(ChannelsOf(rai[0]), (std::vector<Channel>{{"Rai 1", 0x200, 0x201, 0x200}}));  // no emphasis marks

  // Circular right as V, left as H; FEC 9/10 as AUTO.
  const auto& west = f.satellites[2].transponders;
  ASSERT_EQ(west.size(), 2u);
  EXPECT_EQ(TuningOf(west[0]), (Tuning{12015, 27500, 1, 4}));
  EXPECT_EQ(TuningOf(west[1]), (Tuning{11098, 27500, 0, 0}));
  EXPECT_EQ(ChannelsOf(west[0]), (std::vector<Channel>{{"West negative", 0x300, 0x301, 0x300}}));
  EXPECT_EQ(ChannelsOf(west[1]), (std::vector<Channel>{{"Radio West", 0, 0x100, 0x110}}));

  // The whole map is compared, so a reason counted but not listed here fails too.
  const std::map<std::string, int> leftOut = {
      {left_out::kDvbS2Transponders, 2},      {left_out::kOtherSystemTransponders, 1},
      {left_out::kSatellitesWithoutDvbS, 1},  {left_out::kServicesOnDvbS2, 1},
      {left_out::kServicesOnOtherSystems, 1}, {left_out::kServicesOfMissingTransponders, 1},
      {left_out::kH264HdServices, 1},         {left_out::kH264SdServices, 2},
      {left_out::kHevcServices, 1},           {left_out::kWithoutMpegAudio, 1},
      {left_out::kDataAndOther, 1},           {left_out::kServicesPidAbove8191, 1},
  };
  EXPECT_EQ(f.report.leftOut, leftOut);
  EXPECT_EQ(f.report.namesCut, 1);
}

// Version 5 holds the same in one line a record; a service may come before its transponder.
TEST(Lamedb, Version5) {
  // Each record is one line. The first service's c:000065 and c:01006e give video 0x65 and audio
  // 0x6e, and its PCR falls back to the video PID. Bayern 3, of type 2, has only c:0100b4, so
  // audio and PCR are both 0xb4. Service 0003 lies on the 0441 transponder, whose tuning line is
  // longer and which is not listed; it is counted as a service on DVB-S2. "No list" has no c:
  // entries.
  const auto f = ReadLamedb(
      "eDVB services /5/\n"
      "# Transponders: t:dvb_namespace:transport_stream_id:original_network_id,FEPARMS\n"
      "s:0001:00c00000:0437:0001:1:0:0,\"Das Erste, \"HD\"\",p:ARD,c:000065,c:01006e\n"
      "t:00c00000:0437:0001,s:11778000:27500000:1:2:192:2:0\n"
      "t:00c00000:0441:0001,s:11836000:27500000:0:3:192:2:0:1:2:0:2,MIS/PLS:1:0:0\n"
      "s:0002:00c00000:0437:0001:2:0:0,\"Bayern 3\",p:ARD,c:0100b4\n"
      "s:0003:00c00000:0441:0001:1:0:0,\"S2\",c:000100,c:010101\n"
      "s:0004:00c00000:0437:0001:1:0:0,\"No list\"\n",
      "lamedb5");
  ASSERT_EQ(f.satellites.size(), 1u);
  ASSERT_EQ(f.satellites[0].transponders.size(), 1u);
  EXPECT_EQ(ChannelsOf(f.satellites[0].transponders[0]),
            (std::vector<Channel>{{"Das Erste, \"HD\"", 0x65, 0x6e, 0x65}, {"Bayern 3", 0, 0xb4, 0xb4}}));
  EXPECT_EQ(f.satellites[0].transponders[0].channels[1].origin.line, 6);
  EXPECT_EQ(LeftOut(f, left_out::kServicesOnDvbS2), 1);
  EXPECT_EQ(LeftOut(f, left_out::kWithoutMpegAudio), 1);
}

}  // namespace
}  // namespace orvane::channelimport
