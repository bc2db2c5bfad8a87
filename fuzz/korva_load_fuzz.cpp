// Any bytes as a database image file: judging it (the library's load, the model it gives, the checks on both)
// must stay inside every buffer.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "channeldb/database_check.h"
#include "channeldb/records.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static auto db = std::make_unique<DATABASESATELLITETABLE>();
  const orvane::channeldb::DatabaseCheck check =
      orvane::channeldb::CheckDatabaseBytes({data, size}, db.get());
  if (check.sound() && !check.imageFile) std::abort();  // a sound file is a database image file
  return 0;
}
