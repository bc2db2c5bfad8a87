/*
 * Defines the row table and form for each of the four record dialogs, plus the storage behind
 * them: one number and one text per row, which Clear resets to each row's fallback. ShownText and
 * TakeText convert the value of a number or degree row into the text its input shows and back
 * again, using the row's kind and fallback.
 */
#include "editor/record_values.h"

#include "editor/editor_core.h"

namespace orvane::editor {

namespace {

using enum RowKind;

constexpr const char* kPolarities[] = {"H", "V"};
constexpr const char* kFecs[] = {"Auto", "1/2", "2/3", "3/4", "5/6", "7/8"};
constexpr const char* kBands[] = {"KU", "C"};
// The fallback for the analog audio rows, so Clear and unreadable input both give this frequency.
constexpr std::int32_t kAudio = AnalogChannelValues::kDefaultAudioFrequency;

// The four dialogs' rows: panel, caption, input, kind, limit, fallback, initial text, choices.
constexpr RecordRow kSatelliteRows[] = {
    {"btnEditSatelliteName", "Satellite Name", "edName", Name, kStoredSatelliteNameLength},
    {"Panel3", "Pre define diseqc 1.2 code", "edDiseqc1_2Code", Number, kMaxDiseqcCode, 0, "0"},
    {"Panel4", "Satellite east degree", "edEastDegree", EastDegree, 0, 0, "0"},
};
// Rows that give no fallback or initial text get 0 and an empty input; the two drop-downs take
// their choices from the tables above and carry no limit.
constexpr RecordRow kTransponderRows[] = {
    {"Panel2", "Frequency", "edFrequency", Number, kMaxSixteenBitValue},
    {"Panel3", "Symbol rate", "edSymbolRate", Number, kMaxSixteenBitValue},
    {"Panel4", "Polarity", "cbPolarity", Choice, 0, 0, "", kPolarities},
    {"Panel5", "FEC", "cbFEC", Choice, 0, 0, "", kFecs},
};
constexpr RecordRow kDigitalChannelRows[] = {
    {"Panel2", "Video PID", "edVideoPID", Number, kMaxPid, 0, "0"},
    {"Panel3", "Audio PID", "edAudioPID", Number, kMaxPid, 0, "0"},
    {"Panel4", "PCR PID", "edPCRPID", Number, kMaxPid, 0, "0"},
    {"Panel5", "Channel Name", "edChannelName", Name, kStoredChannelNameLength},
};
// The audio rows differ from the others by a non-zero fallback and an initial text of 720.
constexpr RecordRow kAnalogChannelRows[] = {
    {"Panel2", "Left audio frequncy", "edLeftAudioFrequency", Number, kMaxSixteenBitValue, kAudio, "720"},
    {"Panel3", "Right audio frequency", "edRightAudioFrequency", Number, kMaxSixteenBitValue, kAudio, "720"},
    {"Panel4", "Video polarity", "cbAnaloglVideoPolairy", Choice, 0, 0, "", kBands},
    {"Panel5", "Channel Name", "edChannelName", Name, kStoredChannelNameLength},
};

}  // namespace

const RecordForm SatelliteValues::kForm = {"frmEditSatelliteInfomation", "Satellite Information",
                                           kSatelliteRows, "btnEditSatelliteInfomationSave",
                                           "btnEditSatelliteInfomationCancel"};
const RecordForm TransponderValues::kForm = {"frmEditTransponderInfo", "Transponder Infomation",
                                             kTransponderRows, "btnTransponderInfomationSave",
                                             "btnTransponderInfomationCancel"};
const RecordForm DigitalChannelValues::kForm = {"frmEditDigitalChannel", "Digital Channel Infomation",
                                                kDigitalChannelRows, "btnEditSatelliteInfomationSave",
                                                "btnEditSatelliteInfomationCancel"};
const RecordForm AnalogChannelValues::kForm = {"frmAnalogChannelInfomation", "Analog Channel Infomation",
                                               kAnalogChannelRows, "btnEditSatelliteInfomationSave",
                                               "btnEditSatelliteInfomationCanacle"};

// values_ is sized to the form before Clear fills it; form_ is kept by reference, and every form
// here is a static kForm.
RecordValues::RecordValues(const RecordForm& form) : form_(form), values_(form.rows.size()) {
  Clear();
}

void RecordValues::Clear() {
  // Each number goes back to its row's fallback and each text is emptied, names included.
  for (std::size_t row = 0; row < values_.size(); ++row) values_[row] = {form_.rows[row].fallback, {}};
}

std::string RecordValues::ShownText(std::size_t row) const {
  const std::int32_t number = Number(row);
  // EastDegree values are tenths and go through EastDegreeText; every other row is shown as
  // unsigned text.
  return form_.rows[row].kind == EastDegree ? EastDegreeText(static_cast<std::uint32_t>(number))
                                            : UnsignedText(number);
}

void RecordValues::TakeText(std::size_t row, std::string_view text) {
  const RecordRow& r = form_.rows[row];
  // Empty or non-numeric text in a Number row gives the row's fallback, so a cleared analog audio
  // field saves 720 and a cleared PID saves 0.
  SetNumber(row, r.kind == EastDegree ? static_cast<std::int32_t>(TextToEastDegree(text))
                                      : TextToInt32(text, r.fallback));
}

}  // namespace orvane::editor
