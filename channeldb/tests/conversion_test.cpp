/*
 * Tests ModelToImage and ImageToModel, both directly on the exchange buffers and through a save
 * and reload in the library. EuropeanSet builds a small known model. Converted runs ModelToImage
 * into fresh Buffers and keeps the report. The checks read single fields back through the offsets
 * in records.h.
 */
#include <algorithm>
#include <memory>

#include "common/bytes.h"
#include "korva_test_support.h"

namespace b = orvane::bytes;
namespace il = image_layout;
namespace cl = channel_layout;

namespace {

// Satellites 0-3, each with three transponders: slots 0 and 1 are digital and slot 2 is analog
// (symbol rate 0, band 1). Each transponder has two channels, so 4 × 3 × 2 = 24 channels.
// Frequencies include s so that entries from different satellites differ.
std::unique_ptr<DATABASESATELLITETABLE> EuropeanSet() {
  auto db = std::make_unique<DATABASESATELLITETABLE>();
  const std::pair<const char*, unsigned> sats[] = {
      {"Hotbird", 130}, {"Astra 1", 192}, {"Astra 3", 235}, {"Astra 2", 282}};
  for (int s = 0; s < 4; ++s) {
    auto& sat = db->satellites[s];
    sat.name = sats[s].first;
    sat.eastPosition = sats[s].second;
    sat.diseqc = s + 1;
    for (int t = 0; t < 3; ++t) {
      auto& tp = sat.transponders[t];
      tp.frequency = 10700 + 100 * t + s;
      tp.symbolRate = t == 2 ? 0 : 27500;
      tp.polarity = t & 1;
      tp.fec = t + 1;
      for (int c = 0; c < 2; ++c) {
        auto& ch = tp.channels[c];
        ch.videoPid = 160 + c;
        ch.audioPid = 80 + c;
        ch.pcrPid = t == 2 ? 1 : 160 + c;
        ch.name = "Ch " + std::to_string(s) + "." + std::to_string(t) + "." + std::to_string(c);
      }
    }
  }
  return db;
}

struct Converted {
  Buffers buf;
  ModelToImageReport report;
  // A negative listed count falls back to ListedSatelliteCount, which is 4 for EuropeanSet because
  // the other slots have position 0 and an empty name.
  explicit Converted(const DATABASESATELLITETABLE& db, int listed = -1) {
    report = ModelToImage(db, listed < 0 ? ListedSatelliteCount(db) : listed, *buf.image, *buf.names,
                          *buf.channels);
  }
};

}  // namespace

class Conversion : public TempDir {};

// Saving and reopening through the library gives the model back, positions in tenths included, even when no
// satellite lies beyond 100.0 degrees East.
TEST_F(Conversion, OwnFileRoundTripsThroughTheLibrary) {
  const auto db = EuropeanSet();
  Converted out(*db);
  EXPECT_EQ(out.report.channelsStored, 24);
  ASSERT_EQ(out.buf.Save(Path("eu.tpd")), KORVA_SAVE_OK);
  Buffers in;
  in.Load(Path("eu.tpd"));
  auto back = std::make_unique<DATABASESATELLITETABLE>();
  const auto report = ImageToModel(*in.image, *in.names, *in.channels, *back);
  EXPECT_TRUE(report.writtenByProgram);
  // The largest position here is 282 (28.2 degrees), yet the values are not scaled, because
  // writtenByProgram marks the file as the program's own.
  EXPECT_FALSE(report.positionsInWholeDegrees);
  for (int s = 0; s < 4; ++s) EXPECT_EQ(back->satellites[s], db->satellites[s]) << s;
  // Slots 4-155 were saved under Other names and come back as unused.
  for (int s = 4; s < 156; ++s) {
    EXPECT_FALSE(SatelliteSlotUsed(back->satellites[s])) << s;
    EXPECT_EQ(back->satellites[s].name.substr(0, 5), "Other");
  }
  EXPECT_EQ(back->satellites[1].eastPosition, 192u);
}

