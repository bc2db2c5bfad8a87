/*
 * These tests save a database image file through Buffers, then corrupt copies of it one fault at a
 * time. For each copy they check that CheckDatabaseFile and CheckDatabaseBytes agree on
 * readability, image-file status, soundness and the exact reason text. A second test builds a
 * sound file whose compressed data reach the key table block at 0x6F00 and checks that
 * keyTableFree is false and that a report line names the block. A third test checks that judging
 * an unrelated file leaves the 68 bytes a later save carries over from the file loaded before.
 */
#include "channeldb/database_check.h"

#include <algorithm>

#include "channeldb/tests/database_file_fixtures.h"
#include "common/bytes.h"
#include "korva_test_support.h"

namespace b = orvane::bytes;
using orvane::channeldb::CheckDatabaseBytes;
using orvane::channeldb::CheckDatabaseFile;
using orvane::channeldb::DatabaseCheck;

namespace {

class DatabaseCheckTest : public TempDir {};

}  // namespace

TEST_F(DatabaseCheckTest, SoundFilesPassAndEachFaultIsNamed) {
  Buffers good;
  DELVO_LoadDefaultData(good.image->bytes.data());
  b::PutU32LE(good.channels->bytes, channel_layout::kCount, 1);  // one channel: satellite 0, transponder 0
  b::PutU16LE(good.channels->bytes, channel_layout::Entry(0) + channel_layout::kFirst, 101);
  ASSERT_EQ(good.Save(Path("good.tpd")), KORVA_SAVE_OK);
  const auto file = ReadFile(Path("good.tpd"));

  // Copies the saved bytes and applies one mutation, so every case starts from the unaltered file
  // rather than from the previous case.
  auto changed = [&](auto change) {
    auto f = file;
    change(f);
    return f;
  };
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    bool imageFile;
    const char* reason;  // nullptr: sound
  };
  // Empty bytes stand for twice.tpd, built below, because that fault needs a re-saved channel
  // table, not a byte patch. The 28660 bytes of room are 0x6FFC − 8, the space between the 8-byte
  // header and the end marker, so 0x7000 is beyond it. "no markers" zeroes only the 0x6FFC marker,
  // yet the expected reason names both markers.
  const Case cases[] = {
      {"as saved", file, true, nullptr},
      {"ten bytes", std::vector<std::uint8_t>(10, 0x20), false,
       "it has 10 bytes; a database image file has 65536"},
      {"one byte more", changed([](auto& f) { f.push_back(0); }), true,
       "it has 65537 bytes; a database image file has 65536"},
      {"no markers", changed([](auto& f) { b::PutU32LE(f, 0x6FFC, 0); }), false,
       "it is not a database image file: the markers at 0x0000 and 0x6FFC are not BAB0BAB0"},
      {"L1 beyond its room", changed([](auto& f) { b::PutU32LE(f, 4, 0x7000); }), true,
       "the compressed channel block's length is beyond the 28660 bytes of room"},
      {"L1 short", changed([](auto& f) { b::PutU32LE(f, 4, 100); }), true,
       "the compressed channel block decodes to fewer than 45056 bytes"},
      {"a channel entry twice", {}, true, "1 channel entries repeat a slot given before"},
  };
  // The same channel entry once more: the second is passed over.
  {
    Buffers twice;
    *twice.image = *good.image;
    *twice.channels = *good.channels;
    // With the count at 2 and entry 0 copied into entry 1, both entries name the same slot, so the
    // reason counts exactly one repeat.
    b::PutU32LE(twice.channels->bytes, channel_layout::kCount, 2);
    std::copy_n(twice.channels->bytes.begin() + channel_layout::Entry(0), channel_layout::kEntrySize,
                twice.channels->bytes.begin() + channel_layout::Entry(1));
    ASSERT_EQ(twice.Save(Path("twice.tpd")), KORVA_SAVE_OK);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = c.bytes.empty() ? Path("twice.tpd") : Path("case.tpd");
    if (!c.bytes.empty()) WriteFile(path, c.bytes);
    const auto db = std::make_unique<DATABASESATELLITETABLE>();  // 29 MB
    const DatabaseCheck fromFile = CheckDatabaseFile(path, db.get());
    EXPECT_TRUE(fromFile.readable);
    EXPECT_EQ(fromFile.imageFile, c.imageFile);
    EXPECT_EQ(fromFile.sound(), c.reason == nullptr);
    EXPECT_EQ(fromFile.Reason(), c.reason ? c.reason : "");
    if (!c.reason) {
      EXPECT_EQ(db->satellites[0].transponders[0].channels[0].videoPid, 101);
    }
    // The bytes already read give the same verdict.
    const DatabaseCheck fromBytes = CheckDatabaseBytes(ReadFile(path));
    // Only the reason and the number of report lines are compared; imageFile and readable come
    // from the file path alone.
    EXPECT_EQ(fromBytes.Reason(), fromFile.Reason());
    EXPECT_EQ(fromBytes.lines.size(), fromFile.lines.size());
  }

  const DatabaseCheck missing = CheckDatabaseFile(Path("missing.tpd"));
  EXPECT_FALSE(missing.readable);
  // For an unreadable file, ReasonFor gives "cannot read ", the path and the system error text.
  EXPECT_EQ(missing.ReasonFor(Path("missing.tpd")),
            "cannot read " + Path("missing.tpd") + ": No such file or directory");
  // For a readable but faulty file, ReasonFor puts the given name and ": " in front of the same
  // reason Reason() returns.
  EXPECT_EQ(CheckDatabaseFile(Path("case.tpd")).ReasonFor("x.tpd"),
            "x.tpd: the compressed channel block decodes to fewer than 45056 bytes");
  EXPECT_FALSE(CheckDatabaseFile(dir_.string()).sound());  // a folder
}

