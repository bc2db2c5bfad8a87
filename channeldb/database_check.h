// Whether a file is a sound database image file, and what is wrong with one that is not. One verdict for
// every place that takes such a file from the user: orvane-cli db, the editor's Open and Compare, the key
// table window and the data area download tool's channel database file. The library itself still opens a
// damaged file as its defaults; these checks are how the program refuses one instead of showing the defaults
// under the file's name.
//
// Judging a file leaves the library's carried-over state (the packed database, the first 28 KB of the last
// file loaded) as it was, so a later save is not affected.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "channeldb/records.h"

namespace orvane::channeldb {

struct DatabaseCheck {
  // What was found, in order. A problem makes the file unsound; a note only describes it.
  struct Line {
    bool problem = false;
    std::string
        text;  // what was found ("the markers ... are not BAB0BAB0: this is not a database image file")
    std::string effect;  // for a problem: what the library makes of it ("it opens as the built-in defaults")
  };
  std::vector<Line> lines;
  bool readable = false;   // the file could be read at all
  bool imageFile = false;  // its outer markers are right: a database image file, sound or not
  // Its compressed data end before the key table block at 0x6F00, so the block can be stored without
  // damaging them.
  bool keyTableFree = false;
  ImageToModelReport model;  // what rebuilding the model passed over

  int problems() const;
  bool sound() const { return problems() == 0; }
  // The first problem without its effect; empty for a sound file.
  std::string Reason() const;
  // The same naming the file: "cannot read PATH: reason" or "PATH: reason".
  std::string ReasonFor(const std::string& path) const;
};

// Reads `path` (a regular file only) and judges it. When `db` is given and the file is a database image file,
// sound or not, `db` receives the model the file holds (as the editor's Open would build it).
DatabaseCheck CheckDatabaseFile(const std::string& path, DATABASESATELLITETABLE* db = nullptr);
// The same over the bytes of a file already read.
DatabaseCheck CheckDatabaseBytes(std::span<const std::uint8_t> file, DATABASESATELLITETABLE* db = nullptr);

}  // namespace orvane::channeldb
