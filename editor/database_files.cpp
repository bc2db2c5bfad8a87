/*
 * Moves the editor's model to and from database image files through the Korva functions, using
 * three buffers: the image, the satellite names and the channels. Opening checks the file before
 * the library loads it, then rebuilds the model from the buffers. Saving has two steps.
 * PrepareDatabaseFile fills the buffers and counts what they lose, and WriteDatabaseFile has the
 * library write them and records its result and errno. The last two functions turn a SaveOutcome
 * into the messages the user sees.
 */
#include "editor/database_files.h"

#include <cerrno>
#include <cstring>

#include "channeldb/database_check.h"
#include "channeldb/include/korva.h"
#include "common/file_io.h"

namespace orvane::editor {

bool SaveOutcome::ok() const {
  return result == KORVA_SAVE_OK;
}

std::string OpenDatabaseFile(const std::string& path, DATABASESATELLITETABLE& db, SatelliteImage& image,
                             SatelliteNameTable& names, ChannelTable& channels) {
  const channeldb::DatabaseCheck check = channeldb::CheckDatabaseFile(path);
  // Returning here happens before anything is loaded, so a refused file leaves the buffers and the
  // model untouched.
  if (!check.sound()) return check.ReasonFor(path);
  DELVO_LoadNewData(path.c_str(), image.bytes.data(), names.bytes.data(), channels.bytes.data());
  // The model is rebuilt only from the freshly loaded buffers, so after a successful open the
  // buffers and the model describe the same file.
  ImageToModel(image, names, channels, db);
  return {};
}

SaveOutcome PrepareDatabaseFile(const DATABASESATELLITETABLE& db, int namedSlots, SatelliteImage& image,
                                SatelliteNameTable& names, ChannelTable& channels) {
  SaveOutcome outcome;
  outcome.report = ModelToImage(db, namedSlots, image, names, channels);
  for (const auto& sat : db.satellites)
    for (const auto& tp : sat.transponders)
      for (const auto& ch : tp.channels)
        if (ch.used() && ch.name.size() > channel_layout::kNameReadBack) ++outcome.channelNamesCutOnReading;
  return outcome;
}

void WriteDatabaseFile(const std::string& path, SaveOutcome& outcome, const SatelliteImage& image,
                       const SatelliteNameTable& names, const ChannelTable& channels) {
  // Clearing errno first means savedErrno stays 0 unless the library's call set it, which
  // SaveFailureText uses to choose its wording.
  errno = 0;
  outcome.result =
      DELVO_SaveNewData(path.c_str(), image.bytes.data(), names.bytes.data(), channels.bytes.data());
  // errno is read at once, before any other call can overwrite it.
  outcome.savedErrno = errno;
}

SaveOutcome SaveDatabaseFile(const std::string& path, const DATABASESATELLITETABLE& db, int namedSlots,
                             SatelliteImage& image, SatelliteNameTable& names, ChannelTable& channels) {
  // The outcome from the preparation keeps its report and name count, and the write only adds the
  // result and errno.
  SaveOutcome outcome = PrepareDatabaseFile(db, namedSlots, image, names, channels);
  WriteDatabaseFile(path, outcome, image, names, channels);
  return outcome;
}

std::string SaveFailureText(const std::string& path, const SaveOutcome& outcome) {
  std::string why;
  switch (outcome.result) {
    case KORVA_SAVE_PACKED_TOO_BIG:
    case KORVA_SAVE_INNER_TOO_BIG:
      why = "the database does not fit into a database file";
      break;
    case KORVA_SAVE_CANNOT_CREATE:
    case KORVA_SAVE_WRITE_FAILED:
      // The writer's own check names reasons errno has no word for (a target that is no regular file).
      try {
        files::CheckWritable(path);
        why = outcome.savedErrno != 0 ? std::strerror(outcome.savedErrno) : "the file could not be written";
      } catch (const files::FileError& e) {
        why = e.reason();
      }
      break;
    default:
      // Unknown codes appear as their number, for example "error 7".
      why = "error " + std::to_string(outcome.result);
      break;
  }
  return "Could not save " + path + ": " + why + ". Nothing was written.";
}

std::vector<std::string> SaveLossTexts(const std::string& path, const SaveOutcome& outcome) {
  using std::to_string;
  std::vector<std::string> texts;
  const auto& r = outcome.report;
  // Each kind of loss gives one sentence, so the vector is empty when the file holds everything.
  if (r.channelsLeftOut > 0)
    texts.push_back(to_string(r.channelsLeftOut) + " channels are left out of " + path +
                    ": a database file holds at most " + to_string(kChannelTableEntries) + " channels.");
  // With 10 transponders more than kMaxStoredTransponders in use, the text says the other 10 are
  // left out.
  if (r.transpondersStored > kMaxStoredTransponders)
    texts.push_back(to_string(r.transpondersStored) + " transponders are in use, but " + path +
                    " keeps only the first " + to_string(kMaxStoredTransponders) + "; the other " +
                    to_string(r.transpondersStored - kMaxStoredTransponders) + " are left out.");
  if (r.satelliteNamesCut > 0)
    texts.push_back(to_string(r.satelliteNamesCut) + " satellite names are cut to the " +
                    to_string(name_layout::kMaxStoredName) + " characters " + path + " keeps.");
  if (outcome.channelNamesCutOnReading > 0)
    texts.push_back(to_string(outcome.channelNamesCutOnReading) + " channel names are cut to the " +
                    to_string(channel_layout::kNameReadBack) + " characters " + path + " gives back.");
  return texts;
}

}  // namespace orvane::editor
