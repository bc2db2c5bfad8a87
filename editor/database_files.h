// Opening and saving database image files through the Korva library, and the warnings a save must give so
// that nothing is lost behind the user's back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "channeldb/records.h"
#include "common/file_names.h"

namespace orvane::editor {

// The path every save writes as well, and which "Update channel data" hands to the software update tool.
inline constexpr const char* kLatestDatabasePath = files::kLatestDatabasePath;
// What the save dialog proposes.
inline constexpr const char* kDefaultDatabasePath = files::kDefaultDatabasePath;

// Loads `path` into the three buffers and rebuilds the model from them. The library would give a missing or
// damaged file as its defaults, which could then be saved or sent as the user's database: a file that is not
// a sound database image file is refused instead, leaving the model and the buffers as they were. The result
// is why, naming the file, or empty when the model holds the file.
std::string OpenDatabaseFile(const std::string& path, DATABASESATELLITETABLE& db, SatelliteImage& image,
                             SatelliteNameTable& names, ChannelTable& channels);

struct SaveOutcome {
  std::int32_t result = 0;  // KORVA_SAVE_*
  int savedErrno = 0;       // errno right after a failed save
  ModelToImageReport report;
  // Channel names longer than the 25 characters reopening reads back (a file stores up to 27).
  int channelNamesCutOnReading = 0;
  bool ok() const;
};

// Converts the model into the three buffers (the outcome's report says what they cannot hold) without writing
// anything. `namedSlots` is how many leading satellite slots keep their names (NamedSatelliteSlots).
SaveOutcome PrepareDatabaseFile(const DATABASESATELLITETABLE& db, int namedSlots, SatelliteImage& image,
                                SatelliteNameTable& names, ChannelTable& channels);
// Writes the three buffers, as PrepareDatabaseFile left them, to `path`; `outcome` receives the result.
void WriteDatabaseFile(const std::string& path, SaveOutcome& outcome, const SatelliteImage& image,
                       const SatelliteNameTable& names, const ChannelTable& channels);
// Both.
SaveOutcome SaveDatabaseFile(const std::string& path, const DATABASESATELLITETABLE& db, int namedSlots,
                             SatelliteImage& image, SatelliteNameTable& names, ChannelTable& channels);

// The message for a save that wrote nothing.
std::string SaveFailureText(const std::string& path, const SaveOutcome& outcome);
// What the file does not hold although the model does (channels beyond 400, transponders beyond 3999, names
// cut to what the file keeps); empty when it holds everything. Said before the save as after it.
std::vector<std::string> SaveLossTexts(const std::string& path, const SaveOutcome& outcome);

}  // namespace orvane::editor
