// One adapter per record type between the model and its record dialog's values: Fill puts a record's values
// into the dialog (as the dialog's Set calls), Read takes the saved values back as the editor stores them
// (names cut to their stored field, a drop-down left without a choice keeps the record's previous index).
#pragma once

#include <cstdint>
#include <string>

#include "channeldb/records.h"
#include "editor/record_values.h"

namespace orvane::editor {

// The satellite fields the satellite dialog edits.
struct SatelliteHeader {
  std::string name;
  std::int32_t diseqc = 0;
  std::uint32_t eastPosition = 0;
};
// The transponder fields the transponder dialog edits (its channels stay where they are).
struct TransponderFields {
  std::int32_t frequency = 0;
  std::int32_t symbolRate = 0;
  std::int32_t polarity = 0;
  std::int32_t fec = 0;
};

void Fill(SatelliteValues& dialog, const DATABASESATELLITEINFO& satellite);
SatelliteHeader Read(const SatelliteValues& dialog);

void Fill(TransponderValues& dialog, const DATABASETRANSPONDERINFO& transponder);
TransponderFields Read(const TransponderValues& dialog, const TransponderFields& previous);
TransponderFields FieldsOf(const DATABASETRANSPONDERINFO& transponder);

void Fill(DigitalChannelValues& dialog, const DATABASECHANNELINFO& channel);
DATABASECHANNELINFO Read(const DigitalChannelValues& dialog, const DATABASECHANNELINFO& previous);

// An analog channel: left and right audio frequency in the first two values, the band index in the third.
void Fill(AnalogChannelValues& dialog, const DATABASECHANNELINFO& channel);
DATABASECHANNELINFO Read(const AnalogChannelValues& dialog, const DATABASECHANNELINFO& previous);

}  // namespace orvane::editor
