// orvane-cli db create and db merge, over small channel lists written by the tests and the real data of the
// shared fixtures and /usr/share/dvb/dvb-s.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "cli/tests/cli_run.h"

namespace {

using cli_test::Result;

// Two satellites; the second transponder of 19.2E is DVB-S2, which the receiver does not tune.
const char* const kSatellitesXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<satellites>\n"
    "\t<sat name=\"19.2E Astra 1N/1P\" flags=\"1\" position=\"192\">\n"
    "\t\t<transponder frequency=\"10714000\" symbol_rate=\"22000000\" polarization=\"0\" fec_inner=\"5\" "
    "system=\"0\" modulation=\"1\" />\n"
    "\t\t<transponder frequency=\"10729000\" symbol_rate=\"22000000\" polarization=\"1\" fec_inner=\"2\" "
    "system=\"1\" modulation=\"2\" />\n"
    "\t</sat>\n"
    "\t<sat name=\"13.0E Hot Bird 13F/13G\" flags=\"1\" position=\"130\">\n"
    "\t\t<transponder frequency=\"10719000\" symbol_rate=\"27500000\" polarization=\"1\" fec_inner=\"3\" "
    "system=\"0\" modulation=\"1\" />\n"
    "\t</sat>\n"
    "</satellites>\n";

// A database with digital and analog entries, in the columns db export writes; two satellites at one
// position, one of them nameless.
const char* const kDatabaseCsv =
    "Satellite,Satellite name,Position,Band,Transponder,Frequency,Symbol rate,Polarity,FEC,Channel,Kind,"
    "Channel name,Video PID,Audio PID,PCR PID,Left audio,Right audio,Channel band\r\n"
    "1,Astra 1L,19.2,KU,1,11778,27500,V,3/4,1,digital,Das Erste,101,102,101,,,\r\n"
    "1,Astra 1L,19.2,KU,1,11778,27500,V,3/4,2,digital,Radio One,0,202,202,,,\r\n"
    "1,Astra 1L,19.2,KU,2,12000,22000,H,AUTO,,,,,,,,,\r\n"
    "2,Old Sat,30.0,C,1,3600,0,H,TV,1,analog,TV One,,,,720,700,C\r\n"
    "3,,30.0,,,,,,,,,,,,,,,\r\n"
    "4,Thor,359.0,KU,1,10778,24500,H,7/8,1,digital,\"Caf\xc3\xa9, \"\"Nord\"\"\",160,80,160,,,\r\n";

class DbMergeCli : public cli_test::ScratchFolderTest {
 protected:
  // Path, Write and Exists all resolve names against the scratch folder. The commands run from
  // that folder, so tests pass bare file names to Cli.
  std::string Path(const std::string& name) const { return (dir / name).string(); }
  void Write(const std::string& name, const std::string& content) const {
    std::ofstream(dir / name, std::ios::binary) << content;
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(dir / name); }
};

TEST_F(DbMergeCli, CreateWritesAnEmptyDatabase) {
  const Result made = Cli("db create e.tpd");
  ASSERT_EQ(made.status, 0) << made.out;
  // A created database is the full 65,536 bytes even when empty. show prints only the zero counts,
  // and check accepts it.
  EXPECT_EQ(made.out, "wrote an empty database to e.tpd\n");
  EXPECT_EQ(std::filesystem::file_size(Path("e.tpd")), 65536u);
  const Result shown = Cli("db show e.tpd");
  EXPECT_EQ(shown.out,
            "All Satellites (0), All TPs(0), All define channels(0), Current satellite define chanenls(0)\n");
  const Result checked = Cli("db check e.tpd");
  EXPECT_EQ(checked.status, 0) << checked.out;

  std::filesystem::create_directory(Path("folder"));
  // A folder as OUT is refused with status 1.
  const Result refused = Cli("db create folder");
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.out.find("Could not save folder: not a regular file"), std::string::npos) << refused.out;
}

