/*
 * Tests ApplyMerge, which writes up to four optional byte sources into a data-area image at fixed
 * offsets. Also tests ReadSatTpFile, which decides from size and content whether a file may serve
 * as the channel database source. The merge tests compare every flag combination against an
 * independent byte-by-byte model and check that bad inputs throw before any byte changes. The file
 * tests write sized files into a fresh temporary folder made for each test.
 */
#include "transfer/data_area.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "channeldb/tests/database_file_fixtures.h"
#include "common/file_io.h"
#include "transfer/transfer_session.h"

using namespace orvane::transfer;
namespace fs = std::filesystem;

namespace {

// Byte i is i * seed + seed modulo 256; seed 3 gives 3, 6, 9, so each source differs from the
// others and from the fetched area.
std::vector<std::uint8_t> Pattern(std::size_t size, unsigned seed) {
  std::vector<std::uint8_t> v(size);
  for (std::size_t i = 0; i < size; ++i) v[i] = static_cast<std::uint8_t>(i * seed + seed);
  return v;
}

// Every subset of the four flags against a byte-by-byte account of who owns each place: the last set row
// (in map order) whose range covers it, else the data area as fetched.
TEST(DataAreaMerge, EverySubsetOfFlags) {
  const std::vector<std::uint8_t> sources[4] = {Pattern(65536, 3), Pattern(65536, 5), Pattern(65536, 7),
                                                Pattern(65536, 11)};
  const auto fetched = Pattern(kDataAreaImageSize, 13);
  struct Range {
    std::size_t begin, end;
  };
  // The third range ends at 0x30008, eight bytes into the fourth, so the overlap tests which row
  // wins.
  const Range ranges[4] = {
      {0x20008, 0x20008 + 18432}, {0x24808, 0x24808 + 23552}, {0x2A408, 0x2A408 + 23552}, {0x30000, 0x40000}};
  // Bit s of mask sets source s; mask 5, for example, sets sources 0 and 2.
  for (unsigned mask = 0; mask < 16; ++mask) {
    MergeSources set{};
    for (int s = 0; s < 4; ++s)
      if (mask & (1u << s)) set[static_cast<std::size_t>(s)] = sources[s];
    auto area = fetched;
    ApplyMerge(area, set);
    for (std::size_t i = 0; i < area.size(); ++i) {
      std::uint8_t want = fetched[i];
      // Sources are scanned in map order and each later cover overwrites `want`, so the last set
      // row takes precedence.
      for (int s = 0; s < 4; ++s)
        if ((mask & (1u << s)) && i >= ranges[s].begin && i < ranges[s].end)
          want = sources[s][i - ranges[s].begin];
      ASSERT_EQ(area[i], want) << "flags " << mask << " at " << std::hex << i;
    }
  }
}

TEST(DataAreaMerge, AllFourFlagsTheOverlapGoesToTheDatabaseImage) {
  const std::vector<std::uint8_t> menu(18432, 0x11), opening(23552, 0x22), radio(23552, 0x33),
      db = Pattern(65536, 1);
  std::vector<std::uint8_t> area(kDataAreaImageSize, 0x00);
  ApplyMerge(area, {menu, opening, radio, db});
  // Each pair checks the last byte before a range and its first byte, showing that the ranges abut
  // without gaps.
  EXPECT_EQ(area[0x20007], 0x00);
  EXPECT_EQ(area[0x20008], 0x11);
  EXPECT_EQ(area[0x24807], 0x11);
  EXPECT_EQ(area[0x24808], 0x22);
  EXPECT_EQ(area[0x2A407], 0x22);
  EXPECT_EQ(area[0x2A408], 0x33);
  EXPECT_EQ(area[0x2FFFF], 0x33);
  // The overlap 0x30000 to 0x30007 holds the database image, not the last bytes of the radio
  // source.
  for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(area[0x30000 + i], db[i]) << i;
  EXPECT_EQ(area[0x3FFFF], db[0xFFFF]);
}

TEST(DataAreaMerge, RefusedBeforeAnythingIsCopied) {
  const std::vector<std::uint8_t> menu(18432, 0x11), shortRadio(23551, 0x33);
  std::vector<std::uint8_t> area(kDataAreaImageSize, 0x00);
  // A radio source one byte short throws, and the menu range stays zero, so all sources are
  // checked before anything is copied.
  EXPECT_THROW(ApplyMerge(area, {menu, {}, shortRadio, {}}), std::invalid_argument);
  EXPECT_EQ(area[0x20008], 0x00);
  // A 131072-byte area is too small for the ranges, so even one correct source is refused.
  std::vector<std::uint8_t> small(131072, 0x00);
  EXPECT_THROW(ApplyMerge(small, {menu, {}, {}, {}}), std::invalid_argument);
}

class SatTpFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the trailing XXXXXX in place, which needs the writable buffer that t.data()
    // gives.
    std::string t = (fs::temp_directory_path() / "orvane-satp-XXXXXX").string();
    dir = ::mkdtemp(t.data());
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::string Make(std::size_t size) {
    const auto p = (dir / ("f" + std::to_string(size))).string();
    const auto bytes = Pattern(size, 9);
    // The file is named after its size and filled with Pattern seed 9.
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return p;
  }
  fs::path dir;
};

