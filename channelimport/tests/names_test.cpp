#include <gtest/gtest.h>

#include "channelimport/reader_support_internal.h"
#include "common/latin1_utf8.h"

namespace orvane::channelimport {
namespace {

TEST(Utf8ToLatin1, LatinLettersStayOthersAndBrokenSequencesBecomeOneQuestionMarkEach) {
  struct Case {
    const char* utf8;
    const char* latin1;
    bool replaced;
  } cases[] = {
      {"Astra 1N/1P", "Astra 1N/1P", false},
      {"T\xC3\xBCrksat", "T\xFCrksat", false},
      {"\xC2\xA0\xC3\xBF", "\xA0\xFF", false},  // U+00A0, U+00FF: the ends of Latin-1
      {"\xC4\x80", "?", true},                  // U+0100
      {"5\xE2\x82\xAC", "5?", true},            // euro sign
      {"\xF0\x9F\x93\xBA TV", "? TV", true},    // four bytes
      {"a\x80z", "a?z", true},                  // a stray continuation byte
      {"\xC3", "?", true},                      // cut at the end
      {"\xE2\x82z", "?z", true},                // cut before a letter, which stays
      {"\xC0\xAF", "??", true},                 // overlong '/'
      {"\xE0\x80\xAF", "???", true},            // overlong, three bytes
      {"\xED\xA0\x80", "???", true},            // a surrogate
      {"\xF4\x90\x80\x80", "????", true},       // past U+10FFFF
      {"\xFF\xFE", "??", true},
      {"", "", false},
  };
  for (const auto& c : cases) {
    bool replaced = !c.replaced;
    EXPECT_EQ(text::Utf8ToLatin1(c.utf8, &replaced), c.latin1) << c.utf8;
    EXPECT_EQ(replaced, c.replaced) << c.utf8;
  }
}

TEST(Utf8ToLatin1, TakesBackEveryByteLatin1ToUtf8Gives) {
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(text::Utf8ToLatin1(text::Latin1ToUtf8(all)), all);
}

// Cut after the conversion, so a cut never splits a character and a two-byte letter counts as one byte.
TEST(StoredName, CutToWhatASaveKeepsAndCounted) {
  ReadReport report;
  const std::string thirty(30, 'x');
  EXPECT_EQ(StoredName(thirty, kSatelliteNameBytes, report), thirty);
  EXPECT_EQ(report.namesCut, 0);
  EXPECT_EQ(StoredName(thirty + "y", kSatelliteNameBytes, report), thirty);
  EXPECT_EQ(report.namesCut, 1);
  const std::string umlauts =
      "\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC"
      "\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC"
      "\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC";  // 25 letters in 50 bytes
  EXPECT_EQ(StoredName(umlauts, kChannelNameBytes, report), std::string(25, '\xFC'));
  EXPECT_EQ(report.namesCut, 1);
  EXPECT_EQ(StoredName("\xE2\x82\xAC TV", kChannelNameBytes, report), "? TV");
  EXPECT_EQ(report.namesReplaced, 1);
}

}  // namespace
}  // namespace orvane::channelimport