TEST_F(DbMergeCli, MergePrintsTheComparisonAndWhatWasLeftOut) {
  ASSERT_EQ(Cli("db create base.tpd").status, 0);
  Write("s.xml", kSatellitesXml);
  // Satellites are numbered by position, not by XML order: 13.0E becomes 001 and 19.2E becomes
  // 002. Each carries one transponder, because the DVB-S2 entry is left out.
  const std::string report =
      "comparing base.tpd (-) with out.tpd (+)\n"
      "+ satellite 001 Hot Bird 13F/13G(13.0 E) (1 transponder, 0 channels)\n"
      "+ satellite 002 Astra 1N/1P(19.2 E) (1 transponder, 0 channels)\n"
      "satellites: 2 added, 0 removed, 0 changed\n"
      "transponders: 0 added, 0 removed, 0 changed\n"
      "channels: 0 added, 0 removed, 0 changed\n"
      "the databases differ\n"
      "left out:\n";
  // --dry-run prints the same comparison and report with status 0 but leaves out.tpd absent.
  const Result dry = Cli("db merge base.tpd s.xml -o out.tpd --dry-run");
  ASSERT_EQ(dry.status, 0) << dry.out;
  EXPECT_EQ(dry.out.rfind(report, 0), 0u) << dry.out;
  EXPECT_NE(dry.out.find("s.xml: not for this receiver: 1 DVB-S2 transponder"), std::string::npos) << dry.out;
  // The expected transponder count must match exactly, and the "nothing written (--dry-run)" line
  // must come right after it.
  EXPECT_NE(dry.out.find("out.tpd holds 156 of 3,999 transponders and 0 of 400 channels\n"
                         "nothing written (--dry-run)\n"),
            std::string::npos)
      << dry.out;
  EXPECT_FALSE(Exists("out.tpd"));

  const Result merged = Cli("db merge base.tpd s.xml -o out.tpd");
  ASSERT_EQ(merged.status, 0) << merged.out;
  EXPECT_EQ(merged.out.rfind(report, 0), 0u) << merged.out;
  // Without --dry-run the report is the same, and a "wrote out.tpd" line closes the output.
  EXPECT_NE(merged.out.find("\nwrote out.tpd\n"), std::string::npos) << merged.out;
  const Result shown = Cli("db show out.tpd");
  // The XML's polarization 0 and fec_inner 5 must appear in the database as H and 7/8, with
  // frequency and symbol rate in MHz and kilosymbols.
  EXPECT_NE(shown.out.find("002 Astra 1N/1P(19.2 E)\n    001 10714-22000-H-7/8 (D)\n"), std::string::npos)
      << shown.out;

  // Only 19.2E, in Replace mode, over what was merged: nothing changes.
  const Result only = Cli("db merge out.tpd s.xml --only 19.2E --mode replace --dry-run");
  ASSERT_EQ(only.status, 0) << only.out;
  // Merging what is already there changes nothing, so diff reports the databases as equal.
  EXPECT_NE(only.out.find("the databases are equal\n"), std::string::npos) << only.out;
  // Without -o the report speaks of the base "after the merge" rather than naming an OUT file.
  EXPECT_NE(only.out.find("out.tpd after the merge holds"), std::string::npos) << only.out;
}

// OUT keeps what BASE carries beyond the channel data, as the editor's Open and Save do.
TEST_F(DbMergeCli, MergeKeepsTheKeyTable) {
  ASSERT_EQ(Cli("db create base.tpd").status, 0);
  // Stores one key entry in the base; the output of keys show must later list it unchanged in
  // out.tpd.
  ASSERT_EQ(Cli("keys set base.tpd 2 1 4660 22136").status, 0);
  Write("s.xml", kSatellitesXml);
  ASSERT_EQ(Cli("db merge base.tpd s.xml -o out.tpd").status, 0);
  const Result keys = Cli("keys show out.tpd");
  EXPECT_NE(keys.out.find("service 2 algorithm 1 key1 4660 key2 22136\n"), std::string::npos) << keys.out;
}

TEST_F(DbMergeCli, MergeRefusesWhatItCannotUseAndWritesNothing) {
  ASSERT_EQ(Cli("db create base.tpd").status, 0);
  Write("s.xml", kSatellitesXml);
  Write("junk.tpd", "not a database");
  Write("bad.xml", "<?xml version=\"1.0\"?>\n<satellites>\n\t<sat name=\"x\" position=\"1x2\">\n");
  std::filesystem::create_directory(Path("folder"));
  Write("folder/a.xml", kSatellitesXml);
  // When a folder is given, each file in it is read, and an error names the file inside it, such
  // as folder/b.xml.
  Write("folder/b.xml", "<?xml version=\"1.0\"?>\n<satellites>\n\t<sat name=\"x\" position=\"1x2\">\n");
  struct Case {
    std::string args;
    std::string says;  // on stderr; the usage when empty
  } cases[] = {
      {"base.tpd bad.xml -o out.tpd", "orvane-cli db merge: bad.xml:3: "},
      {"base.tpd s.xml folder -o out.tpd", "orvane-cli db merge: folder/b.xml:3: "},
      {"missing.tpd s.xml -o out.tpd", "cannot read missing.tpd: No such file or directory"},
      {"junk.tpd s.xml -o out.tpd", "orvane-cli db merge: junk.tpd: "},  // refused as db export refuses it
      {"base.tpd missing.xml -o out.tpd", "missing.xml"},
      {"base.tpd s.xml -o out.tpd --mode merge", "'merge' is no mode (update, add or replace)"},
      {"base.tpd s.xml -o out.tpd --only 19.2E,19.2X",
       "'19.2X' is no position (write it like 19.2E or 30.0W)"},
      {"base.tpd s.xml", ""},
      {"base.tpd -o out.tpd", ""},
      {"base.tpd s.xml -o", ""},
      {"base.tpd s.xml -o out.tpd --force", ""},
      {"base.tpd s.xml -o folder", "Could not save folder: not a regular file"},
  };
  for (const auto& c : cases) {
    const Result r = Cli("db merge " + c.args);
    // Every refusal, from bad input, bad options, a missing -o or an unwritable OUT, gives status
    // 2 and leaves out.tpd absent.
    EXPECT_EQ(r.status, 2) << c.args << "\n" << r.out;
    // An empty expected message means the usage must be shown.
    const std::string says = c.says.empty() ? "usage: orvane-cli db" : c.says;
    EXPECT_NE(r.out.find(says), std::string::npos) << c.args << "\n" << r.out;
    EXPECT_FALSE(Exists("out.tpd")) << c.args;
  }
}

