// The download end to end: the real Quonel export against a listing server on 127.0.0.1, files in ./import/,
// the import that follows. Also the index reading of the selection window.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "satcodx/satcodx_download.h"
#include "satcodx/tests/satcodx_fixtures.h"
#include "urlfetch/include/quonel.h"
#include "urlfetch/tests/local_http_server.h"

namespace orvane::satcodx {
namespace {

namespace fs = std::filesystem;
using orvane::testing::LocalHttpServer;
using testing::C;
using testing::Index;
using testing::IndexLine;
using testing::Ku;
using testing::Rec;
using testing::WorkDir;

// Ends each record with CR LF, which ForEachLine strips, so the fetched bytes can be compared with
// the output of Listing.
std::string Listing(const std::vector<Rec>& recs) {
  std::string data;
  for (const auto& r : recs) data += r.Line() + "\r\n";
  return data;
}

// Returns a copy of the record with its position field replaced.
Rec At(Rec r, const std::string& position) {
  r.position = position;
  return r;
}

// Seven satellites; the server has every listing, the working folder none.
class DownloadTest : public ::testing::Test {
 protected:
  // Row i gets position "0" followed by 100 + 10·i, so "0100" to "0160". It also gets a served
  // listing with one Ku record of frequency 11000 + i at that position, so each fetched listing
  // imports as one "Sat i(KU)" satellite.
  void SetUp() override {
    fs::create_directories(served_);
    std::vector<std::string> lines;
    for (int i = 0; i < 7; ++i) {
      const std::string file = "sat" + std::to_string(i) + ".sdx";
      const std::string pos = "0" + std::to_string(100 + i * 10);
      lines.push_back(IndexLine(server_.BaseAddress(), pos, file, "Sat " + std::to_string(i)));
      WriteServed(file, Listing({At(Ku(std::to_string(11000 + i)), pos)}));
    }
    dir_.Write("satcodx.imp", Index(lines));
    server_.ServeFolder(served_);
  }
  void WriteServed(const std::string& file, const std::string& bytes) {
    std::ofstream(served_ / file, std::ios::binary) << bytes;
  }

  // Sets no beforeImport hook, so the import always follows the fetches.
  DownloadReport Run(const std::vector<bool>& marked) {
    DownloadHooks hooks;
    hooks.setCaption = [this](const std::string& c) { captions_.push_back(c); };
    hooks.processEvents = [this] { ++pumps_; };
    return DownloadAndLoad(*db_, marked, *buffer_, &OpenUrl, hooks, dir_.path());
  }
  // Reads names only up to db count, ignoring the slots past it.
  std::vector<std::string> SatelliteNames() const {
    std::vector<std::string> names;
    for (int s = 0; s < db_->count; ++s) names.push_back(db_->satellites[s].name);
    return names;
  }
  // Sorted so that comparisons do not depend on directory order; the exact list also shows that no
  // extra files were left.
  std::vector<std::string> ImportFolder() const {
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(dir_.path() / "import")) files.push_back(e.path().filename());
    std::sort(files.begin(), files.end());
    return files;
  }

