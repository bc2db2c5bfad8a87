/*
 * Copies record fields into a dialog's values and back, with one Fill and Read pair per dialog; a
 * Read that takes a previous record uses it only for drop-down rows.
 */
#include "editor/record_adapters.h"

#include "editor/editor_core.h"

namespace orvane::editor {

void Fill(SatelliteValues& dialog, const DATABASESATELLITEINFO& satellite) {
  dialog.SetSatelliteName(satellite.name);
  dialog.SetDiseqcCode(satellite.diseqc);
  dialog.SetEastDegree(satellite.eastPosition);
}

SatelliteHeader Read(const SatelliteValues& dialog) {
  // The name goes through StoredSatelliteName before it reaches the header.
  return {StoredSatelliteName(dialog.GetSatelliteName()), dialog.GetDiseqcCode(), dialog.GetEastDegree()};
}

void Fill(TransponderValues& dialog, const DATABASETRANSPONDERINFO& transponder) {
  dialog.SetFrequency(transponder.frequency);
  dialog.SetSymbolRate(transponder.symbolRate);
  dialog.SetPolarity(transponder.polarity);
  dialog.SetFEC(transponder.fec);
}

// FormActivate shows a stored index outside a drop-down's list as no choice (-1), and Save reads
// that -1 back; StoredIndex gets the previous polarity and FEC for exactly this case.
TransponderFields Read(const TransponderValues& dialog, const TransponderFields& previous) {
  return {dialog.GetFrequency(), dialog.GetSymbolRate(), StoredIndex(dialog.GetPolarity(), previous.polarity),
          StoredIndex(dialog.GetFEC(), previous.fec)};
}

// Supplies the previous fields that Read needs for its drop-down rows.
TransponderFields FieldsOf(const DATABASETRANSPONDERINFO& transponder) {
  return {transponder.frequency, transponder.symbolRate, transponder.polarity, transponder.fec};
}

void Fill(DigitalChannelValues& dialog, const DATABASECHANNELINFO& channel) {
  dialog.SetVideoPID(channel.videoPid);
  dialog.SetAudioPID(channel.audioPid);
  dialog.SetPCRPID(channel.pcrPid);
  dialog.SetChannelName(channel.name);
}

// This dialog has no drop-down row, so the previous record is never read.
DATABASECHANNELINFO Read(const DigitalChannelValues& dialog, const DATABASECHANNELINFO&) {
  return {dialog.GetVideoPID(), dialog.GetAudioPID(), dialog.GetPCRPID(),
          StoredChannelName(dialog.GetChannelName())};
}

void Fill(AnalogChannelValues& dialog, const DATABASECHANNELINFO& channel) {
  // The analog values reuse the PID fields: left and right audio frequency go in videoPid and
  // audioPid, and the band index goes in pcrPid.
  dialog.SetLeftAudioFrequency(channel.videoPid);
  dialog.SetRightAudioFrequency(channel.audioPid);
  dialog.SetVideoPolarity(channel.pcrPid);
  dialog.SetChannelName(channel.name);
}

DATABASECHANNELINFO Read(const AnalogChannelValues& dialog, const DATABASECHANNELINFO& previous) {
  return {dialog.GetLeftAudioFrequency(), dialog.GetRightAudioFrequency(),
          StoredIndex(dialog.GetVideoPolarity(), previous.pcrPid),
          StoredChannelName(dialog.GetChannelName())};
}

}  // namespace orvane::editor
