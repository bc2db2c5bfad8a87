// orvane-cli satcodx on the shipped sample data, and its download against a listing server on 127.0.0.1.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "urlfetch/tests/local_http_server.h"

namespace {

namespace fs = std::filesystem;

// These are paths into the source tree. Most tests copy from kSample into scratch folders, and the
// rest only read it.
const fs::path kRepo = ORVANE_SOURCE_DIR;
const fs::path kSample = kRepo / "data" / "sample";

// Holds the exit status and the merged stdout and stderr text of a command; status is -1 when the
// child did not exit normally.
struct Result {
  int status;
  std::string output;
};

// Prefixes every argument list with the satcodx subcommand, so Cli("frobnicate") runs 'satcodx
// frobnicate'. The 2>&1 folds stderr into the captured output.
Result Cli(const std::string& args) {
  // (timeout: a command that waits for ever fails instead of stopping the suite)
  const std::string cmd = "timeout 60 " + std::string(ORVANE_CLI_PATH) + " satcodx " + args + " 2>&1";
  FILE* p = ::popen(cmd.c_str(), "r");
  Result r{-1, {}};
  char buf[4096];
  // The loop below reads until fread returns 0 at the end of the pipe, holding the caller until
  // the command ends or timeout stops it after 60 seconds with a non-zero status.
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  const int st = ::pclose(p);
  // pclose returns a wait status, decoded here with WIFEXITED and WEXITSTATUS; a child killed by a
  // signal gives -1.
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

// Works like Cli but runs any shell command, without the satcodx prefix or a timeout.
Result Shell(const std::string& command) {
  FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  Result r{-1, {}};
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) r.output.append(buf, n);
  const int st = ::pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A unique temporary folder made by mkdtemp, which fills in the XXXXXX. The destructor removes it
// with an error_code, so a cleanup failure is not thrown from a destructor.
class Scratch {
 public:
  Scratch() {
    std::string t = (fs::temp_directory_path() / "satcodx-cli-XXXXXX").string();
    path = ::mkdtemp(t.data());
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  fs::path path;
};

// The lines of `text` that appear in `output`, in order, must be exactly `expected`.
void ExpectLinesInOrder(const std::string& output, const std::vector<std::string>& expected) {
  std::size_t at = 0;
  for (const auto& line : expected) {
    const std::size_t found = output.find(line + "\n", at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << output;
    // The next search starts at this match's newline, so the lines must appear in the given order.
    // A match only has to end in a newline, so an expected line may be the tail of a longer output
    // line.
    at = found + line.size();
  }
}

TEST(SatcodxCli, ImportsTheShippedSample) {
  Scratch dir;
  // Importing from a copy leaves the shipped sample unchanged.
  fs::copy(kSample, dir.path, fs::copy_options::recursive);
  const Result r = Cli("--dir " + dir.path.string() + " import " + (dir.path / "out.tpd").string());
  ASSERT_EQ(r.status, 0) << r.output;
  ExpectLinesInOrder(r.output, {
                                   "satcodx data",
                                   "001 Hot Bird 13(KU)(13.0 E)",
                                   "002 Astra 1L(KU)(19.2 E)",
                                   "003 Eutelsat 10A(C)(10.0 E)",
                                   "004 Eutelsat 10A(KU)(10.0 E)",
                                   "005 Eutelsat 16A(KU)(16.0 E)",
                                   "006 Eutelsat 7B(KU)(7.0 E)",
                                   "007 Astra 2(KU)(28.2 E)",
                                   "008 Thor(KU)(359.0 E)",
                                   "009 Turksat 3A(KU)(42.0 E)",
                                   "010 Express AM7(C)(40.0 E)",
                                   "011 Express AM7(KU)(40.0 E)",
                                   "012 Intelsat 20(C)(68.5 E)",
                                   "013 Intelsat 20(KU)(68.5 E)",
                                   "014 AsiaSat 5(C)(100.5 E)",
                                   "015 AsiaSat 5(KU)(100.5 E)",
                                   "016 SES 6(C)(319.5 E)",
                                   "satellites 16, transponders 517",
                               });
  EXPECT_EQ(fs::file_size(dir.path / "out.tpd"), 65536u);
}

TEST(SatcodxCli, DownloadsFromALocalListingServer) {
  orvane::testing::LocalHttpServer server;
  Scratch served;  // a copy, so that a listing can go missing
  // Only the listings are served, from a separate copy, so that removing one later touches neither
  // the repository nor the files downloaded into dir.
  fs::copy(kSample / "import", served.path, fs::copy_options::recursive);
  server.ServeFolder(served.path);
  // The index has fixed-width fields, so the server's address must be 15 characters, the same
  // length as the address it replaces.
  ASSERT_EQ(server.BaseAddress().size(), std::string("127.0.0.1:18123").size());  // same field width
  Scratch dir;
  std::string index = Read(kSample / "satcodx.imp");
  // Replaces every occurrence, 15 characters each, so the index points at this server.
  for (std::size_t p; (p = index.find("127.0.0.1:18123")) != std::string::npos;)
    index.replace(p, 15, server.BaseAddress());
  std::ofstream(dir.path / "satcodx.imp", std::ios::binary) << index;

  const Result listed = Cli("--dir " + dir.path.string() + " list");
  ASSERT_EQ(listed.status, 0) << listed.output;
  EXPECT_EQ(listed.output.rfind("  1  Hot Bird 13 (E 13)", 0), 0u)
      << listed.output;  // numbered as the editor does
  EXPECT_NE(listed.output.find("\n  8  Turksat 3A (E 42)"), std::string::npos) << listed.output;

  // Rows 1 and 8 of 'list' are fetched and imported as satellites 001 and 002, one request each
  // and two in total.
  const Result some = Cli("--dir " + dir.path.string() + " download 1 8");
  ASSERT_EQ(some.status, 0) << some.output;
  ExpectLinesInOrder(some.output,
                     {"Received : 1/2", "Received : 2/2", "satcodx data", "001 Hot Bird 13(KU)(13.0 E)",
                      "002 Turksat 3A(KU)(42.0 E)", "satellites 2, transponders 169"});
  EXPECT_EQ(Read(dir.path / "import" / "turksat42e.sdx"), Read(kSample / "import" / "turksat42e.sdx"));
  EXPECT_EQ(server.TotalRequests(), 2);

  const Result all = Cli("--dir " + dir.path.string() + " download --all");
  ASSERT_EQ(all.status, 0) << all.output;
  ExpectLinesInOrder(all.output, {"Received : 12/12", "satcodx data", "016 SES 6(C)(319.5 E)"});
  // What arrives is each listing up to its first NUL (one sample listing ends in a NUL and blanks).
  for (const auto& e : fs::directory_iterator(kSample / "import")) {
    const std::string sent = Read(e.path());
    EXPECT_TRUE(Read(dir.path / "import" / e.path().filename()) == sent.substr(0, sent.find('\0')))
        << e.path();
  }

  // A listing the server does not have: said, the rest imported, exit 1.
  fs::remove(served.path / "turksat42e.sdx");
  // turksat42e.sdx was removed from the served copy, so row 8 gets a 404 while row 1 is still
  // imported, and the exit status is 1.
  const Result missing = Cli("--dir " + dir.path.string() + " download 1 8");
  EXPECT_EQ(missing.status, 1) << missing.output;
  EXPECT_NE(missing.output.find("orvane-cli satcodx: row 8 http://" + server.BaseAddress() +
                                "/sdxpos/0420/turksat42e.sdx: failed, the server answered 404\n"),
            std::string::npos)
      << missing.output;
  EXPECT_NE(missing.output.find("1 of 2 listings could not be fetched"), std::string::npos) << missing.output;
  EXPECT_NE(missing.output.find("satcodx data"), std::string::npos) << missing.output;

  // The server gone: every fetch fails and each says so.
  server.Stop();
  // With the server stopped, each of the 12 fetches fails on connect, so the message for row 12
  // and a count of 12 of 12 are expected.
  const Result down = Cli("--dir " + dir.path.string() + " download --all");
  EXPECT_EQ(down.status, 1) << down.output;
  EXPECT_NE(down.output.find("row 12 "), std::string::npos) << down.output;
  EXPECT_NE(down.output.find("failed, the connection was refused or the host is unreachable"),
            std::string::npos)
      << down.output;
  EXPECT_NE(down.output.find("12 of 12 listings could not be fetched"), std::string::npos) << down.output;

  // Row numbers are those of 'list': 0 and rows past the index are bad arguments.
  for (const char* rows : {"0", "13", "1 x"}) {
    const Result bad = Cli("--dir " + dir.path.string() + " download " + rows);
    EXPECT_EQ(bad.status, 2) << rows << "\n" << bad.output;
    EXPECT_NE(bad.output.find("is not a row number of 'list'"), std::string::npos) << bad.output;
  }
  EXPECT_NE(Cli("--dir " + dir.path.string() + " download 13").output.find("(1 to 12)"), std::string::npos);
}

// Names are Latin-1 bytes in the model and the files; what the CLI prints is UTF-8.
TEST(SatcodxCli, NamesLeaveAsUtf8) {
  Scratch dir;
  fs::create_directories(dir.path / "import");
  // An index line uses fixed columns: the address padded to 41 characters, the file name padded to
  // 62, then the satellite name as Latin-1 bytes.
  std::string line = "127.0.0.1:18123/sdxpos/0192/caf.sdx";
  line.resize(41, ' ');
  line += "caf.sdx";
  line.resize(62, ' ');
  // The first line of the index is a header of six numbers; ErrorsAndUsage shows that a non-number
  // there makes the download fail.
  std::ofstream(dir.path / "satcodx.imp", std::ios::binary) << "01 40 42 20 63 25\n"
                                                            << line << "Caf\xE9 \xC5sa\n";
  // A listing line is 128 characters of '_' filler, with fields written at fixed columns 29, 34,
  // 42, 51, 69 and 74.
  std::string record(128, '_');
  record.replace(29, 4, "MPG2");
  record.replace(34, 5, "11000");
  record[42] = '1';
  record.replace(51, 4, "0192");
  record.replace(69, 5, "27500");
  record[74] = '3';
  std::ofstream(dir.path / "import" / "caf.sdx", std::ios::binary) << record << "\n";

  const Result imported = Cli("--dir " + dir.path.string() + " import " + (dir.path / "caf.tpd").string());
  ASSERT_EQ(imported.status, 0) << imported.output;
  // The bytes 0xE9 and 0xC5 each become two UTF-8 bytes, C3 A9 and C3 85.
  EXPECT_NE(imported.output.find("001 Caf\xC3\xA9 \xC3\x85sa(KU)(19.2 E)\n"), std::string::npos)
      << imported.output;
  const Result listed = Cli("--dir " + dir.path.string() + " list");
  EXPECT_NE(listed.output.find("  1  Caf\xC3\xA9 \xC3\x85sa (E 19.2)"), std::string::npos) << listed.output;

  // db show is a top-level command, so it is run by hand; going through Cli would prefix it with
  // satcodx.
  const std::string show =
      "timeout 60 " + std::string(ORVANE_CLI_PATH) + " db show " + (dir.path / "caf.tpd").string() + " 2>&1";
  FILE* p = ::popen(show.c_str(), "r");
  std::string shown;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) shown.append(buf, n);
  EXPECT_EQ(::pclose(p), 0) << shown;
  // The output starts with the saved image's first satellite line, carrying the same UTF-8 name
  // that import printed.
  EXPECT_EQ(shown.rfind("001 Caf\xC3\xA9 \xC3\x85sa(KU)(19.2 E)\n", 0), 0u) << shown;
}

// 40 satellites of 120 transponders are more than the 3999 a file keeps: saved, and said so; a save that
// fails says why.
TEST(SatcodxCli, ImportSaysWhatTheFileCannotHold) {
  Scratch dir;
  std::string index = "01 40 42 20 63 25\n";
  fs::create_directories(dir.path / "import");
  // 40 listings of 120 lines each give 4800 transponders, more than the 3999 the file keeps. The
  // frequencies 11000 + t make the 120 lines of a listing differ in that field.
  for (int s = 0; s < 40; ++s) {
    const std::string file = "s" + std::to_string(s) + ".sdx";
    std::string line = "127.0.0.1:18123/sdxpos/0192/" + file;
    line.resize(41, ' ');
    line += file;
    line.resize(62, ' ');
    index += line + "Sat " + std::to_string(s) + "\n";
    std::string listing;
    for (int t = 0; t < 120; ++t) {
      std::string r(128, '_');
      r.replace(29, 4, "MPG2");
      r.replace(34, 5, std::to_string(11000 + t));
      r[42] = '1';
      r.replace(51, 4, "0192");
      r.replace(69, 5, "27500");
      r[74] = '3';
      listing += r + "\n";
    }
    std::ofstream(dir.path / "import" / file, std::ios::binary) << listing;
  }
  std::ofstream(dir.path / "satcodx.imp", std::ios::binary) << index;

  const Result r = Cli("--dir " + dir.path.string() + " import " + (dir.path / "out.tpd").string());
  // The overflow is only a warning: the status stays 0 and the file is saved.
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("satellites 40, transponders 4800"), std::string::npos) << r.output;
  // (the count is the editor's: what the saved image holds in use, slots without satellites included)
  EXPECT_NE(r.output.find(" transponders are in use, but " + (dir.path / "out.tpd").string() +
                          " keeps only the first 3999; the other "),
            std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("orvane-cli satcodx: warning: "), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("saved "), std::string::npos) << r.output;

  // A folder named folder.tpd cannot be saved over, giving status 1 and 'not a regular file'.
  fs::create_directory(dir.path / "folder.tpd");
  const Result failed = Cli("--dir " + dir.path.string() + " import " + (dir.path / "folder.tpd").string());
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(
      failed.output.find("Could not save " + (dir.path / "folder.tpd").string() + ": not a regular file"),
      std::string::npos)
      << failed.output;
}

TEST(SatcodxCli, ErrorsAndUsage) {
  Scratch dir;
  // With no satcodx.imp in the empty folder, import ends with status 1 and 'File not found', yet
  // still prints a summary of zero satellites.
  const Result missing = Cli("--dir " + dir.path.string() + " import");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.output.find("File not found"), std::string::npos) << missing.output;
  EXPECT_NE(missing.output.find("satellites 0, transponders 0"), std::string::npos) << missing.output;

  // The header's third field is '5x', so download reports a bad integer with status 1, not the
  // usage status 2.
  std::ofstream(dir.path / "satcodx.imp") << "01 48 5x 20 71 25\n127.0.0.1:1/sdxpos/0130/x.sdx\n";
  const Result bad = Cli("--dir " + dir.path.string() + " download 1");
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.output.find("'5x' is not a valid integer value"), std::string::npos) << bad.output;

