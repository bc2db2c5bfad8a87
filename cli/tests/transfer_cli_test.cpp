/*
 * Runs the CLI as a shell child against a simulated receiver and checks its exit status, merged
 * output and what the simulator reports. Bin finds the simulator next to the CLI, Temp and
 * WriteFile make per-process input files, and Cli captures one run. Each table case starts a fresh
 * SimProcess, then checks the status, every expected phrase, and the simulator text it must
 * report. The later tests cover downloads, noise, file checks made before the port is opened, and
 * usage errors.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "transfer/sim_process.h"

namespace {

// Keeps the CLI path up to and including its last slash, so "/b/cli/orvane-cli" with "ird-sim"
// gives "/b/cli/ird-sim"; with no slash, npos+1 wraps to 0 and only the name is left.
std::string Bin(const std::string& name) {
  const std::string cli = ORVANE_CLI_PATH;
  return cli.substr(0, cli.rfind('/') + 1) + name;
}

struct CliRun {
  int status = -1;
  std::string output;  // stdout and stderr
};

CliRun Cli(const std::string& args) {
  CliRun r;
  // The shell splits args on spaces, and 2>&1 sends stderr into the pipe so output holds both
  // streams in arrival order.
  FILE* p = ::popen((std::string(ORVANE_CLI_PATH) + " " + args + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  const int st = ::pclose(p);
  // A failed popen or a child ended by a signal leaves -1, which matches none of the expected
  // statuses 0 to 3.
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

std::string Temp(const std::string& name) {
  // The pid suffix keeps test processes that share TempDir from using each other's files.
  return ::testing::TempDir() + name + std::to_string(::getpid());
}

void WriteFile(const std::string& path, std::size_t size, std::uint8_t value) {
  std::vector<char> bytes(size, static_cast<char>(value));
  // Only files over 300 bytes get the two bytes 224 from the end; for 65536 those are offsets
  // 65312 and 65313.
  if (size > 300) {
    bytes[size - 224] = 0x0A;
    bytes[size - 223] = static_cast<char>(0xBC);
  }
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST(TransferCli, UploadsEndWithTheEngineMessagesAndStatus) {
  struct Case {
    std::vector<std::string> sim;
    std::size_t size;
    std::string options;
    int status;
    std::vector<std::string> says;  // in the command's output
    std::string simSees;
  };
  const Case cases[] = {
      {{},
       65536,
       "",
       0,
       {"Waiting B00B", "100%  65536 of 65536 bytes, ", "bytes/s", "s left", "Success"},
       "program 2T** version -"},
      {{}, 1179648, "", 0, {"2P** version 0ABC", "Success"}, "program 2P** version 0ABC"},
      {{"--bad-image-checksum"}, 65536, "", 1, {"ERROR : Check Sum", "ERROR : Upload Failure"}, "rx ERR "},
      {{"--state", "NOPE"}, 65536, "", 1, {"Invalid Protocolo"}, "tx NOPE"},
      {{"--silent-from", "length"},
       65536,
       "--timeout 2",
       3,
       {"waiting for the receiver (1 s)", "no answer from the receiver for 2 s"},
       "silent"},
      {{"--hangup-at", "packet:1"}, 65536, "", 1, {"hangup"}, "hangup at packet:1"},
      // A packet refused more often than --retries allows ends the upload; as often as allowed does not.
      {{"--err", "1:3"},
       65536,
       "--retries 2",
       1,
       {"Packet 1 still refused after 2 resends", "Upload Failure"},
       "pty"},
      {{"--err", "1:3"}, 65536, "--retries 3", 0, {"Success"}, "program 2T**"},
      {{}, 1000, "", 1, {"File Error"}, "pty"},
  };
  // EXPECT failures do not leave the loop, so every case runs and its file is removed.
  for (const auto& c : cases) {
    orvane::testing::SimProcess sim(c.sim, Bin("ird-sim"));
    const std::string file = Temp("upload.bin");
    WriteFile(file, c.size, 0x5A);
    const CliRun r = Cli("upload --port " + sim.path() + " " + c.options + " " + file);
    EXPECT_EQ(r.status, c.status) << r.output;
    for (const auto& s : c.says) EXPECT_NE(r.output.find(s), std::string::npos) << s << "\n" << r.output;
    // Each case also needs simSees, as judged by SimProcess::WaitFor, and the simulator's output
    // is printed if it is missing.
    EXPECT_TRUE(sim.WaitFor(c.simSees)) << sim.Output();
    std::remove(file.c_str());
  }
}

TEST(TransferCli, DownloadSavesOnlyAfterAGoodChecksum) {
  const std::string out = Temp("area.bin");
  {
    orvane::testing::SimProcess sim({}, Bin("ird-sim"));
    const CliRun r = Cli("download --size 128 --port " + sim.path() + " " + out);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("Success"), std::string::npos) << r.output;
    std::ifstream f(out, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(f), {}};
    // The saved file must be 262144 bytes even though --size 128 was asked for.
    ASSERT_EQ(bytes.size(), 262144u);
    // Both sides are cast to uint8 so char signedness cannot matter: (1000*7)^(1000>>9) = 7000^1 =
    // 7001, which is 89 as a byte.
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[1000]), static_cast<std::uint8_t>((1000 * 7) ^ (1000 >> 9)));
    EXPECT_EQ(bytes[200000], 0);  // beyond what the 128 KB packets reach
    std::remove(out.c_str());
  }
  {
    orvane::testing::SimProcess sim({"--bad-image-checksum"}, Bin("ird-sim"));
    const CliRun r = Cli("download --size 256 --port " + sim.path() + " " + out);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("Check SUM ERROR"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Failure"), std::string::npos) << r.output;
    // With a bad checksum no file may exist at out, since good() is false for a path that cannot
    // be opened.
    EXPECT_FALSE(std::ifstream(out).good());
  }
}

// The silence limit counts silence only: scanning noise that has already arrived (1 ms per byte) is not.
TEST(TransferCli, ScanningReceivedNoiseIsNoSilence) {
  const std::string out = Temp("noisy.bin");
  // At 1 ms per byte, 2500 noise bytes take about 2.5 s to scan, longer than the 2 s --timeout, so
  // success shows that scanning is not counted as silence.
  orvane::testing::SimProcess sim({"--noise", "2500"}, Bin("ird-sim"));
  const CliRun r = Cli("download --size 128 --timeout 2 --port " + sim.path() + " " + out);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("Success"), std::string::npos) << r.output;
  std::remove(out.c_str());
}

// Files are looked at before the port: a missing upload file or an OUT that cannot be written says why.
TEST(TransferCli, FilesAreCheckedFirstWithTheSystemsReason) {
  struct Case {
    std::string args;
    std::string says;
  };
  const Case cases[] = {
      {"upload --port /nonexistent/tty /nonexistent/image.bin",
       "cannot read /nonexistent/image.bin: No such file or directory"},
      {"upload --port /nonexistent/tty /", "cannot read /: Is a directory"},
      {"download --size 128 --port /nonexistent/tty /nonexistent/out.bin",
       "cannot write /nonexistent/out.bin: No such file or directory"},
      {"download --size 128 --port /nonexistent/tty /", "cannot write /: not a regular file"},
  };
  for (const auto& c : cases) {
    const CliRun r = Cli(c.args);
    EXPECT_EQ(r.status, 1) << c.args << "\n" << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << "\n" << r.output;
    // The absence of any "COM Port" message shows the port was never tried.
    EXPECT_EQ(r.output.find("COM Port"), std::string::npos) << c.args << "\n" << r.output;
  }
}

TEST(TransferCli, PortThatCannotOpenAndBadUsage) {
  // The CLI binary itself serves as an image file that must be refused.
  CliRun r = Cli("upload --port /nonexistent/tty " + std::string(ORVANE_CLI_PATH));
  // (the program itself is no software image, so the file is refused before the port)
  EXPECT_EQ(r.status, 1);
  const std::string file = Temp("db.bin");
  WriteFile(file, 65536, 1);
  r = Cli("upload --port /nonexistent/tty " + file);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("ERROR : COM Port"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("no such device"), std::string::npos) << r.output;
  // Usage errors exit with 2: a download with no --port, and non-numeric --timeout or --retries
  // values.
  EXPECT_EQ(Cli("download --size 64 out.bin").status, 2);
  EXPECT_EQ(Cli("upload --timeout soon " + file).status, 2);
  EXPECT_EQ(Cli("upload --retries many " + file).status, 2);
  // --help wins wherever it stands.
  for (const char* args : {"upload --port /nonexistent/tty --help", "download --size 128 -h out.bin"}) {
    r = Cli(args);
    EXPECT_EQ(r.status, 0) << args;
    // rfind with position 0 only matches at the start, so the output must begin with the usage
    // line.
    EXPECT_EQ(r.output.rfind("usage: orvane-cli", 0), 0u) << args << "\n" << r.output;
  }
  std::remove(file.c_str());
}

}  // namespace
