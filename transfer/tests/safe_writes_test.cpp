/*
 * Tests the safe-write helpers without a window or a port: backup names and writing, the backups
 * list, the verify comparison of a sent part with its place in the data area, the refusals of a
 * restore, and a whole-area backup through SafeWriter. Data areas come from DataArea, a byte
 * pattern with or without the two channel database markers, and every written file goes into a
 * TempDir that is removed with everything in it when the test ends. The SafeWriter test feeds a
 * download TransferSession a complete canned receiver reply before Backup runs, and reads what
 * happened from FedHost's recorded messages, details and phases.
 */
#include "transfer/safe_writes.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "common/bytes.h"
#include "common/file_io.h"

using namespace orvane::transfer;
namespace fs = std::filesystem;

namespace {

struct TempDir {
  TempDir() {
    // mkdtemp fills in the trailing XXXXXX of the buffer in place and creates the folder, so the
    // template must be a writable buffer that ends in those six characters.
    std::string t = (fs::temp_directory_path() / "orvane-safe-XXXXXX").string();
    path = ::mkdtemp(t.data());
  }
  ~TempDir() { fs::remove_all(path); }
  // Joins a name under the folder and returns it as a string, the form the file helpers and the
  // functions under test take.
  std::string operator/(const std::string& name) const { return (path / name).string(); }
  fs::path path;
};

// A data area whose channel database image has both markers, and whose other bytes follow a pattern.
std::vector<std::uint8_t> DataArea(bool withDatabase = true) {
  std::vector<std::uint8_t> a(kDataAreaImageSize);
  // The byte is i * 11 + 5 cut to 8 bits, e.g. 23 * 11 + 5 = 258 gives 2; at 0x30000 the pattern
  // gives 05 10 1B 26, which is not the marker, so DataArea(false) holds no database.
  for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<std::uint8_t>(i * 11 + 5);
  if (withDatabase) {
    orvane::bytes::PutU32LE(a, 0x30000, 0xBAB0BAB0);
    orvane::bytes::PutU32LE(a, 0x36FFC, 0xBAB0BAB0);
  }
  return a;
}

std::tm Time(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  // std::tm counts years from 1900 and months from 0, so Time(2026, 12, 13, ...) stores tm_year
  // 126 and tm_mon 11.
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

TEST(Backups, NamedByTheLocalTimeAndNeverReplaced) {
  // A second argument n puts "-n" before ".dat"; the date and time fields are zero-padded, so 2
  // January at 23:04:05 gives 2026-01-02_230405.
  EXPECT_EQ(BackupFileName(Time(2026, 12, 13, 3, 15, 0)), "2026-12-13_031500_data-area.dat");
  EXPECT_EQ(BackupFileName(Time(2026, 1, 2, 23, 4, 5), 3), "2026-01-02_230405_data-area-3.dat");

  TempDir d;
  const std::string folder = d / "deep/backups";  // created on demand
  std::tm t = Time(2026, 12, 13, 3, 15, 0);
  // A tm_isdst of -1 lets mktime decide whether daylight saving applies, so `when` converts back
  // to the local 03:15:00 that the expected name is built from.
  t.tm_isdst = -1;
  const std::time_t when = std::mktime(&t);
  const auto first = DataArea();
  // The folder does not exist yet, so this also checks that WriteBackup creates the missing
  // levels.
  EXPECT_EQ(WriteBackup(folder, first, when), folder + "/2026-12-13_031500_data-area.dat");
  // The same second again, and a copy that a user put there: the next free names.
  orvane::files::WriteFileWhole(folder + "/2026-12-13_031500_data-area-2.dat", std::string_view("mine"));
  const auto second = DataArea(false);
  // The base name is taken by the first backup and -2 by the user's file, so the same second
  // yields -3; the reads below show neither earlier file was overwritten.
  EXPECT_EQ(WriteBackup(folder, second, when), folder + "/2026-12-13_031500_data-area-3.dat");
  EXPECT_EQ(orvane::files::ReadFileWhole(folder + "/2026-12-13_031500_data-area.dat"), first);
  EXPECT_EQ(orvane::files::ReadFileWhole(folder + "/2026-12-13_031500_data-area-3.dat"), second);
  std::string mine;
  orvane::files::ReadFileWhole(folder + "/2026-12-13_031500_data-area-2.dat", mine);
  EXPECT_EQ(mine, "mine");

  // A folder that is a file: said before anything is written.
  orvane::files::WriteFileWhole(d / "plain", std::string_view("x"));
  // "plain" is a regular file, so both preparing it as a folder and writing a backup into it throw
  // FileError.
  EXPECT_THROW(PrepareBackupFolder(d / "plain"), orvane::files::FileError);
  EXPECT_THROW(WriteBackup(d / "plain", first, when), orvane::files::FileError);
}

TEST(Backups, TheListShowsDataAreaFilesNewestFirstWithWhatTheyHold) {
  TempDir d;
  // A folder that does not exist gives an empty list, not an error.
  EXPECT_TRUE(ListBackups(d / "missing").empty());
  const auto stamp = [&](const std::string& name, int age) {
    // Backdating by `age` hours fixes the expected order: short.dat (1 hour) is newest, then
    // nodb.dat (2), then old.dat (3).
    fs::last_write_time(d / name, fs::file_time_type::clock::now() - std::chrono::hours(age));
  };
  orvane::files::WriteFileWhole(d / "old.dat", DataArea());
  // Dated by its name, whenever the file was copied.
  orvane::files::WriteFileWhole(d / "2001-02-03_040506_data-area-2.dat", DataArea());
  orvane::files::WriteFileWhole(d / "nodb.dat", DataArea(false));
  orvane::files::WriteFileWhole(d / "short.dat", std::vector<std::uint8_t>(65536, 0));
  orvane::files::WriteFileWhole(d / "notes.txt", std::string_view("not listed"));
  // notes.txt (not .dat) and the folder folder.dat are left out, which makes four entries of six;
  // short.dat is listed although it is too short for a data area.
  fs::create_directory(d / "folder.dat");
  stamp("old.dat", 3);
  stamp("nodb.dat", 2);
  stamp("short.dat", 1);
  const auto list = ListBackups(d.path.string());
  ASSERT_EQ(list.size(), 4u);
  std::tm named = Time(2001, 2, 3, 4, 5, 6);
  named.tm_isdst = -1;
  EXPECT_EQ(list[3].name, "2001-02-03_040506_data-area-2.dat");
  // A name in the backup form dates the entry by that local time through mktime, so the 2001 file
  // sorts last although it was written just now.
  EXPECT_EQ(list[3].taken, std::mktime(&named));
  EXPECT_EQ(list[0].name, "short.dat");
  EXPECT_EQ(list[0].size, 65536u);
  EXPECT_FALSE(list[0].holdsChannelDatabase);
  EXPECT_EQ(list[1].name, "nodb.dat");
  EXPECT_FALSE(list[1].holdsChannelDatabase);
  EXPECT_EQ(list[2].name, "old.dat");
  EXPECT_EQ(list[2].path, d / "old.dat");
  EXPECT_EQ(list[2].size, kDataAreaImageSize);
  EXPECT_TRUE(list[2].holdsChannelDatabase);
}

TEST(Verify, ComparesWhatWasSentWithItsPlaceInTheDataArea) {
  const auto area = DataArea();
  // PartOf returns views into the area itself, not copies, as the data pointer checks show:
  // channel data is 65536 bytes at 0x30000, the picture image 65536 bytes at 0x20008, so the two
  // overlap by 8 bytes at 0x30000.
  const auto channels = PartOf(WrittenPart::ChannelData, area);
  const auto pictures = PartOf(WrittenPart::PictureImage, area);
  ASSERT_EQ(channels.size(), 65536u);
  ASSERT_EQ(pictures.size(), 65536u);
  EXPECT_EQ(channels.data(), area.data() + 0x30000);
  EXPECT_EQ(pictures.data(), area.data() + 0x20008);

  struct Case {
    WrittenPart part;
    std::vector<std::size_t> changed;  // offsets into the image sent
    std::size_t count;
    std::string text;
  };
  // The reported offset is the part's start plus the lowest changed offset, not the first listed:
  // {0xFFFF, 0x200, 0x201} reports 0x30000 + 0x200 = 0x30200, and picture offset 65527 is 0x2FFFF,
  // the last compared byte.
  const Case cases[] = {
      {WrittenPart::ChannelData, {}, 0, "verify: the receiver holds exactly what was sent"},
      {WrittenPart::ChannelData, {0x1A}, 1, "verify: 1 bytes differ, the first at data area offset 0x3001A"},
      {WrittenPart::ChannelData,
       {0xFFFF, 0x200, 0x201},
       3,
       "verify: 3 bytes differ, the first at data area offset 0x30200"},
      {WrittenPart::PictureImage,
       {0, 65527},
       2,
       "verify: 2 bytes differ, the first at data area offset 0x20008"},
      // The picture image's last 8 bytes lie under the channel database: not compared.
      {WrittenPart::PictureImage, {65528, 65535}, 0, "verify: the receiver holds exactly what was sent"},
  };
  for (const auto& c : cases) {
    const auto part = PartOf(c.part, area);
    std::vector<std::uint8_t> sent(part.begin(), part.end());
    // XOR with 0x5A always changes a byte, so each listed offset counts exactly once.
    for (std::size_t at : c.changed) sent[at] ^= 0x5A;
    const Difference diff = CompareWithDataArea(c.part, sent, area);
    EXPECT_EQ(diff.count, c.count) << c.text;
    EXPECT_EQ(VerifyText(diff), c.text);
  }
}

TEST(Restore, RefusesWhatCannotBeRestoredAsChosen) {
  const auto good = DataArea();
  const auto noDatabase = DataArea(false);
  auto endMarkerOnly = DataArea();
  // Clearing one byte of the start marker is enough for a refusal, so both markers must be
  // present.
  endMarkerOnly[0x30000] = 0;
  // The first field chooses the channel data and the second the pictures, as `channels` and
  // `pictures` show; `both` is the value-initialised choice.
  const RestoreChoice both{}, channels{true, false}, pictures{false, true}, none{false, false};
  struct Case {
    std::vector<std::uint8_t> file;
    RestoreChoice choice;
    std::string refusal;  // empty: restorable
  };
  const Case cases[] = {
      {good, both, ""},
      {noDatabase, pictures, ""},
      {noDatabase, channels, "f.dat: holds no channel database at 0x30000 (its markers are not BAB0BAB0)"},
      {endMarkerOnly, both, "f.dat: holds no channel database at 0x30000 (its markers are not BAB0BAB0)"},
      {std::vector<std::uint8_t>(65536, 0), pictures,
       "f.dat: a data area file has 262144 bytes, this file 65536"},
      {std::vector<std::uint8_t>(262145, 0), pictures,
       "f.dat: a data area file has 262144 bytes, this file more"},
      {good, none, "nothing chosen to restore"},
  };
  // The name appears only as the prefix of the refusal text; an empty string means the file may be
  // restored as chosen.
  for (const auto& c : cases) EXPECT_EQ(RestoreRefusal("f.dat", c.file, c.choice), c.refusal) << c.refusal;
}

// A host without a port, for a receiver whose bytes are all there before the transfer begins.
class FedHost : public TransferHost {
 public:
  void Log(const std::string&) override {}
  void SetGauge(int) override {}
  // Going through the detailed form with an empty detail keeps messages and details the same
  // length, so details[1] belongs to messages[1].
  void ShowMessage(const std::string& text) override { ShowDetailedMessage(text, {}); }
  void ShowDetailedMessage(const std::string& text, const std::string& detail) override {
    messages.push_back(text);
    details.push_back(detail);
  }
  void SetPhase(const std::string& phase) override { phases.push_back(phase); }
  // Writes report success and waits return at once, so the session can only use bytes that were
  // fed to it beforehand.
  bool Write(const std::uint8_t*, std::size_t) override { return true; }
  void Wait(int, const std::function<bool()>&) override {}
  void Pump() override {}
  void Wake() override {}
  std::vector<std::string> messages, details, phases;
};

// What a receiver sends for a whole-area download: the greeting, the packets numbered in `numbers` (each with
// the area's bytes of the packet it says), and the checksum of what the PC will then hold.
std::string ReceiverSends(const std::vector<std::uint8_t>& area, const std::vector<int>& numbers) {
  // The reply opens with the greeting, then each packet is its 4-digit number and 3500 bytes from
  // k * 3500; packet 74 spans 259000 to 262499 and so crosses the area's end at 262144, and packet
  // 75 starts at 262500 and is all 0xFF filler that `held` never keeps.
  std::string out = "BABOSTPGREDY";
  std::vector<std::uint8_t> held(kDataAreaImageSize, 0);
  for (int k : numbers) {
    char number[8];
    // "%.4d" pads to four digits: 7 becomes "0007", 75 becomes "0075".
    std::snprintf(number, sizeof number, "%.4d", k);
    out += number;
    for (int i = 0; i < 3500; ++i) {
      const std::size_t at = static_cast<std::size_t>(k) * 3500 + static_cast<std::size_t>(i);
      const std::uint8_t b = at < area.size() ? area[at] : 0xFF;
      if (at < held.size()) held[at] = b;
      out.push_back(static_cast<char>(b));
    }
  }
  std::uint8_t sum[4];
  // The checksum covers `held`, with zeros where no packet landed, so even a receiver that skips
  // packets sends a checksum that matches; only the missing bytes can fail it.
  orvane::bytes::PutU32LE(sum, 0, TransferSession::ImageChecksum(held));
  return out + std::string(reinterpret_cast<const char*>(sum), 4);
}

void Feed(TransferSession& s, const std::string& bytes) {
  // ReceiveData takes a 16-bit length, so the reply goes in at most 60000 bytes at a time: all 76
  // packets make 12 + 76 * 3504 + 4 = 266320 bytes, five calls.
  for (std::size_t at = 0; at < bytes.size(); at += 60000) {
    const std::size_t n = std::min<std::size_t>(60000, bytes.size() - at);
    s.ReceiveData(reinterpret_cast<const std::uint8_t*>(bytes.data() + at), static_cast<std::uint16_t>(n));
  }
}

// A backup is the whole data area or nothing: a receiver that skips packets, however good its checksum,
// fails it with the reason, and no file is written.
TEST(SafeWriter, ABackupIsTheWholeDataAreaOrNothing) {
  const auto area = DataArea();
  std::vector<int> all;
  for (int k = 0; k <= 75; ++k) all.push_back(k);
  struct Case {
    std::vector<int> packets;
    bool saved;
    std::string detail;
  };
  const Case cases[] = {
      {all, true, "Backup saved as "},
      {{0, 1, 2, 75}, false, "the receiver sent 10500 of the 262144 bytes of its data area"},
  };
  for (const auto& c : cases) {
    TempDir d;
    FedHost host;
    TransferSession session(host, Direction::Download);
    session.Reset();
    Feed(session, ReceiverSends(area, c.packets));
    SafeWriter writer(session, host);
    const SafeWriteResult r = writer.Backup(d.path.string());
    EXPECT_EQ(r.Succeeded(), c.saved);
    EXPECT_EQ(host.phases, std::vector<std::string>{kPhaseBackup});
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[0], "Waiting BABO");
    EXPECT_EQ(host.messages[1], c.saved ? "Success" : kMsgBackupNotSaved);
    // rfind(prefix, 0) == 0 is a starts-with test; the saved path depends on the clock, so only
    // its prefix is fixed.
    EXPECT_EQ(host.details[1].rfind(c.detail, 0), 0u) << host.details[1];
    if (c.saved) {
      EXPECT_EQ(host.details[1], "Backup saved as " + r.backupPath);
      EXPECT_EQ(orvane::files::ReadFileWhole(r.backupPath), area);
    } else {
      EXPECT_TRUE(r.backupPath.empty());
      // A failed backup leaves the folder empty: no partial file is kept.
      EXPECT_TRUE(fs::is_empty(d.path));
    }
  }
}

}  // namespace
