/*
 * Feeds satellites.xml documents to ReadSatellitesXml, or a shared fixture to ReadSourceFile, and
 * checks what comes out. Satellites take their names and positions from the name's leading
 * position text. Transponders are converted from kHz and symbols/s to rounded MHz and ksym/s, with
 * polarization and fec_inner mapped. Whatever the database cannot hold is counted in the report's
 * left-out tallies instead of kept. Documents are built inline with Xml, so a sat's line is its
 * line in that string, after the two header lines.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "channelimport/reader_support_internal.h"
#include "channelimport/source_readers_internal.h"
#include "channelimport/tests/source_test_support.h"

namespace orvane::channelimport {
namespace {

using testing::LeftOut;
using testing::Tuning;
using testing::TuningOf;

std::string Xml(const std::string& sats) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<satellites>\n" + sats + "</satellites>\n";
}

// Counts occurrences, stepping one byte past each hit, and returns the count as text so it
// compares directly with a to_string tally.
std::string Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return std::to_string(n);
}

// Skips rather than fails when the fixture is absent; the raw text is kept so the system
// attributes can be counted against the reader's result.
TEST(SatellitesXml, RealExcerpt) {
  const std::string path = std::string(ORVANE_SHARED_DIR) + "/fixtures/modern/satellites_excerpt.xml";
  std::ifstream in(path, std::ios::binary);
  if (!in) GTEST_SKIP() << "the shared fixture " << path << " is not there";
  std::stringstream content;
  content << in.rdbuf();
  const SourceFile f = ReadSourceFile(path);
  EXPECT_EQ(f.format, SourceFormat::SatellitesXml);
  EXPECT_FALSE(f.ordered);

  // "133.0W Ku-band Galaxy 33" has one transponder, DVB-S2: the satellite is left out with it.
  ASSERT_EQ(f.satellites.size(), 5u);
  // Positions are tenths of a degree East, so 133.0W is 3600 - 1330 = 2270; line is where the sat
  // element starts in the fixture.
  struct Expected {
    const char* name;
    std::uint32_t position;
    int line;
  } expected[] = {{"Galaxy 33", 2270, 6},
                  {"Hispasat 30W-5/30W-6", 3300, 20},
                  {"Astra 4A & SES 5", 48, 46},
                  {"Eutelsat 7B/7C", 70, 80},
                  {"T\xFCrksat 3A/4A/5B/6A", 420, 107}};
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(f.satellites[i].name, expected[i].name);
    EXPECT_EQ(f.satellites[i].eastPosition, expected[i].position) << expected[i].name;
    EXPECT_EQ(f.satellites[i].origin.line, expected[i].line) << expected[i].name;
    EXPECT_EQ(f.satellites[i].origin.file, path);
  }
  EXPECT_EQ(LeftOut(f, left_out::kSatellitesWithoutDvbS), 1);
  // Every DVB-S2 transponder counted, every DVB-S one kept.
  EXPECT_EQ(std::to_string(LeftOut(f, left_out::kDvbS2Transponders)), Count(content.str(), "system=\"1\""));
  EXPECT_EQ(std::to_string(testing::TransponderCount(f)), Count(content.str(), "system=\"0\""));

  // polarization 0/1 as H/V, fec_inner 1..5 kept, kHz and symbols/s rounded to MHz and ksym/s.
  const auto& galaxy = f.satellites[0].transponders;
  ASSERT_EQ(galaxy.size(), 1u);
  // 4150000 kHz gives 4150 MHz, 11936000 symbols/s gives 11936 ksym/s, and polarization 0 stays 0.
  EXPECT_EQ(TuningOf(galaxy[0]), (Tuning{4150, 11936, 0, 3}));
  EXPECT_EQ(galaxy[0].origin.line, 13);
  const auto& hispasat = f.satellites[1].transponders;
  ASSERT_EQ(hispasat.size(), 5u);
  EXPECT_EQ(TuningOf(hispasat[0]), (Tuning{11515, 4000, 1, 2}));
  EXPECT_EQ(TuningOf(hispasat[1]), (Tuning{11695, 185, 1, 3}));
  EXPECT_EQ(TuningOf(hispasat[4]), (Tuning{12519, 1481, 1, 3}));
  const auto& turksat = f.satellites[4].transponders;
  EXPECT_EQ(TuningOf(turksat[0]), (Tuning{11053, 8000, 0, 4}));
  EXPECT_EQ(TuningOf(turksat[4]), (Tuning{11524, 400, 1, 4}));  // 11523900 kHz
  EXPECT_EQ(f.report.namesReplaced, 0);
  EXPECT_EQ(f.report.namesCut, 0);
}

// The C-band and Ku-band entries of 133.0W stay two satellites at the one position their names give.
TEST(SatellitesXml, NominalPositionFromTheNameElseTheAttribute) {
  // The attribute -1331 disagrees with the name's 133.0W and loses. The value -5 has no name
  // position to override it and becomes 3600 - 5 = 3595. The leading position and band word are
  // stripped from names, so a name that is only 19.2E leaves an empty name.
  const auto f = ReadSatellitesXml(
      Xml("<sat name=\"133.0W C-band Galaxy 33\" position=\"-1331\">"
          "<transponder frequency=\"4150000\" symbol_rate=\"11936000\" polarization=\"0\"/></sat>\n"
          "<sat name=\"133.0W Ku-band Galaxy 33\" position=\"-1330\">"
          "<transponder frequency=\"11980000\" symbol_rate=\"12260000\" polarization=\"0\"/></sat>\n"
          "<sat name=\"Ka-band Sat\" position=\"-5\"><transponder frequency=\"19700000\" "
          "symbol_rate=\"1000000\" "
          "polarization=\"1\"/></sat>\n"
          "<sat name=\"19.2E\" flags=\"1\" position=\"191\"/>\n"
          "<sat name=\"Thor 5\" position=\"3592\"/>\n"),
      "s.xml");
  ASSERT_EQ(f.satellites.size(), 5u);
  EXPECT_EQ(f.satellites[0].name, "Galaxy 33");
  EXPECT_EQ(f.satellites[1].name, "Galaxy 33");
  EXPECT_EQ(f.satellites[0].eastPosition, 2270u);
  EXPECT_EQ(f.satellites[1].eastPosition, 2270u);
  EXPECT_EQ(f.satellites[2].name, "Sat");
  EXPECT_EQ(f.satellites[2].eastPosition, 3595u);
  EXPECT_EQ(f.satellites[3].name, "");
  EXPECT_EQ(f.satellites[3].eastPosition, 192u);
  EXPECT_EQ(f.satellites[3].origin.line, 6);
  EXPECT_EQ(f.satellites[4].eastPosition, 3592u);  // no name position: the attribute, here already East
}

TEST(SatellitesXml, PolarisationFecAndSystemMapping) {
  // Polarization 2 and 3 fold to 0 and 1; fec_inner 0 to 5 is kept, while 6 and up become 0;
  // systems 1 and 2 are left out, each under its own tally.
  struct Case {
    int polarization, fec, system;
    int polarity, index;  // -1: left out
  } cases[] = {
      {0, 0, 0, 0, 0},  {1, 1, 0, 1, 1},  {2, 2, 0, 0, 2},   {3, 3, 0, 1, 3},   {0, 4, 0, 0, 4},
      {1, 5, 0, 1, 5},  {0, 6, 0, 0, 0},  {0, 7, 0, 0, 0},   {0, 8, 0, 0, 0},   {0, 9, 0, 0, 0},
      {0, 10, 0, 0, 0}, {0, 15, 0, 0, 0}, {0, 3, 1, -1, -1}, {0, 3, 2, -1, -1},
  };
  std::string transponders;
  for (const auto& c : cases)
    transponders += "<transponder frequency=\"11000000\" symbol_rate=\"27500000\" polarization=\"" +
                    std::to_string(c.polarization) + "\" fec_inner=\"" + std::to_string(c.fec) +
                    "\" system=\"" + std::to_string(c.system) +
                    "\" modulation=\"2\" is_id=\"1\" pls_mode=\"1\" pls_code=\"7\"/>\n";
  const auto f = ReadSatellitesXml(
      Xml("<sat name=\"1.0W Test\" position=\"-10\">\n" + transponders + "</sat>\n"), "s.xml");
  ASSERT_EQ(f.satellites.size(), 1u);
  const auto& tps = f.satellites[0].transponders;
  std::size_t kept = 0;
  // Rows marked -1 are skipped, so kept walks the reader's transponders in file order.
  for (const auto& c : cases) {
    if (c.index < 0) continue;
    ASSERT_LT(kept, tps.size());
    EXPECT_EQ(tps[kept].polarity, c.polarity) << "polarization " << c.polarization;
    EXPECT_EQ(tps[kept].fec, c.index) << "fec_inner " << c.fec;
    ++kept;
  }
  EXPECT_EQ(tps.size(), kept);
  EXPECT_EQ(LeftOut(f, left_out::kDvbS2Transponders), 1);
  EXPECT_EQ(LeftOut(f, left_out::kOtherSystemTransponders), 1);
}

// 16 bits hold what the database stores; below 1 GHz a frequency was written in the wrong unit; a symbol rate
// that rounds to 0 would read as an analog transponder.
TEST(SatellitesXml, TranspondersTheDatabaseCannotHoldAreCounted) {
  // 65535499 kHz rounds down to 65535 MHz and fits, while 65535500 rounds to 65536 and does not.
  // 12207 kHz is 12 MHz, below 1 GHz. Symbol rate 499 rounds to 0, while 500 rounds to 1. With the
  // negative frequency, five of the seven are counted.
  const auto f = ReadSatellitesXml(
      Xml("<sat name=\"1.0W T\" position=\"-10\">\n"
          "<transponder frequency=\"65535499\" symbol_rate=\"65535499\" polarization=\"0\"/>\n"
          "<transponder frequency=\"65535500\" symbol_rate=\"27500000\" polarization=\"0\"/>\n"
          "<transponder frequency=\"11000000\" symbol_rate=\"65535500\" polarization=\"0\"/>\n"
          "<transponder frequency=\"12207\" symbol_rate=\"27500000\" polarization=\"0\"/>\n"
          "<transponder frequency=\"11000000\" symbol_rate=\"499\" polarization=\"0\"/>\n"
          "<transponder frequency=\"11000000\" symbol_rate=\"500\" polarization=\"0\"/>\n"
          "<transponder frequency=\"-11000000\" symbol_rate=\"500\" polarization=\"0\"/>\n"
          "</sat>\n"),
      "s.xml");
  ASSERT_EQ(f.satellites.size(), 1u);
  const auto& tps = f.satellites[0].transponders;
  ASSERT_EQ(tps.size(), 2u);
  EXPECT_EQ(TuningOf(tps[0]), (Tuning{65535, 65535, 0, 0}));
  EXPECT_EQ(TuningOf(tps[1]), (Tuning{11000, 1, 0, 0}));
  EXPECT_EQ(LeftOut(f, left_out::kTranspondersOutOfRange), 5);
}

TEST(SatellitesXml, EntitiesCharacterReferencesAndNamesCut) {
  // The byte order mark, doctype, comments and processing instructions are passed over, as are the
  // nested extra element and transponders outside a sat. Character references decode to Latin-1:
  // &#233; becomes byte E9, while &#x20AC; has no Latin-1 byte, becomes ? and is counted once in
  // namesReplaced.
  const auto f = ReadSatellitesXml(
      "\xEF\xBB\xBF<?xml version='1.0'?>\n<!DOCTYPE satellites [ <!ELEMENT satellites ANY> ]>\n"
      "<!-- a <comment> -->\n<satellites>\n<?pi whatever?>\n"
      "<sat name='13.0E Hot&#32;Bird &lt;&quot;13&quot;&gt; &apos;&#x20AC;&#233;' position='130'>\n"
      "<transponder frequency=\"10719000\" symbol_rate=\"27500000\" polarization=\"1\"><extra a=\"b\"/>"
      "</transponder></sat>\n"
      "<sat name=\"45.0E A very long satellite name of more than thirty\" position=\"450\"/>\n"
      "<other><transponder frequency=\"1\" symbol_rate=\"1\" polarization=\"9\"/></other>\n"
      "</satellites>\n<!-- end -->\n",
      "s.xml");
  ASSERT_EQ(f.satellites.size(), 2u);
  EXPECT_EQ(f.satellites[0].name, "Hot Bird <\"13\"> '?\xE9");
  EXPECT_EQ(f.satellites[0].transponders.size(), 1u);
  // After the 45.0E prefix goes, the name is cut to its first 30 bytes, ending in a space.
  EXPECT_EQ(f.satellites[1].name, "A very long satellite name of ");
  EXPECT_EQ(f.report.namesReplaced, 1);
  EXPECT_EQ(f.report.namesCut, 1);
}

// With an ISO-8859-1 declaration, the byte FC is taken as u-umlaut already and stored unchanged
// instead of being replaced as broken UTF-8.
TEST(SatellitesXml, Latin1Document) {
  const auto f = ReadSatellitesXml(
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<satellites><sat name=\"42.0E T\xFCrksat\" "
      "position=\"420\"/></satellites>",
      "s.xml");
  ASSERT_EQ(f.satellites.size(), 1u);
  EXPECT_EQ(f.satellites[0].name, "T\xFCrksat");
}

}  // namespace
}  // namespace orvane::channelimport