  EXPECT_EQ(Cli("--dir " + dir.path.string() + " download").status, 2);
  const Result help = Cli("--dir " + dir.path.string() + " import --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.output.rfind("usage: orvane-cli satcodx", 0), 0u) << help.output;

  // A FIFO as the index is refused at once, never waited on.
  fs::remove(dir.path / "satcodx.imp");
  // mkfifo makes satcodx.imp a FIFO. Opening a FIFO for reading blocks until a writer appears, so
  // import and list can only finish before the 60-second timeout by refusing it first.
  ASSERT_EQ(::mkfifo((dir.path / "satcodx.imp").c_str(), 0644), 0);
  for (const char* command : {" import", " list"}) {
    const Result fifo = Cli("--dir " + dir.path.string() + command);
    EXPECT_EQ(fifo.status, 1) << command;
    EXPECT_NE(fifo.output.find("satcodx.imp: not a regular file"), std::string::npos) << fifo.output;
  }
  // A negative row and an unknown subcommand are both usage errors.
  EXPECT_EQ(Cli("--dir " + dir.path.string() + " download -3").status, 2);
  EXPECT_EQ(Cli("frobnicate").status, 2);
}

// The shipped listing server finds the sample listings from its own place, started from any folder.
TEST(SatcodxCli, TheListingServerServesTheSampleFromAnyFolder) {
  Scratch elsewhere;
  const int port = orvane::testing::ClosedPort();
  ASSERT_EQ(std::to_string(port).size(), 5u) << "the index's address field is that wide";
  const fs::path log = elsewhere.path / "server.log";
  // The server runs in the background under timeout 120, with its output in server.log. echo $!
  // prints the background job's process id, which is parsed next.
  const Result started = Shell("cd '" + elsewhere.path.string() + "' && { timeout 120 python3 '" +
                               (kRepo / "satcodx" / "tools" / "listing_server.py").string() + "' --port " +
                               std::to_string(port) + " > server.log 2>&1 & echo $!; }");
  const pid_t pid = static_cast<pid_t>(std::stol(started.output));
  // Ready once it says where it serves from.
  for (int i = 0; i < 400 && Read(log).find("serving") == std::string::npos; ++i) ::usleep(50 * 1000);
  // Although it was started from another folder, the server must still name the sample's import
  // folder, normalised, as the place it serves from.
  EXPECT_NE(Read(log).find("serving " + (kSample / "import").lexically_normal().string()), std::string::npos)
      << Read(log);

  std::string index = Read(kSample / "satcodx.imp");
  for (std::size_t p; (p = index.find("127.0.0.1:18123")) != std::string::npos;)
    index.replace(p, 15, "127.0.0.1:" + std::to_string(port));
  std::ofstream(elsewhere.path / "satcodx.imp", std::ios::binary) << index;
  // The server gets SIGTERM right after this fetch, before the checks run; timeout 120 bounds its
  // life if the test ends earlier.
  const Result fetched = Cli("--dir " + elsewhere.path.string() + " download 8");
  ::kill(pid, SIGTERM);
  EXPECT_EQ(fetched.status, 0) << fetched.output;
  EXPECT_EQ(Read(elsewhere.path / "import" / "turksat42e.sdx"), Read(kSample / "import" / "turksat42e.sdx"));
}

}  // namespace