  LocalHttpServer server_;
  WorkDir dir_;
  WorkDir serverDir_;
  // Relies on serverDir_ being declared before served_, since members are initialised in
  // declaration order.
  fs::path served_ = serverDir_.path() / "served";
  // The table and the half-megabyte buffer live on the heap rather than inside the fixture.
  std::unique_ptr<DATABASESATELLITETABLE> db_ = std::make_unique<DATABASESATELLITETABLE>();
  std::unique_ptr<DownloadBuffer> buffer_ = std::make_unique<DownloadBuffer>();
  std::vector<std::string> captions_;
  int pumps_ = 0;
};

TEST_F(DownloadTest, FetchesExactlyTheMarkedRowsThenImports) {
  std::vector<bool> marked(7, false);
  marked[2] = marked[5] = true;
  const DownloadReport report = Run(marked);

  // There is one caption per fetch, counted over the marked rows only (1/2, 2/2), then the
  // import's caption. Events are pumped once, before the first fetch.
  EXPECT_EQ(captions_, (std::vector<std::string>{"Received : 1/2", "Received : 2/2", "satcodx data"}));
  EXPECT_EQ(pumps_, 1);
  EXPECT_EQ(server_.TotalRequests(), 2);
  EXPECT_EQ(server_.Requests("/sdxpos/0120/sat2.sdx"), 1);  // the padded address was trimmed
  EXPECT_EQ(server_.Requests("/sdxpos/0150/sat5.sdx"), 1);
  EXPECT_EQ(report.marked, 2);
  EXPECT_EQ(report.written, 2);
  ASSERT_EQ(report.fetches.size(), 2u);
  // Fetches follow row order, and `row` keeps the index row number, not the fetch count.
  EXPECT_EQ(report.fetches[0].row, 2);
  EXPECT_EQ(report.fetches[0].status, 200);
  EXPECT_EQ(ImportFolder(), (std::vector<std::string>{"sat2.sdx", "sat5.sdx"}));
  EXPECT_EQ(dir_.Read("import/sat5.sdx"), Listing({At(Ku("11005"), "0150")}));
  // Names come from the index rows in index order, each from its Ku-only listing.
  EXPECT_EQ(SatelliteNames(), (std::vector<std::string>{"Sat 2(KU)", "Sat 5(KU)"}));
  EXPECT_EQ(report.import.satellites, 2);
}

TEST_F(DownloadTest, AllRowsMarked) {
  Run(std::vector<bool>(7, true));
  EXPECT_EQ(server_.TotalRequests(), 7);
  EXPECT_EQ(ImportFolder().size(), 7u);
  EXPECT_EQ(db_->count, 7);
  EXPECT_EQ(captions_.back(), "satcodx data");
  // The seventh caption, at index 6, belongs to the last fetch; the import's caption follows it at
  // index 7.
  EXPECT_EQ(captions_[6], "Received : 7/7");
}

TEST_F(DownloadTest, NothingMarkedDoesNothing) {
  db_->satellites[0].name = "untouched";
  db_->count = 1;
  // These are three ways to mark nothing real: an empty vector, seven false marks, and a single
  // mark on row 8, which is past the seven index rows.
  for (const auto& marked : {std::vector<bool>{}, std::vector<bool>(7, false), [] {
                               std::vector<bool> m(9, false);
                               m[8] = true;  // a row the index does not have
                               return m;
                             }()}) {
    const DownloadReport report = Run(marked);
    EXPECT_EQ(report.marked, 0);
  }
  EXPECT_TRUE(captions_.empty());
  EXPECT_EQ(pumps_, 0);
  EXPECT_EQ(server_.TotalRequests(), 0);
  // The table was not cleared, so no import ran.
  EXPECT_EQ(db_->satellites[0].name, "untouched");
  EXPECT_EQ(db_->count, 1);
}

TEST_F(DownloadTest, A404KeepsTheOlderListingAndTheImportReadsIt) {
  // The older local listing has a C record (3900 MHz) and a Ku record (12345 MHz) at 0100, so it
  // imports as two satellites.
  const std::string older = Listing({At(C("3900"), "0100"), At(Ku("12345"), "0100")});
  dir_.Write("import/sat0.sdx", older);
  fs::remove(served_ / "sat0.sdx");
  const DownloadReport report = Run({true, true});
  ASSERT_EQ(report.fetches.size(), 2u);
  // The transfer itself succeeded; the 404 arrives as the HTTP status.
  EXPECT_EQ(report.fetches[0].result, QUONEL_SUCCESS);
  EXPECT_EQ(report.fetches[0].status, 404);
  EXPECT_FALSE(report.fetches[0].written);
  EXPECT_EQ(dir_.Read("import/sat0.sdx"), older);
  EXPECT_EQ(FetchFailure(report.fetches[0]), "the server answered 404");
  // Row 0's older file still imports as two satellites, ahead of row 1's fresh one.
  EXPECT_EQ(SatelliteNames(), (std::vector<std::string>{"Sat 0(C)", "Sat 0(KU)", "Sat 1(KU)"}));
}

// The caller sees what each fetch did before the import, and may keep the model as it is.
TEST_F(DownloadTest, TheImportWaitsForTheCallersWord) {
  fs::remove(served_ / "sat1.sdx");
  db_->satellites[0].name = "untouched";
  db_->count = 1;
  std::vector<std::string> seen;
  DownloadHooks hooks;
  hooks.setCaption = [this](const std::string& c) { captions_.push_back(c); };
  hooks.beforeImport = [&](const DownloadReport& r) {
    for (const auto& f : r.fetches) seen.push_back(f.fileName + ": " + FetchFailure(f));
    return false;
  };
  const DownloadReport report = DownloadAndLoad(*db_, {true, true}, *buffer_, &OpenUrl, hooks, dir_.path());
  // A written fetch has an empty failure text, so the first entry ends in ": ".
  EXPECT_EQ(seen, (std::vector<std::string>{"sat0.sdx: ", "sat1.sdx: the server answered 404"}));
  EXPECT_FALSE(report.imported);
  // Stopping the import also leaves out the "satcodx data" caption.
  EXPECT_EQ(captions_, (std::vector<std::string>{"Received : 1/2", "Received : 2/2"}));
  EXPECT_EQ(db_->satellites[0].name, "untouched");
  EXPECT_EQ(ImportFolder(), (std::vector<std::string>{"sat0.sdx"}));  // the fetched listing is kept

  hooks.beforeImport = [](const DownloadReport&) { return true; };
  // This call marks only row 0. Row 1's listing was never written, so the import counts it missing
  // and stores only Sat 0.
  EXPECT_TRUE(DownloadAndLoad(*db_, {true}, *buffer_, &OpenUrl, hooks, dir_.path()).imported);
  EXPECT_EQ(SatelliteNames(), (std::vector<std::string>{"Sat 0(KU)"}));
}

TEST_F(DownloadTest, CreatesTheImportFolderWhenMissing) {
  fs::remove_all(dir_.path() / "import");
  Run({false, false, false, true});
  EXPECT_EQ(ImportFolder(), (std::vector<std::string>{"sat3.sdx"}));
  EXPECT_EQ(SatelliteNames(), (std::vector<std::string>{"Sat 3(KU)"}));
}

TEST_F(DownloadTest, ListingsAreCutAsFetchedAndBadRowsArePassedOver) {
  std::string big;
  while (big.size() < 600000)
    big += At(Ku(std::to_string(10700 + big.size() / 130 % 2000)), "0100").Line() + "\n";
  WriteServed("sat0.sdx", big);
  // A NUL byte sits between two listings; the file written holds only the part before it.
  WriteServed("sat1.sdx", Listing({At(Ku("11700"), "0110")}) + std::string(1, '\0') + Listing({Ku("11800")}));

  // Row 2's server is gone; row 3's file name would leave ./import/.
  const int closedPort = orvane::testing::ClosedPort();
  const auto lines = [&] {
    std::vector<std::string> l;
    l.push_back(IndexLine(server_.BaseAddress(), "0100", "sat0.sdx", "Sat 0"));
    l.push_back(IndexLine(server_.BaseAddress(), "0110", "sat1.sdx", "Sat 1"));
    // Row 2 points at a port with no server, which gives a connection failure at the open stage.
    l.push_back(IndexLine("127.0.0.1:" + std::to_string(closedPort), "0120", "sat2.sdx", "Sat 2"));
    l.push_back(IndexLine(server_.BaseAddress(), "0130", "../e.sdx", "Sat 3"));
    return l;
  }();
  dir_.Write("satcodx.imp", Index(lines));
  WriteServed("e.sdx", Listing({At(Ku("11900"), "0130")}));  // fetched, but its name is refused

  const DownloadReport report = Run({true, true, true, true});
  ASSERT_EQ(report.fetches.size(), 4u);
  EXPECT_EQ(report.fetches[0].size, QUONEL_MAX_READ);
  // The written file is the fetched prefix of QUONEL_MAX_READ bytes.
  EXPECT_EQ(dir_.Read("import/sat0.sdx"), big.substr(0, QUONEL_MAX_READ));
  EXPECT_EQ(dir_.Read("import/sat1.sdx"), Listing({At(Ku("11700"), "0110")}));
  EXPECT_EQ(report.fetches[2].stage, QUONEL_STAGE_OPEN_URL);
  EXPECT_EQ(report.fetches[2].status, QUONEL_ERROR_CANNOT_CONNECT);
  EXPECT_EQ(report.fetches[3].status, 200);
  // Row 3 was fetched with status 200, but its name is refused, so nothing is written and `error`
  // says why.
  EXPECT_FALSE(report.fetches[3].written);
  EXPECT_FALSE(report.fetches[3].error.empty());
  EXPECT_EQ(FetchFailure(report.fetches[0]), "");
  EXPECT_EQ(FetchFailure(report.fetches[2]), "the connection was refused or the host is unreachable");
  EXPECT_EQ(FetchFailure(report.fetches[3]), "fetched, but not written: not a plain file name");
  // Of four fetches, two were written.
  EXPECT_EQ(report.failed(), 2);
  // The refused name "../e.sdx" did not create a file beside the import folder.
  EXPECT_FALSE(fs::exists(dir_.path() / "e.sdx"));
  // The import refuses the same row again; it is the fifth line of the index, counting the header.
  EXPECT_EQ(report.import.refusedNames,
            (std::vector<std::string>{"satcodx.imp line 5: '../e.sdx' is not a plain file name"}));
  EXPECT_EQ(captions_, (std::vector<std::string>{"Received : 1/4", "Received : 2/4", "Received : 3/4",
                                                 "Received : 4/4", "satcodx data"}));
  EXPECT_EQ(ImportFolder(), (std::vector<std::string>{"sat0.sdx", "sat1.sdx"}));  // no temporary files left
  EXPECT_EQ(SatelliteNames(), (std::vector<std::string>{"Sat 0(KU)", "Sat 1(KU)"}));
}

TEST_F(DownloadTest, MissingIndexEndsWithFileNotFound) {
  fs::remove(dir_.path() / "satcodx.imp");
  // The inner catch checks the message and then rethrows, so EXPECT_THROW still sees the type.
  EXPECT_THROW(
      {
        try {
          Run({true});
        } catch (const SatcodxError& e) {
          EXPECT_STREQ(e.what(), "File not found");
          throw;
        }
      },
      SatcodxError);
  // The index is read before any fetch, so its absence ends the download before a single request.
  EXPECT_EQ(server_.TotalRequests(), 0);
}

// Rows before a bad position are delivered, the bad one throws, and no row after it is read.
TEST(SelectionRows, RowsSuffixesAndABadPosition) {
  WorkDir dir;
  const std::string host = "127.0.0.1:18123";
  dir.Write("satcodx.imp",
            Index({IndexLine(host, "0192", "a.sdx", "Alpha 1"), IndexLine(host, "0130", "b.sdx", "Alpha 1"),
                   IndexLine(host, "3590", "c.sdx", "A name longer than twenty-five"),
                   IndexLine(host, "0005", "d.sdx", "Near"), IndexLine(host, "x192", "e.sdx", "Broken"),
                   IndexLine(host, "0100", "f.sdx", "Never reached")}));
  std::vector<SelectionRow> rows;
  try {
    ReadSelectionRows(dir.path(), [&](const SelectionRow& r) { rows.push_back(r); });
    FAIL() << "no exception";
  } catch (const SatcodxError& e) {
    EXPECT_STREQ(e.what(), "'x192' is not a valid integer value");
  }
  // Four rows reached addRow before "x192" threw; "Never reached" was not read.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].text, "Alpha 1 (E 19.2)");
  EXPECT_EQ(rows[1].text, "Alpha 1 (E 13)");
  // The name field is cut to the width the index header gives, and 3590 shows as " (E 359)"
  // because its tenths digit is 0.
  EXPECT_EQ(rows[2].text, "A name longer than twenty (E 359)");
  // Position "0005" is 5 tenths, shown as " (E 0.5)".
  EXPECT_EQ(rows[3].text, "Near (E 0.5)");
  EXPECT_EQ(rows[0].address, "127.0.0.1:18123/sdxpos/0192/a.sdx");
  EXPECT_EQ(rows[0].fileName, "a.sdx");
  EXPECT_EQ(rows[0].eastPosition, 192);
  EXPECT_EQ(rows[0].line, IndexLine(host, "0192", "a.sdx", "Alpha 1"));
}

}  // namespace
}  // namespace orvane::satcodx
