// The record dialogs without widgets: what each one holds (its own copy of a record's values, with the
// operations the editor uses: Clear and one Set/Get pair per value) and the rows it shows them in. The
// dialogs (record_dialog_parts.h) lay their panels and inputs out from the rows and show and read the values
// there; the record adapters fill the values from the model and read them back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane::editor {

// How a row's input shows and takes its value.
enum class RowKind {
  Number,      // a whole number shown unsigned, typed as digits up to `limit`; text that is no number is
               // `fallback`
  EastDegree,  // tenths of a degree, shown as "19.2", typed as a degree below 360 with at most two decimals
  Choice,      // the index of the row chosen in a drop-down list of `choices` (-1: none)
  Name,        // text of at most `limit` Latin-1 characters, kept as its bytes
};

// One row of a record dialog: a caption panel with the input beside it.
struct RecordRow {
  const char* panel;  // the panel's component name
  const char* caption;
  const char* input;  // the input's component name
  RowKind kind;
  std::uint32_t limit = 0;
  std::int32_t fallback = 0;     // the value Clear gives (a name's is empty)
  const char* initialText = "";  // what the input shows before the dialog is first shown
  std::span<const char* const> choices = {};
};

// A record dialog's names and rows, top to bottom.
struct RecordForm {
  const char* name;  // the window's object name
  const char* caption;
  std::span<const RecordRow> rows;
  const char* saveButton;  // component names
  const char* cancelButton;
};

// The values a record dialog holds, one per row of its form.
class RecordValues {
 public:
  // Every value back to its default.
  void Clear();

  const RecordForm& Form() const { return form_; }
  std::int32_t Number(std::size_t row) const { return values_.at(row).number; }
  void SetNumber(std::size_t row, std::int32_t number) { values_.at(row).number = number; }
  const std::string& Text(std::size_t row) const { return values_.at(row).text; }
  void SetText(std::size_t row, std::string text) { values_.at(row).text = std::move(text); }
  // A number or a degree as its input shows it.
  std::string ShownText(std::size_t row) const;
  // Takes what a number's or a degree's input holds: text that is no number gives the row's fallback, a
  // degree that is no number 0.
  void TakeText(std::size_t row, std::string_view text);

 protected:
  explicit RecordValues(const RecordForm& form);

 private:
  struct Value {
    std::int32_t number = 0;
    std::string text;
  };
  const RecordForm& form_;
  std::vector<Value> values_;
};

class SatelliteValues : public RecordValues {
 public:
  static const RecordForm kForm;
  SatelliteValues() : RecordValues(kForm) {}

  void SetSatelliteName(const std::string& name) { SetText(kName, name); }
  std::string GetSatelliteName() const { return Text(kName); }
  void SetDiseqcCode(std::int32_t code) { SetNumber(kDiseqcCode, code); }
  std::int32_t GetDiseqcCode() const { return Number(kDiseqcCode); }
  void SetEastDegree(std::uint32_t tenths) { SetNumber(kEastDegree, static_cast<std::int32_t>(tenths)); }
  std::uint32_t GetEastDegree() const { return static_cast<std::uint32_t>(Number(kEastDegree)); }

 private:
  enum Row { kName, kDiseqcCode, kEastDegree };
};

class TransponderValues : public RecordValues {
 public:
  static const RecordForm kForm;
  TransponderValues() : RecordValues(kForm) {}

  void SetFrequency(std::int32_t v) { SetNumber(kFrequency, v); }
  std::int32_t GetFrequency() const { return Number(kFrequency); }
  void SetSymbolRate(std::int32_t v) { SetNumber(kSymbolRate, v); }
  std::int32_t GetSymbolRate() const { return Number(kSymbolRate); }
  void SetPolarity(std::int32_t v) { SetNumber(kPolarity, v); }
  std::int32_t GetPolarity() const { return Number(kPolarity); }
  void SetFEC(std::int32_t v) { SetNumber(kFec, v); }
  std::int32_t GetFEC() const { return Number(kFec); }

 private:
  enum Row { kFrequency, kSymbolRate, kPolarity, kFec };
};

class DigitalChannelValues : public RecordValues {
 public:
  static const RecordForm kForm;
  DigitalChannelValues() : RecordValues(kForm) {}

  void SetVideoPID(std::int32_t v) { SetNumber(kVideo, v); }
  std::int32_t GetVideoPID() const { return Number(kVideo); }
  void SetAudioPID(std::int32_t v) { SetNumber(kAudio, v); }
  std::int32_t GetAudioPID() const { return Number(kAudio); }
  void SetPCRPID(std::int32_t v) { SetNumber(kPcr, v); }
  std::int32_t GetPCRPID() const { return Number(kPcr); }
  void SetChannelName(const std::string& name) { SetText(kName, name); }
  std::string GetChannelName() const { return Text(kName); }

 private:
  enum Row { kVideo, kAudio, kPcr, kName };
};

// An analog channel: the audio sub-carrier frequencies (720 unless set) and the band index.
class AnalogChannelValues : public RecordValues {
 public:
  static const RecordForm kForm;
  static constexpr std::int32_t kDefaultAudioFrequency = 720;
  AnalogChannelValues() : RecordValues(kForm) {}

  void SetLeftAudioFrequency(std::int32_t v) { SetNumber(kLeft, v); }
  std::int32_t GetLeftAudioFrequency() const { return Number(kLeft); }
  void SetRightAudioFrequency(std::int32_t v) { SetNumber(kRight, v); }
  std::int32_t GetRightAudioFrequency() const { return Number(kRight); }
  void SetVideoPolarity(std::int32_t v) { SetNumber(kBand, v); }
  std::int32_t GetVideoPolarity() const { return Number(kBand); }
  void SetChannelName(const std::string& name) { SetText(kName, name); }
  std::string GetChannelName() const { return Text(kName); }

 private:
  enum Row { kLeft, kRight, kBand, kName };
};

}  // namespace orvane::editor