// Data that did not come from the program (the library's defaults) stores whole degrees.
TEST_F(Conversion, DefaultsReadAsWholeDegrees) {
  Buffers buf;
  ASSERT_NE(buf.Load(Path("missing.tpd")), nullptr);
  auto db = std::make_unique<DATABASESATELLITETABLE>();
  const auto report = ImageToModel(*buf.image, *buf.names, *buf.channels, *db);
  EXPECT_FALSE(report.writtenByProgram);
  EXPECT_TRUE(report.positionsInWholeDegrees);
  // Whole degrees are scaled by ten: 19 becomes 190.
  EXPECT_EQ(db->satellites[4].eastPosition, 190u);
  EXPECT_EQ(db->satellites[132].eastPosition, 3590u);
  EXPECT_EQ(db->satellites[0].transponders[0].frequency, 11881);
  EXPECT_EQ(ListedSatelliteCount(*db), 133);

  // A foreign file with a position above 100.0 degrees is taken as tenths already.
  b::PutU32LE(buf.image->bytes, il::Satellite(0) + il::kEastPosition, 1300);
  const auto tenths = ImageToModel(*buf.image, *buf.names, *buf.channels, *db);
  EXPECT_FALSE(tenths.positionsInWholeDegrees);
  EXPECT_EQ(db->satellites[4].eastPosition, 19u);
}

TEST(ConversionToImage, NamesSlotsAndLimits) {
  auto db = EuropeanSet();
  db->satellites[5].name = "Empty bird";  // listed, no transponders
  db->satellites[5].eastPosition = 50;
  // A 35-character name must be cut to 30 to leave room for "|" and NUL.
  db->satellites[0].name = std::string(35, 'N');
  // 27 characters plus NUL fit exactly in the 28-byte field, so only the 40-character name counts
  // as cut.
  db->satellites[0].transponders[0].channels[2] = {1, 2, 3, std::string(27, 'c')};
  db->satellites[0].transponders[0].channels[3] = {1, 2, 3, std::string(40, 'd')};
  Converted out(*db, 6);
  const auto& img = out.buf.image->bytes;
  const auto& names = out.buf.names->bytes;

  EXPECT_EQ(b::GetText(names, 0, 32, 32), std::string(30, 'N') + "|");
  EXPECT_EQ(b::GetText(names, 32 * 1, 32, 32), "Astra 1|");
  // With six listed rows, Other numbering starts at slot 6, so slot 155 becomes Other150.
  EXPECT_EQ(b::GetText(names, 32 * 6, 32, 32), "Other01|");
  EXPECT_EQ(b::GetText(names, 32 * 155, 32, 32), "Other150|");
  EXPECT_EQ(out.report.satelliteNamesCut, 1);
  EXPECT_EQ(out.report.channelNamesCut, 1);

  // Slot 0 is always stored, so an empty satellite carries one used transponder of frequency 0.
  EXPECT_EQ(b::GetU32LE(img, il::UsedFlag(5, 0)), 1u);
  EXPECT_EQ(b::GetU32LE(img, il::UsedFlag(5, 1)), 0u);
  EXPECT_EQ(b::GetU16LE(img, il::Satellite(5) + il::kTransponderCount), 1);
  // Satellite 0 stops at slot 3, whose frequency and symbol rate are both 0.
  EXPECT_EQ(b::GetU16LE(img, il::Satellite(0) + il::kTransponderCount), 3);
  EXPECT_EQ(b::GetU32LE(img, il::Satellite(9) + il::kIdentifier), 9u);
  EXPECT_EQ(b::GetU32LE(img, il::kSatelliteCount), 156u);
  // 12 transponders from satellites 0-3, plus slot 0 of each of the other 152 slots.
  EXPECT_EQ(out.report.transpondersStored, 4 * 3 + 152);

  const auto& ch = out.buf.channels->bytes;
  EXPECT_EQ(b::GetU32LE(ch, cl::kEndMarker), 0xBAB0BAB0u);
  // The 24 EuropeanSet channels plus the two added on satellite 0 make 26.
  EXPECT_EQ(b::GetU32LE(ch, cl::kCount), 26u);
  // The walk visits satellite 0, transponder 0, channels 0, 1, 2 first, so entry 2 is channel 2.
  const auto e = cl::Entry(2);  // satellite 0, transponder 0, channel 2
  EXPECT_EQ(b::GetU16LE(ch, e + cl::kChannel), 2);
  EXPECT_EQ(b::GetU16LE(ch, e + cl::kFrequency), 10700);
  EXPECT_EQ(b::GetU16LE(ch, e + cl::kOne), 1);
  EXPECT_EQ(b::GetText(ch, e + cl::kName, 28, 28), std::string(27, 'c'));

  // Reading back: channel names come back at most 25 characters long; Other slots stay hidden.
  auto back = std::make_unique<DATABASESATELLITETABLE>();
  ImageToModel(*out.buf.image, *out.buf.names, *out.buf.channels, *back);
  EXPECT_EQ(back->satellites[0].transponders[0].channels[2].name, std::string(25, 'c'));
  // Slot 4 has no name and position 0, so it reads back as unused; slot 5 has position 50 and
  // stays listed, so slots 0-3 and 5 give 5.
  EXPECT_EQ(ListedSatelliteCount(*back), 5);  // slot 4 was listed but empty
  EXPECT_FALSE(SatelliteSlotUsed(back->satellites[6]));
}

