// orvane-cli db create and db merge.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "cli/tests/cli_run.h"

namespace {

using cli_test::Result;

class DbMergeCli : public cli_test::ScratchFolderTest {
 protected:
  std::string Path(const std::string& name) const { return (dir / name).string(); }
  void Write(const std::string& name, const std::string& content) const {
    std::ofstream(dir / name, std::ios::binary) << content;
  }
};

TEST_F(DbMergeCli, CreateWritesAnEmptyDatabase) {
  const Result made = Cli("db create e.tpd");
  ASSERT_EQ(made.status, 0) << made.out;
  EXPECT_EQ(made.out, "wrote an empty database to e.tpd\n");
  EXPECT_EQ(std::filesystem::file_size(Path("e.tpd")), 65536u);
  const Result shown = Cli("db show e.tpd");
  EXPECT_EQ(shown.out,
            "All Satellites (0), All TPs(0), All define channels(0), Current satellite define chanenls(0)\n");
  const Result checked = Cli("db check e.tpd");
  EXPECT_EQ(checked.status, 0) << checked.out;

  std::filesystem::create_directory(Path("folder"));
  const Result refused = Cli("db create folder");
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.out.find("Could not save folder: not a regular file"), std::string::npos) << refused.out;
}

}  // namespace