// A database with analog and digital entries, exported and merged into an empty one: the same database.
TEST_F(DbMergeCli, ExportThenMergeIntoAnEmptyDatabaseGivesItBack) {
  // The CSV carries a nameless satellite, an analog channel and a quoted name that contains a
  // comma and doubled quotes.
  Write("hand.csv", kDatabaseCsv);
  ASSERT_EQ(Cli("db create empty.tpd").status, 0);
  const Result first = Cli("db merge empty.tpd hand.csv -o a.tpd");
  ASSERT_EQ(first.status, 0) << first.out;
  const Result shown = Cli("db show a.tpd");
  // The nameless satellite 3 is kept by its number and position alone, ahead of Thor.
  EXPECT_NE(shown.out.find("003 (30.0 E)\n004 Thor(359.0 E)\n"), std::string::npos) << shown.out;
  // The analog transponder shows its left and right audio and band C on the channel line under it.
  EXPECT_NE(shown.out.find("    001  3600-    0-H-TV (A)\n        L(720) R(700) C TV One\n"),
            std::string::npos)
      << shown.out;

  ASSERT_EQ(Cli("db export a.tpd a.csv").status, 0);
  // Merging the export of a.tpd into an empty database must give back an equal database, as diff's
  // status 0 confirms.
  const Result back = Cli("db merge empty.tpd a.csv -o b.tpd");
  ASSERT_EQ(back.status, 0) << back.out;
  const Result diff = Cli("db diff a.tpd b.tpd");
  EXPECT_EQ(diff.status, 0) << diff.out;
  EXPECT_NE(diff.out.find("the databases are equal\n"), std::string::npos) << diff.out;
}

// The excerpt of a real satellites.xml and the system's scan tables onto the built-in defaults.
TEST_F(DbMergeCli, RealListsOntoTheDefaults) {
  const std::filesystem::path excerpt =
      std::filesystem::path(ORVANE_SHARED_DIR) / "fixtures" / "modern" / "satellites_excerpt.xml";
  const std::filesystem::path tables = "/usr/share/dvb/dvb-s";
  // The test is skipped, not failed, when the fixture or the system scan tables are missing.
  if (!std::filesystem::exists(excerpt) || !std::filesystem::is_directory(tables))
    GTEST_SKIP() << "needs " << excerpt << " and " << tables;
  ASSERT_EQ(Cli("db defaults d.tpd").status, 0);
  const Result r = Cli("db merge d.tpd " + excerpt.string() + " " + tables.string() + " -o out.tpd");
  ASSERT_EQ(r.status, 0) << r.out.substr(0, 2000);
  EXPECT_NE(r.out.find("the databases differ\n"), std::string::npos);
  const Result checked = Cli("db check out.tpd");
  EXPECT_EQ(checked.status, 0) << checked.out;
  // Whatever the lists bring, the file keeps all of it: nothing beyond its 3,999 transponders was added.
  const std::size_t holds = r.out.find("out.tpd holds ");
  ASSERT_NE(holds, std::string::npos);
  // "out.tpd holds " is 14 characters long, so the stream starts at the transponder count.
  std::istringstream figures(r.out.substr(holds + 14));
  int transponders = 0;
  figures >> transponders;
  EXPECT_LE(transponders, 3999);
  // The count must exceed the defaults' 1379 plus 23, so the lists added transponders without
  // passing the 3,999 limit.
  EXPECT_GT(transponders, 1379 + 23);
}

}  // namespace
