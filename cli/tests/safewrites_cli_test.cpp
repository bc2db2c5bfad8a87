// Backup, upload with backup and verify, and restore, end to end over an ird-sim that keeps what it is sent.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cli/tests/cli_run.h"
#include "transfer/sim_process.h"

namespace {

namespace fs = std::filesystem;

using cli_test::Result;
using Bytes = std::vector<std::uint8_t>;

Bytes Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void Write(const fs::path& p, const Bytes& bytes) {
  std::ofstream(p, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void PutMarker(Bytes& b, std::size_t at) {
  for (int i = 0; i < 4; ++i)
    b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(0xBAB0BAB0u >> (8 * i));
}

// A data area of the pattern `seed`, with a channel database (both markers) when `database`.
Bytes Area(unsigned seed, bool database) {
  Bytes a(262144);
  for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<std::uint8_t>(i * seed + seed);
  if (database) {
    PutMarker(a, 0x30000);
    PutMarker(a, 0x36FFC);
  }
  return a;
}

Bytes Slice(const Bytes& b, std::size_t from, std::size_t n) {
  return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from),
               b.begin() + static_cast<std::ptrdiff_t>(from + n));
}

std::string Bin(const std::string& name) {
  const std::string cli = ORVANE_CLI_PATH;
  return cli.substr(0, cli.rfind('/') + 1) + name;
}

bool Says(const Result& r, const std::string& text) {
  return r.out.find(text) != std::string::npos;
}

// Each test: a scratch folder, the receiver's data area in receiver.dat served by an ird-sim that stores what
// it accepts there, and the backups folder of $XDG_DATA_HOME inside the scratch folder.
class SafeWritesCli : public cli_test::ScratchFolderTest {
 protected:
  void SetUp() override {
    ScratchFolderTest::SetUp();
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  }
  void TearDown() override {
    sim.reset();
    ::unsetenv("XDG_DATA_HOME");
    ScratchFolderTest::TearDown();
  }
  void StartSim(const Bytes& area, std::vector<std::string> extra = {}) {
    Write(dir / "receiver.dat", area);
    std::vector<std::string> args{"--store", "--data", (dir / "receiver.dat").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    sim = std::make_unique<orvane::testing::SimProcess>(args, Bin("ird-sim"));
  }
  Result Run(const std::string& args) { return Cli(args + " --port " + sim->path()); }
  // stdout alone (stderr to a file).
  Result RunStdout(const std::string& args) {
    return cli_test::Shell("cd '" + dir.string() + "' && (" + std::string(ORVANE_CLI_PATH) + " " + args +
                           " --port " + sim->path() + " 2>stderr.txt)");
  }
  Bytes Receiver() { return Read(dir / "receiver.dat"); }
  // Waits until the simulator has written its data area file after `n` stored uploads.
  bool SimSaved(int n) {
    for (int i = 0; i < 2000 && sim->Count("saved data") < n; ++i) ::usleep(10000);
    return sim->Count("saved data") == n;
  }
  fs::path BackupFolder() const { return dir / "data/orvane/backups"; }
  std::vector<fs::path> Backups(const fs::path& folder) const {
    std::vector<fs::path> out;
    if (fs::exists(folder))
      for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
  }

  std::unique_ptr<orvane::testing::SimProcess> sim;
};

TEST_F(SafeWritesCli, BackupSavesTheWholeDataAreaUnderANewNameEachTime) {
  const Bytes area = Area(3, true);
  StartSim(area);
  std::vector<fs::path> known;
  for (int run = 1; run <= 2; ++run) {
    const Result r = RunStdout("backup");
    ASSERT_EQ(r.status, 0) << r.out;
    const auto files = Backups(BackupFolder());
    ASSERT_EQ(files.size(), known.size() + 1);
    const fs::path added = *std::find_if(files.begin(), files.end(), [&](const fs::path& f) {
      return std::find(known.begin(), known.end(), f) == known.end();
    });
    known.push_back(added);
    // The path is the last line on stdout, and names the new file.
    EXPECT_EQ(r.out, added.string() + "\n");
    EXPECT_NE(added.filename().string().find("_data-area"), std::string::npos);
    EXPECT_EQ(Read(added), area);
  }
  // --dir: a folder of its own, created on demand.
  const Result r = RunStdout("backup --dir elsewhere/deeper");
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(Backups(dir / "elsewhere/deeper").size(), 1u);
}

// Backup first, then the upload, then the read-back: equal says so and exits 0; the backup holds the data
// area as it was before the upload.
TEST_F(SafeWritesCli, UploadWithBackupAndVerify) {
  const Bytes before = Area(3, true);
  StartSim(before);
  Bytes db = Slice(Area(5, true), 0x30000, 65536);
  Write(dir / "db.tpd", db);
  const Result r = Run("upload --backup --verify db.tpd");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(Says(r, "Backing up the receiver")) << r.out;
  EXPECT_TRUE(Says(r, "verify: the receiver holds exactly what was sent")) << r.out;
  EXPECT_LT(r.out.find("Backup saved as"), r.out.find("Waiting B00B"));
  const auto files = Backups(BackupFolder());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(Read(files[0]), before);
  ASSERT_TRUE(SimSaved(1));
  const Bytes now = Receiver();
  EXPECT_EQ(Slice(now, 0x30000, 65536), db);
  EXPECT_EQ(Slice(now, 0, 0x30000), Slice(before, 0, 0x30000));
  EXPECT_EQ(sim->Count("session"), 3);
}

// One byte the receiver stores wrongly: exit 3 and its offset, for channel data and for pictures (whose
// image starts at 0x20008).
TEST_F(SafeWritesCli, VerifyFindsACorruptedByte) {
  struct Case {
    std::string upload;
    std::string corrupt;
    std::string says;
  };
  Write(dir / "db.tpd", Slice(Area(5, true), 0x30000, 65536));
  Write(dir / "pictures.img", Slice(Area(7, false), 0x20008, 65536));
  const Case cases[] = {
      {"upload --verify db.tpd", "0x3A5C1", "verify: 1 bytes differ, the first at data area offset 0x3A5C1"},
      {"upload --pictures pictures.img --verify", "0x2100F",
       "verify: 1 bytes differ, the first at data area offset 0x2100F"},
  };
  for (const auto& c : cases) {
    StartSim(Area(3, true), {"--corrupt-store", c.corrupt});
    const Result r = Run(c.upload);
    EXPECT_EQ(r.status, 3) << r.out;
    EXPECT_TRUE(Says(r, "Success")) << r.out;
    EXPECT_TRUE(Says(r, c.says)) << r.out;
  }
}

// When the backup fails, nothing is uploaded and the reason is said.
TEST_F(SafeWritesCli, AFailedBackupSendsNothing) {
  struct Case {
    std::vector<std::string> sim;
    std::string options;
    std::string reason;
    bool reachedTheReceiver;
  };
  Write(dir / "not-a-folder", Bytes{1});
  Write(dir / "db.tpd", Slice(Area(5, true), 0x30000, 65536));
  const Case cases[] = {
      {{"--bad-image-checksum"}, "--backup", "the checksum of the data area did not match", true},
      {{"--silent-from", "ready"}, "--backup --timeout 2", "no answer from the receiver", true},
      {{}, "--backup-dir not-a-folder", "not-a-folder", false},
  };
  for (const auto& c : cases) {
    StartSim(Area(3, true), c.sim);
    const Result r = Run("upload " + c.options + " db.tpd");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(Says(r, "Backup failed: nothing was sent to the receiver")) << r.out;
    EXPECT_TRUE(Says(r, c.reason)) << r.out;
    EXPECT_FALSE(sim->Has("rx B00B")) << sim->Output();
    EXPECT_EQ(sim->Has("rx C0FF"), c.reachedTheReceiver) << sim->Output();
    EXPECT_EQ(Receiver(), Area(3, true));
  }
  EXPECT_TRUE(Backups(BackupFolder()).empty());
}

// A restore sends the channel data and the picture image of a data area file; with an option, that part only.
TEST_F(SafeWritesCli, RestoreBothPartsOrOne) {
  const Bytes backup = Area(9, true);
  Write(dir / "backup.dat", backup);
  struct Case {
    std::string options;
    std::size_t from, to;  // the range of the data area that must now come from the backup
    int uploads;
  };
  const Case cases[] = {
      {"", 0x20008, 0x40000, 2},
      {"--channels", 0x30000, 0x40000, 1},
      {"--pictures", 0x20008, 0x30008, 1},
  };
  for (const auto& c : cases) {
    const Bytes was = Area(3, false);
    StartSim(was);
    const Result r = Run("restore " + c.options + " backup.dat");
    EXPECT_EQ(r.status, 0) << c.options << "\n" << r.out;
    ASSERT_TRUE(SimSaved(c.uploads)) << sim->Output();
    const Bytes now = Receiver();
    for (std::size_t i = 0; i < now.size(); ++i)
      ASSERT_EQ(now[i], i >= c.from && i < c.to ? backup[i] : was[i]) << c.options << " at " << i;
  }
}

TEST_F(SafeWritesCli, RefusedRestoresAndVerifiesSendNothing) {
  Write(dir / "short.dat", Bytes(65536, 0));
  Write(dir / "nodb.dat", Area(9, false));
  Bytes rom(1179648, 0x11);
  Write(dir / "rom.bin", rom);
  struct Case {
    std::string args;
    std::string says;
  };
  const Case cases[] = {
      {"restore short.dat", "short.dat: a data area file has 262144 bytes, this file 65536"},
      {"restore nodb.dat", "nodb.dat: holds no channel database at 0x30000"},
      {"restore --channels nodb.dat", "nodb.dat: holds no channel database at 0x30000"},
      {"restore missing.dat", "cannot read missing.dat"},
      {"upload --verify rom.bin", "a software image is not kept in the data area"},
  };
  StartSim(Area(3, true));
  for (const auto& c : cases) {
    const Result r = Run(c.args);
    EXPECT_EQ(r.status, 2) << c.args << "\n" << r.out;
    EXPECT_TRUE(Says(r, c.says)) << c.args << "\n" << r.out;
  }
  EXPECT_FALSE(sim->Has("session")) << sim->Output();
  // The pictures of a file without a database can be restored.
  EXPECT_EQ(Run("restore --pictures nodb.dat").status, 0);
}

}  // namespace