TEST_F(SatTpFileTest, SizesDecide) {
  struct Case {
    std::size_t size;
    SatTpCheck check;
    const char* message;
  };
  const Case cases[] = {{0, SatTpCheck::FileError, "File Error"},
                        {65535, SatTpCheck::InvalidSize, "Invaild data file"},
                        {65537, SatTpCheck::InvalidSize, "Invaild data file"},
                        {1, SatTpCheck::InvalidSize, "Invaild data file"},
                        {65536, SatTpCheck::NotDatabase, "Invaild data file"}};
  for (const auto& c : cases) {
    const SatTpFile f = ReadSatTpFile(Make(c.size));
    EXPECT_EQ(f.check, c.check) << c.size;
    // The size is reported even for a refused file, while `bytes` stays empty on every refusal.
    EXPECT_EQ(f.size, c.size);
    if (c.message) {
      EXPECT_STREQ(SatTpMessage(f.check), c.message);
    } else {
      EXPECT_EQ(SatTpMessage(f.check), nullptr);
    }
    EXPECT_TRUE(f.bytes.empty());
  }
}

// The right size is not enough: merged in, the receiver would take any 65,536 bytes as its channel database.
TEST_F(SatTpFileTest, OnlyASoundDatabaseImageFileIsTaken) {
  // Pattern bytes of the right size still fail the content check, and the detail names the reason.
  const std::string pattern = Make(65536);
  const SatTpFile refused = ReadSatTpFile(pattern);
  EXPECT_EQ(refused.check, SatTpCheck::NotDatabase);
  EXPECT_NE(SatTpRefusalDetail(refused).find("not a database image file"), std::string::npos)
      << SatTpRefusalDetail(refused);

  const std::string sound = (dir / "sound.tpd").string();
  // A file written by the channel database saver passes, and its bytes come back whole.
  ASSERT_EQ(orvane::test::SaveDefaultsWithNoise(sound, 0), KORVA_SAVE_OK);
  const SatTpFile taken = ReadSatTpFile(sound);
  EXPECT_EQ(taken.check, SatTpCheck::Ok);
  EXPECT_EQ(SatTpMessage(taken.check), nullptr);
  EXPECT_EQ(taken.bytes, orvane::files::ReadFileWhole(sound));
}

TEST_F(SatTpFileTest, UnreadableFilesRaiseWithTheReason) {
  try {
    ReadSatTpFile((dir / "missing.tpd").string());
    // Reached only when no exception is thrown.
    FAIL();
  } catch (const orvane::files::FileError& e) {
    EXPECT_NE(std::string(e.what()).find("No such file"), std::string::npos) << e.what();
  }
  // A folder path throws as well, not only a missing file.
  EXPECT_THROW(ReadSatTpFile(dir.string()), orvane::files::FileError);
}

}  // namespace
