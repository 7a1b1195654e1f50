#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/environment.h"
#include "platform/process.h"
#include "platform/support/helper_programs.h"
#include "platform/support/scratch_dir.h"

namespace zvk {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// The demo board's binary files are made by make_demo_board from the
// configuration defaults and the record builders; the committed copies must
// be what it makes today.
TEST(DemoBoardTest, CommittedBinaryFilesMatchTheGenerator) {
  test::ScratchDir scratch;
  platform::DosError error = platform::dos::kOk;
  const std::optional<int> exitCode =
      platform::RunProgram(test::HelperProgram("make_demo_board"), {scratch.Path()},
                           platform::Environment::FromProcess(), {}, error);
  ASSERT_EQ(exitCode, 0);
  for (const char* name : {"ZARVIK.CFG", "USERS.BBS", "LOCDIAL.DAT", "EXITINFO.BBS"}) {
    const std::string committed = ReadFile(std::string(ZVK_SOURCE_DIR) + "/examples/demo/" + name);
    EXPECT_FALSE(committed.empty()) << name;
    EXPECT_TRUE(committed == scratch.Read(name))
        << name << " differs: run make_demo_board examples/demo";
  }
}

}  // namespace
}  // namespace zvk