TEST(ConversionToImage, ChannelsBeyond400AreCountedNotLost) {
  auto db = std::make_unique<DATABASESATELLITETABLE>();
  int n = 0;
  // 15 × 32 = 480 used channels. In satellite-then-slot order, entry 399 is satellite 12, since 12
  // × 32 = 384 ≤ 399 < 416.
  for (int s = 0; s < 15; ++s)
    for (int c = 0; c < 32; ++c, ++n) {
      db->satellites[s].name = "S";
      db->satellites[s].transponders[0].frequency = 11000;
      db->satellites[s].transponders[0].channels[c] = {100 + c, 0, 0, "x"};
    }
  Converted out(*db);
  EXPECT_EQ(out.report.channelsStored, 400);
  EXPECT_EQ(out.report.channelsLeftOut, n - 400);
  EXPECT_EQ(b::GetU16LE(out.buf.channels->bytes, cl::Entry(399) + cl::kSatellite), 12);  // walk order kept
}

TEST(ConversionToModel, BadChannelEntriesAreSkipped) {
  Buffers buf;
  auto& ch = buf.channels->bytes;
  struct Entry {
    int s, t, c;
  } entries[] = {{0, 0, 0}, {156, 0, 0}, {0, 120, 0}, {0, 0, 32}, {155, 119, 31}};
  for (int i = 0; i < 5; ++i) {
    b::PutU16LE(ch, cl::Entry(i) + cl::kSatellite, entries[i].s);
    b::PutU16LE(ch, cl::Entry(i) + cl::kTransponder, entries[i].t);
    b::PutU32LE(ch, cl::Entry(i) + cl::kChannel, 0x70000u | entries[i].c);  // readers take the low 16 bits
    b::PutU16LE(ch, cl::Entry(i) + cl::kFirst, 0xFFFF);
    b::PutText(ch, cl::Entry(i) + cl::kName, 28, "name");
  }
  // Only 400 entries exist, so the rest of this count is reported as beyond 400.
  b::PutU32LE(ch, cl::kCount, 0xFFFFFFFF);
  auto db = std::make_unique<DATABASESATELLITETABLE>();
  const auto report = ImageToModel(*buf.image, *buf.names, *buf.channels, *db);
  EXPECT_EQ(report.channelEntriesOutOfRange, 3);
  EXPECT_EQ(report.channelEntriesBeyond400, 0xFFFFFFFFu - 400);
  // Entries 5-399 are all zero, so they name slot (0, 0, 0), which entry 0 already filled; the
  // first entry wins, which is why kFirst's 0xFFFF survives as videoPid.
  EXPECT_EQ(report.channelEntriesRepeated, 395) << "the zero entries behind the real ones";
  EXPECT_EQ(db->satellites[0].transponders[0].channels[0].videoPid, 0xFFFF);
  EXPECT_EQ(db->satellites[155].transponders[119].channels[31].name, "name");
}
