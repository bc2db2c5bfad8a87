/*
 * Checks that positions held as tenths of a degree East turn into text such as "19.2E" or "30.0W"
 * and parse back, which other spellings parsing accepts or refuses, and how a SourceError message
 * names its file and line.
 */
#include <gtest/gtest.h>

#include "channelimport/channel_sources.h"

namespace orvane::channelimport {
namespace {

TEST(Positions, TextAndBack) {
  struct Case {
    std::uint32_t tenths;
    const char* text;
  };
  // West counts back from 3600: 3300 is 30.0W and 2069 is 153.1W.
  for (const Case c : {Case{192, "19.2E"}, Case{3300, "30.0W"}, Case{0, "0.0E"}, Case{3592, "0.8W"},
                       Case{1800, "180.0E"}, Case{2069, "153.1W"}}) {
    EXPECT_EQ(PositionText(c.tenths), c.text);
    EXPECT_EQ(ParsePosition(c.text), c.tenths) << c.text;
  }
}

TEST(Positions, OtherSpellingsAndRefusals) {
  EXPECT_EQ(ParsePosition("30W"), 3300u);
  EXPECT_EQ(ParsePosition("19.2e"), 192u);
  EXPECT_EQ(ParsePosition("0.0W"), 0u);
  for (const char* bad :
       {"", "E", "19.2", "19.22E", "-19.2E", "190.0E", "180.1W", "1 9E", "19.E", ".5E", "x"})
    EXPECT_FALSE(ParsePosition(bad).has_value()) << bad;
}

TEST(SourceErrors, NameFileAndLine) {
  EXPECT_STREQ(SourceError("a.xml", 12, "not a number").what(), "a.xml:12: not a number");
  EXPECT_STREQ(SourceError("a.xml", 0, "empty file").what(), "a.xml: empty file");
}

}  // namespace
}  // namespace orvane::channelimport
