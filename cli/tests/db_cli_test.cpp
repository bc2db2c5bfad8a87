/*
 * Runs orvane-cli's db subcommands (defaults, show, check, export, diff) as child processes and
 * checks their exit statuses and output. The fixture gives the tests a scratch folder under the
 * system temp directory, created in SetUp and removed in TearDown; Path names files inside it. Cli
 * merges stderr into stdout through the shell, so each expected message is searched in one string
 * whichever stream carries it. Several expectations depend on the built-in defaults having 133
 * satellites and 1379 transponders.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// status stays -1 when popen fails or the child does not exit normally.
struct Result {
  int status;
  std::string out;
};

// `prefixed`: `args` follow the program's path; else they are the whole command.
Result Cli(const std::string& args, bool prefixed = true) {
  // With prefixed false the caller writes the whole command, so the program can run under a
  // wrapper such as timeout.
  const std::string cmd = (prefixed ? std::string(ORVANE_CLI_PATH) + " " : std::string()) + args + " 2>&1";
  Result r{-1, {}};
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int st = pclose(p);
    // A child ended by a signal has no exit code, so it is recorded as -1.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  return r;
}

class DbCli : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name carries only the process id, so every test in one run reuses the same path,
    // recreated in SetUp and removed in TearDown.
    dir_ = std::filesystem::temp_directory_path() / ("orvane-db-cli-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Path(const char* name) { return (dir_ / name).string(); }
  std::filesystem::path dir_;
};

}  // namespace

// rfind with position 0 succeeds only when the text is found at the start, so this checks that
// show begins with the first satellite and its first two transponders.
TEST_F(DbCli, DefaultsShowAndCheck) {
  const Result made = Cli("db defaults " + Path("d.tpd"));
  ASSERT_EQ(made.status, 0) << made.out;
  EXPECT_EQ(std::filesystem::file_size(Path("d.tpd")), 65536u);

  const Result shown = Cli("db show " + Path("d.tpd"));
  ASSERT_EQ(shown.status, 0) << shown.out;
  EXPECT_EQ(shown.out.rfind("001 (5.0 E)\n    001 11881-27500-H-3/4 (D)\n    002 11996-27500-H-3/4 (D)\n", 0),
            0u)
      << shown.out.substr(0, 200);
  EXPECT_NE(shown.out.find("133 (359.0 E)\n"), std::string::npos);
  EXPECT_NE(
      shown.out.find("All Satellites (133), All TPs(1379), All define channels(0), Current satellite define "
                     "chanenls(0)\n"),
      std::string::npos);

  const Result checked = Cli("db check " + Path("d.tpd"));
  EXPECT_EQ(checked.status, 0) << checked.out;
  EXPECT_NE(checked.out.find("no problems found"), std::string::npos) << checked.out;
}

// A 14-byte text file is refused by check with status 1. An unknown db subcommand gives the usage
// status 2.
TEST_F(DbCli, CheckSaysWhatIsWrong) {
  {
    std::ofstream f(Path("junk.tpd"), std::ios::binary);
    f << "not a database";
  }
  const Result junk = Cli("db check " + Path("junk.tpd"));
  EXPECT_EQ(junk.status, 1);
  EXPECT_NE(junk.out.find("not a database image file"), std::string::npos) << junk.out;

  EXPECT_EQ(Cli("db frobnicate x").status, 2);
}

// Each names the file and the system's reason; a FIFO never makes a command wait for a writer.
TEST_F(DbCli, FilesThatCannotBeUsedSayWhy) {
  // Reading a FIFO that no process writes to can block. Each case therefore runs under 'timeout
  // 20', so a hang shows up as a wrong status instead of stalling the suite.
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0644), 0);
  std::filesystem::create_directory(Path("folder"));
  ASSERT_EQ(Cli("db defaults " + Path("d.tpd")).status, 0);
  {
    std::ofstream f(Path("junk.tpd"), std::ios::binary);
    f << "not a database";
    // garbage.tpd has the right 65,536 bytes but is not a database, while junk.tpd fails on its
    // size alone. The two files exercise different refusals.
    std::ofstream(Path("garbage.tpd"), std::ios::binary) << std::string(65536, 'x');
  }
  struct Case {
    std::string args;
    int status;
    std::string says;
  };
  // The statuses differ by command: check and defaults fail with 1, show and diff refuse unusable
  // input with 2, and export uses 2 for its input but 1 for its output.
  const Case cases[] = {
      {"db check " + Path("missing.tpd"), 1,
       "cannot read " + Path("missing.tpd") + ": No such file or directory"},
      {"db check " + Path("folder"), 1, "cannot read " + Path("folder") + ": Is a directory"},
      {"db check " + Path("fifo"), 1, "cannot read " + Path("fifo") + ": not a regular file"},
      // Show, export and diff refuse what the editor refuses; `db defaults` is how to get the defaults.
      {"db show " + Path("fifo"), 2, "cannot read " + Path("fifo") + ": not a regular file"},
      {"db show " + Path("missing.tpd"), 2,
       "cannot read " + Path("missing.tpd") + ": No such file or directory"},
      {"db show " + Path("junk.tpd"), 2,
       Path("junk.tpd") + ": it has 14 bytes; a database image file has 65536"},
      {"db defaults " + Path("no/such/dir/x.tpd"), 1, "No such file or directory"},
      {"db defaults " + Path("fifo"), 1, "Could not save " + Path("fifo") + ": not a regular file"},
      {"db defaults " + Path("folder"), 1, "Could not save " + Path("folder") + ": not a regular file"},
      // diff's 1 means "different".
      {"db export " + Path("missing.tpd") + " " + Path("x.csv"), 2,
       "cannot read " + Path("missing.tpd") + ": No such file or directory"},
      {"db export " + Path("garbage.tpd") + " " + Path("x.csv"), 2,
       Path("garbage.tpd") + ": it is not a database image file"},
      {"db export " + Path("d.tpd") + " " + Path("folder"), 1,
       "cannot write " + Path("folder") + ": not a regular file"},
      {"db export " + Path("d.tpd") + " " + Path("fifo"), 1,
       "cannot write " + Path("fifo") + ": not a regular file"},
      {"db export " + Path("d.tpd") + " " + Path("no/such/dir/x.csv"), 1,
       "cannot write " + Path("no/such/dir/x.csv") + ": No such file or directory"},
      {"db export " + Path("d.tpd") + " " + Path("d.tpd"), 1,
       Path("d.tpd") + " is the database being exported"},
      {"db diff " + Path("d.tpd") + " " + Path("missing.tpd"), 2,
       "cannot read " + Path("missing.tpd") + ": No such file or directory"},
      {"db diff " + Path("fifo") + " " + Path("d.tpd"), 2,
       "cannot read " + Path("fifo") + ": not a regular file"},
      {"db diff " + Path("d.tpd") + " " + Path("garbage.tpd"), 2,
       Path("garbage.tpd") + ": it is not a database image file"},
  };
  for (const auto& c : cases) {
    const Result r = Cli("timeout 20 " + std::string(ORVANE_CLI_PATH) + " " + c.args, false);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out.substr(0, 300);
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out.substr(0, 300);
    // The text "file: 0 bytes" must never appear, so no refusal reports an unusable file as an
    // empty one.
    EXPECT_EQ(r.out.find("file: 0 bytes"), std::string::npos) << c.args;
  }
  // After all the refusals, including exporting d.tpd onto itself, d.tpd keeps its size and x.csv
  // is never created.
  EXPECT_EQ(std::filesystem::file_size(Path("d.tpd")), 65536u);
  EXPECT_FALSE(std::filesystem::exists(Path("x.csv")));
}

TEST_F(DbCli, HelpIsHelpWhereverItStands) {
  // -h or --help counts wherever it appears, before or after operands. It gives status 0 and the
  // usage, and the command does not run, which the absent "All Satellites" line confirms.
  for (const char* args : {"db --help", "db show --help", "db show x.tpd -h", "db check --help",
                           "db export --help", "db diff a b -h"}) {
    const Result r = Cli(args);
    EXPECT_EQ(r.status, 0) << args;
    EXPECT_EQ(r.out.rfind("usage: orvane-cli db", 0), 0u) << args << "\n" << r.out.substr(0, 200);
    EXPECT_EQ(r.out.find("All Satellites"), std::string::npos) << args;
  }
}

TEST_F(DbCli, WrongArgumentsShowTheUsage) {
  // A wrong number of operands gives status 2 and the whole db usage, which includes the diff
  // line.
  for (const char* args : {"db export x.tpd", "db diff a.tpd", "db diff a b c", "db show a b"}) {
    const Result r = Cli(args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_EQ(r.out.rfind("usage: orvane-cli db", 0), 0u) << args << "\n" << r.out.substr(0, 200);
    EXPECT_NE(r.out.find("db diff A B"), std::string::npos) << args;
  }
}

// The built-in defaults have no names and no channels: one row per transponder, the channel fields empty.
TEST_F(DbCli, ExportWritesTheListsAsCsv) {
  ASSERT_EQ(Cli("db defaults " + Path("d.tpd")).status, 0);
  const Result r = Cli("db export " + Path("d.tpd") + " " + Path("d.csv"));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "wrote " + Path("d.csv") + "\n");
  std::ifstream f(Path("d.csv"), std::ios::binary);
  const std::string csv{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  // Rows end in CRLF. With the defaults, every row has empty name and channel fields.
  EXPECT_EQ(
      csv.rfind(
          "Satellite,Satellite name,Position,Band,Transponder,Frequency,Symbol rate,Polarity,FEC,"
          "Channel,Kind,Channel name,Video PID,Audio PID,PCR PID,Left audio,Right audio,Channel band\r\n"
          "1,,5.0,C+KU,1,11881,27500,H,3/4,,,,,,,,,\r\n"
          "1,,5.0,C+KU,2,11996,27500,H,3/4,,,,,,,,,\r\n",
          0),
      0u)
      << csv.substr(0, 400);
  // Each line ends in "\r\n", so counting '\n' counts lines: one header plus one row for each of
  // the 1379 transponders.
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 1 + 1379);  // the header and the 1379 transponders
  EXPECT_NE(csv.find("\r\n133,,359.0,"), std::string::npos);
}

// Two imports of the shipped sample, the second without one listing: that satellite is gone, nothing else.
TEST_F(DbCli, DiffListsWhatChangedAndExitsByIt) {
  const std::filesystem::path sample = std::filesystem::path(ORVANE_SOURCE_DIR) / "data" / "sample";
  const std::filesystem::path work = dir_ / "import";
  // The sample is copied into the scratch folder, so removing a listing never touches the source
  // tree.
  std::filesystem::copy(sample, work, std::filesystem::copy_options::recursive);
  ASSERT_EQ(Cli("satcodx --dir " + work.string() + " import " + Path("a.tpd")).status, 0);
  std::filesystem::remove(work / "import" / "ses405w.sdx");
  ASSERT_EQ(Cli("satcodx --dir " + work.string() + " import " + Path("b.tpd")).status, 0);

  const Result differ = Cli("db diff " + Path("a.tpd") + " " + Path("b.tpd"));
  // diff exits 1 when the databases differ and 0 when they are equal, as the second comparison of
  // a file with itself checks.
  EXPECT_EQ(differ.status, 1) << differ.out;
  EXPECT_EQ(differ.out, "comparing " + Path("a.tpd") + " (-) with " + Path("b.tpd") + " (+)\n" +
                            "- satellite 016 SES 6(C)(319.5 E) (21 transponders, 0 channels)\n"
                            "satellites: 0 added, 1 removed, 0 changed\n"
                            "transponders: 0 added, 0 removed, 0 changed\n"
                            "channels: 0 added, 0 removed, 0 changed\n"
                            "the databases differ\n");

  const Result same = Cli("db diff " + Path("a.tpd") + " " + Path("a.tpd"));
  EXPECT_EQ(same.status, 0) << same.out;
  EXPECT_NE(same.out.find("the databases are equal\n"), std::string::npos) << same.out;
}
