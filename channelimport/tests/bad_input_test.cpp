#include <gtest/gtest.h>
#include <unistd.h>

#include "channelimport/source_readers.h"
#include "channelimport/tests/source_test_support.h"

namespace orvane::channelimport {
namespace {

using testing::TempDir;

const std::string kXmlHead = "<?xml version=\"1.0\"?>\n<satellites>\n";
const std::string kTp = "<transponder frequency=\"11000000\" symbol_rate=\"27500000\" polarization=\"0\"/>\n";
const char kNoise[] =
    "\x7f"
    "ELF\x02\x01\x01\0\0\0\xff\xfe\n\0\x80";

// Each refused with the file, the line (0: the file as a whole) and why; nothing read half.
TEST(BadInput, ClearErrorNamingFileAndLine) {
  struct Case {
    const char* what;
    std::string file;
    std::string content;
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
  };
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
  const std::string path = dir.Write("huge.xml", "");
  // A sparse file: the size alone must refuse it.
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(kMaxSourceBytes + 1)), 0);
  try {
    ReadSourceFile(path);
    ADD_FAILURE() << "no error";
  } catch (const SourceError& e) {
    EXPECT_EQ(e.file(), path);
    EXPECT_NE(e.reason().find("too large"), std::string::npos) << e.what();
  }
}

TEST(Detection, FromTheContentAlone) {
  struct Case {
    std::string content;
    std::optional<SourceFormat> format;
  } cases[] = {
      {"<?xml version=\"1.0\"?>\n<!-- x -->\n<satellites>", SourceFormat::SatellitesXml},
      {"\xEF\xBB\xBF<satellites\n>", SourceFormat::SatellitesXml},
      {"<?xml version=\"1.0\"?><satellitesx/>", std::nullopt},
      {"<?xml version=\"1.0\"?><transponders/>", std::nullopt},
      {"hello\n", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(DetectFormat(c.content), c.format) << c.content;
}

}  // namespace
}  // namespace orvane::channelimport
