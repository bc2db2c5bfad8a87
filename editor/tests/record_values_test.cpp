// What the record dialogs hold and how they read their inputs, without widgets; the adapters between the
// model and those values.
#include "editor/record_values.h"

#include <gtest/gtest.h>

#include "editor/editor_core.h"
#include "editor/record_adapters.h"

namespace ed = orvane::editor;

// Each dialog's numbers fall back to their own default, and Clear brings every value back to it.
TEST(RecordValues, EachDialogReadsItsInputsWithItsOwnFallbacksAndClears) {
  ed::SatelliteValues satellite;
  ed::TransponderValues transponder;
  ed::DigitalChannelValues digital;
  ed::AnalogChannelValues analog;
  struct Case {
    ed::RecordValues& values;
    std::size_t row;
    const char* typed;
    std::int32_t stored;
    const char* shownAgain;
  };
  const Case cases[] = {
      {satellite, 1, "-5", -5, "4294967291"}, {satellite, 2, "19.25", 192, "19.2"},
      {satellite, 2, "east", 0, "0.0"},       {transponder, 0, "11a78", 0, "0"},
      {digital, 2, "8191", 8191, "8191"},     {analog, 0, "x", 720, "720"},
      {analog, 1, "702", 702, "702"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.values.Form().name) + " " + c.typed);
    c.values.TakeText(c.row, c.typed);
    EXPECT_EQ(c.values.Number(c.row), c.stored);
    EXPECT_EQ(c.values.ShownText(c.row), c.shownAgain);
  }

  analog.SetChannelName("News");
  analog.SetVideoPolarity(1);
  analog.Clear();
  EXPECT_EQ(analog.GetLeftAudioFrequency(), 720);
  EXPECT_EQ(analog.GetRightAudioFrequency(), 720);
  EXPECT_EQ(analog.GetVideoPolarity(), 0);
  EXPECT_EQ(analog.GetChannelName(), "");
  satellite.Clear();
  EXPECT_EQ(satellite.GetEastDegree(), 0u);
  EXPECT_EQ(satellite.GetDiseqcCode(), 0);
}

// A record through its dialog's values and back: names cut to what a save keeps, a drop-down left without a
// choice keeps the record's index.
TEST(RecordAdapters, ARecordComesBackAsTheEditorStoresIt) {
  ed::TransponderValues transponder;
  DATABASETRANSPONDERINFO tp;
  tp.frequency = 11778;
  tp.symbolRate = 27500;
  tp.polarity = 1;
  tp.fec = 3;
  ed::Fill(transponder, tp);
  transponder.SetFEC(-1);
  const ed::TransponderFields fields = ed::Read(transponder, ed::FieldsOf(tp));
  EXPECT_EQ(fields.frequency, 11778);
  EXPECT_EQ(fields.polarity, 1);
  EXPECT_EQ(fields.fec, 3);

  ed::AnalogChannelValues analog;
  ed::Fill(analog, DATABASECHANNELINFO{702, 720, 1, std::string(40, 'a')});
  analog.SetVideoPolarity(-1);
  const DATABASECHANNELINFO channel = ed::Read(analog, DATABASECHANNELINFO{0, 0, 1, ""});
  EXPECT_EQ(channel, (DATABASECHANNELINFO{702, 720, 1, std::string(ed::kStoredChannelNameLength, 'a')}));

  ed::SatelliteValues satellite;
  DATABASESATELLITEINFO sat;
  sat.name = std::string(40, 's');
  sat.eastPosition = 3599;
  ed::Fill(satellite, sat);
  const ed::SatelliteHeader header = ed::Read(satellite);
  EXPECT_EQ(header.name, std::string(ed::kStoredSatelliteNameLength, 's'));
  EXPECT_EQ(header.eastPosition, 3599u);
}