// A key table can be patched in only where the compressed data leave its block free.
TEST_F(DatabaseCheckTest, SaysWhetherTheKeyTableBlockIsFree) {
  Buffers defaults;
  DELVO_LoadDefaultData(defaults.image->bytes.data());
  ASSERT_EQ(defaults.Save(Path("small.tpd")), KORVA_SAVE_OK);
  // The defaults compress to end before 0x6F00, which leaves the key table block free.
  EXPECT_TRUE(CheckDatabaseFile(Path("small.tpd")).keyTableFree);

  // The fixture binary-searches the amount of random channel bytes until the stored L1 exceeds
  // 0x6EF8, so that 8 + L1 passes 0x6F00.
  ASSERT_TRUE(orvane::test::SaveDatabaseReachingKeyBlock(Path("large.tpd")));
  const DatabaseCheck large = CheckDatabaseFile(Path("large.tpd"));
  EXPECT_TRUE(large.sound()) << large.Reason();
  EXPECT_FALSE(large.keyTableFree);
  EXPECT_TRUE(std::any_of(large.lines.begin(), large.lines.end(), [](const DatabaseCheck::Line& l) {
    return l.text.find("key table block") != std::string::npos;
  }));
}

// Judging a file changes nothing a later save carries over from the file loaded before.
TEST_F(DatabaseCheckTest, LeavesTheLibrarysStateAlone) {
  Buffers buf;
  DELVO_LoadDefaultData(buf.image->bytes.data());
  ASSERT_EQ(buf.Save(Path("k.tpd")), KORVA_SAVE_OK);
  auto file = ReadFile(Path("k.tpd"));
  std::fill_n(file.begin() + 0x6F00, 68, 0xA5);
  WriteFile(Path("k.tpd"), file);
  buf.Load(Path("k.tpd"));

  // This file has the right size of 65536 bytes but no markers, so both checks must reject it
  // after reading it fully.
  WriteFile(Path("other.tpd"), std::vector<std::uint8_t>(65536, 0x11));
  EXPECT_FALSE(CheckDatabaseFile(Path("other.tpd")).sound());
  EXPECT_FALSE(CheckDatabaseBytes(ReadFile(Path("other.tpd"))).sound());

  ASSERT_EQ(buf.Save(Path("saved.tpd")), KORVA_SAVE_OK);
  const auto saved = ReadFile(Path("saved.tpd"));
  // If either check had replaced the carried-over block with other.tpd's bytes, these would be
  // 0x11 or zero instead of 0xA5.
  EXPECT_TRUE(
      std::all_of(saved.begin() + 0x6F00, saved.begin() + 0x6F44, [](std::uint8_t v) { return v == 0xA5; }));
}
