/*
 * Checks the reading side against bad input. ParseSource and ReadSourceFile must throw SourceError
 * carrying the file, the line and a reason. DetectFormat must tell the four formats apart from
 * content alone, or give nullopt. ReadSources must walk a folder in name order, pass over what is
 * no channel list and stop at the first bad one. Most cases build their text from the shared heads
 * below, so each expected line number follows from how many lines the heads add.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "channelimport/source_readers_internal.h"
#include "channelimport/tests/source_test_support.h"

namespace orvane::channelimport {
namespace {

using testing::TempDir;

const std::string kXmlHead = "<?xml version=\"1.0\"?>\n<satellites>\n";
const std::string kTp = "<transponder frequency=\"11000000\" symbol_rate=\"27500000\" polarization=\"0\"/>\n";
const std::string kLamedbHead =
    "eDVB services /4/\ntransponders\n00c00000:0437:0001\n\ts 11778000:27500000:1:2:192:2:0\n/\n";
const std::string kDvbBlock = "[CHANNEL]\nDELIVERY_SYSTEM = DVBS\nFREQUENCY = 11000000\nPOLARIZATION = H\n";
// Raw bytes with embedded nulls; the case turns them into a string by array size minus the closing
// null, so every byte, nulls included, reaches the parser.
const char kNoise[] =
    "\x7f"
    "ELF\x02\x01\x01\0\0\0\xff\xfe\n\0\x80";
const std::string kCsvHead =
    "Satellite,Satellite name,Position,Transponder,Frequency,Symbol rate,Polarity,FEC\n";

// Each refused with the file, the line (0: the file as a whole) and why; nothing read half.
TEST(BadInput, ClearErrorNamingFileAndLine) {
  // One input that must be refused; the expected reason need only appear somewhere in the error's
  // reason.
  struct Case {
    const char* what;
    std::string file;
    std::string content;
    // 0 stands for the file as a whole, as for an empty file, an unknown format or a dvbv5 name
    // without a position.
    int line;
    const char* reason;  // a part of it
  } cases[] = {
      {"empty file", "empty.xml", "", 0, "empty file"},
      {"binary noise", "noise.bin", std::string(kNoise, sizeof kNoise - 1), 0,
       "not a satellites.xml, dvbv5 scan table, lamedb or CSV file"},
      {"truncated XML", "cut.xml",
       kXmlHead + "<sat name=\"19.2E Astra\" position=\"192\">\n" + kTp + "<transpon", 5,
       "ends inside the tag <transpon>"},
      {"unclosed element", "open.xml", kXmlHead + "<sat name=\"19.2E Astra\" position=\"192\">\n" + kTp, 5,
       "ends inside <sat> (opened on line 3)"},
      {"mismatched end tag", "tags.xml", kXmlHead + "<sat name=\"A\" position=\"1\">\n</satellite>\n", 4,
       "</satellite> closes no open element"},
      {"unknown entity", "entity.xml", kXmlHead + "<sat name=\"A &nbsp; B\" position=\"1\"/>\n", 3,
       "unknown entity &nbsp;"},
      {"unquoted attribute", "attr.xml", kXmlHead + "\n<sat name=A position=\"1\"/>\n", 4, "not in quotes"},
      {"missing attribute", "missing.xml",
       kXmlHead + "<sat name=\"1.0W A\">\n<transponder frequency=\"1\"/>\n", 4,
       "without the attribute symbol_rate"},
      {"non-number in XML", "nan.xml", kXmlHead + "<sat name=\"A\" position=\"19.2\"/>\n", 3,
       "'19.2' is not a valid integer value"},
      {"second root element", "root.xml", "<satellites/>\n<more/>", 2, "a second root element"},
      {"deep nesting", "deep.xml",
       "<satellites>" + std::string(100000, '\n') +
           [] {
             std::string s;
             for (int i = 0; i < 10000; ++i) s += "<a>";
             return s;
           }(),
       100001, "nested deeper than 256"},
      {"non-number in dvbv5", "Astra-19.2E", kDvbBlock + "SYMBOL_RATE = 27.5M\n", 5,
       "'27.5M' is not a valid integer"},
      {"dvbv5 without position in its name", "astra.conf", kDvbBlock + "SYMBOL_RATE = 27500000\n", 0,
       "the file name gives no position"},
      {"dvbv5 block without frequency", "A-1.0W", "[CHANNEL]\nDELIVERY_SYSTEM = DVBS\n\n[CHANNEL]\n", 1,
       "a block without FREQUENCY"},
      {"lamedb cut in the services", "lamedb",
       kLamedbHead + "end\nservices\n0001:00c00000:0437:0001:1:0\nDas Erste\n"
                     "p:ARD,c:000065,c:01006e\n0002:00c00000:0437:0001:1:0\n",
       11, "the service's name line should follow"},
      {"lamedb without end", "lamedb", kLamedbHead + "end\nservices\n", 7, "\"end\" of the services"},
      {"lamedb cut in the transponders", "lamedb", "eDVB services /4/\ntransponders\n00c00000:0437:0001\n", 3,
       "the transponder's tuning line should follow"},
      {"non-number in lamedb", "lamedb",
       "eDVB services /4/\ntransponders\n00c00000:0437:0001\n\ts 11778000:x:1:2:192:2:0\n", 4,
       "'x' is not a valid integer value"},
      {"bad hex in lamedb", "lamedb",
       kLamedbHead + "end\nservices\n0001:00c00000:04g7:0001:1:0\nA\np:\nend\n", 8,
       "'04g7' is not a valid hexadecimal value"},
      {"lamedb version 3", "lamedb", "eDVB services /3/\ntransponders\n", 1, "lamedb version 3 is not read"},
      {"non-number in CSV", "n.csv",
       kCsvHead + "1,A,19.2,1,11000,27500,H,AUTO\n1,A,19.2,2,11x,27500,H,AUTO\n", 3,
       "'11x' is not a valid integer value"},
      {"CSV quote not closed", "q.csv", kCsvHead + "1,\"A,19.2\n", 2, "quoted field is not closed"},
      {"CSV unknown polarity", "p.csv", kCsvHead + "1,A,19.2,1,11000,27500,X,AUTO\n", 2,
       "'X' is no polarity"},
      {"CSV satellite of two positions", "s.csv", kCsvHead + "1,A,19.2,,,,,\n1,A,13.0,,,,,\n", 3,
       "another name or position on line 2"},
  };
  // Each case must throw; reaching ADD_FAILURE means it was accepted. File and line are compared
  // exactly, the reason only as a part.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      ParseSource(c.content, c.file);
      ADD_FAILURE() << "no error";
    } catch (const SourceError& e) {
      EXPECT_EQ(e.file(), c.file);
      EXPECT_EQ(e.line(), c.line) << e.what();
      EXPECT_NE(e.reason().find(c.reason), std::string::npos) << e.what();
    }
  }
}

TEST(BadInput, FileAboveTheCapIsRefusedUnread) {
  TempDir dir;
  // An empty file grown by truncate to one byte over kMaxSourceBytes holds no written data.
  const std::string path = dir.Write("huge.xml", "");
  // A sparse file: the size alone must refuse it.
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(kMaxSourceBytes + 1)), 0);
  // The error must name the path as given and say "too large".
  try {
    ReadSourceFile(path);
    ADD_FAILURE() << "no error";
  } catch (const SourceError& e) {
    EXPECT_EQ(e.file(), path);
    EXPECT_NE(e.reason().find("too large"), std::string::npos) << e.what();
  }
}

// More records than any channel list holds are refused before they fill the memory (here left-out ones,
// which cost the least to read).
TEST(BadInput, MoreRecordsThanAnyListHolds) {
  std::string blocks;
  constexpr std::string_view kBlock = "[C]\nDELIVERY_SYSTEM=DVBS2\n";
  for (int i = 0; i <= 1'000'000; ++i) blocks += kBlock;
  try {
    ParseSource(blocks, "Many-1.0W");
    ADD_FAILURE() << "no error";
  } catch (const SourceError& e) {
    EXPECT_EQ(e.line(), 2'000'001) << e.what();
  }
  // With the last block dropped, all 1,000,000 blocks read, each counted as a left-out DVB-S2
  // transponder. The limit therefore lies exactly between these two counts.
  blocks.resize(blocks.size() - kBlock.size());
  EXPECT_EQ(testing::LeftOut(ParseSource(blocks, "Many-1.0W"), "DVB-S2 transponders"), 1'000'000);
}

TEST(Detection, FromTheContentAlone) {
  // XML is known by a root of exactly satellites, even after a declaration, a comment, a byte
  // order mark or a line break inside the tag. dvbv5 is known by a bracketed header followed by
  // key = value lines, and lamedb by its first line for versions 4 and 5. CSV needs a header
  // naming position, frequency, symbol rate and polarity, in any case, separator or spacing.
  // Without the symbol rate column it is nullopt.
  struct Case {
    std::string content;
    std::optional<SourceFormat> format;
  } cases[] = {
      {"<?xml version=\"1.0\"?>\n<!-- x -->\n<satellites>", SourceFormat::SatellitesXml},
      {"\xEF\xBB\xBF<satellites\n>", SourceFormat::SatellitesXml},
      {"<?xml version=\"1.0\"?><satellitesx/>", std::nullopt},
      {"<?xml version=\"1.0\"?><transponders/>", std::nullopt},
      {"# comment\n\n[CHANNEL]\n\tDELIVERY_SYSTEM = DVBS\n", SourceFormat::Dvbv5},
      {"[CHANNEL]\nnot a key\n", std::nullopt},
      {"eDVB services /4/\n", SourceFormat::Lamedb},
      {"eDVB services /5/\n", SourceFormat::Lamedb},
      {"Position,Frequency,Symbol rate,Polarity\n", SourceFormat::Csv},
      {"\xEF\xBB\xBF position ; FREQUENCY ; symbol_rate ; Polarization\r\n", SourceFormat::Csv},
      {"Position,Frequency,Polarity\n", std::nullopt},
      {"hello\n", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(DetectFormat(c.content), c.format) << c.content;
}

// Regular files in name order, not the hidden ones nor subfolders; a file that is no channel list (a README
// beside the tables) is passed over and said, a channel list that is bad stops the reading.
TEST(ReadSources, FolderInNameOrderPassingOverWhatIsNoChannelList) {
  TempDir dir;
  const std::string block = kDvbBlock + "SYMBOL_RATE = 27500000\n";
  // Written B before A, so the order of the result can only come from sorting by name.
  dir.Write("B-13.0E", block);
  dir.Write("A-19.2E", block);
  // The hidden file and the one in the subfolder hold rubbish; had either been read, the call
  // would have thrown, so the count of three also shows they were skipped.
  dir.Write(".hidden", "rubbish");
  std::filesystem::create_directory(dir.path / "sub");
  dir.Write("sub/C-1.0W", "rubbish");
  dir.Write("README", "Scan tables\n");
  const auto files = ReadSources(dir.path.string());
  // A, B, then README, which sorts after them and comes back with no satellites and the reason it
  // was passed over.
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0].satellites.at(0).name, "A");
  EXPECT_EQ(files[1].satellites.at(0).name, "B");
  EXPECT_TRUE(files[2].satellites.empty());
  EXPECT_EQ(files[2].report.passedOver, "not a satellites.xml, dvbv5 scan table, lamedb or CSV file");
  // A file's own path gives that file alone.
  EXPECT_EQ(ReadSources(files[0].path).size(), 1u);
  // Named on its own, such a file is an error.
  EXPECT_THROW(ReadSources(files[2].path), SourceError);

  // A file that is a channel list by its content but bad inside aborts the whole folder; the error
  // names its full path and a real line.
  dir.Write("Z-1.0W", "[CHANNEL]\nDELIVERY_SYSTEM = DVBS\nFREQUENCY = 11x\n");
  try {
    ReadSources(dir.path.string());
    ADD_FAILURE() << "no error";
  } catch (const SourceError& e) {
    EXPECT_EQ(e.file(), (dir.path / "Z-1.0W").string());
    EXPECT_GT(e.line(), 0);
  }
  // A path that does not exist throws.
  EXPECT_THROW(ReadSources((dir.path / "none").string()), SourceError);

  // A folder whose only file is no channel list is an error, not an empty result.
  TempDir notes;
  notes.Write("README", "Scan tables\n");
  EXPECT_THROW(ReadSources(notes.path.string()), SourceError);
}

}  // namespace
}  // namespace orvane::channelimport
