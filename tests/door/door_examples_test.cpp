// The service examples (systemd socket unit and service, logrotate file) pass
// the checks of the tools that read them, where those tools are installed.
#include <gtest/gtest.h>

#include "platform/environment.h"
#include "platform/process.h"

namespace zvk {
namespace {

TEST(ExamplesTest, TheSystemdUnitsAndTheLogrotateFilePassTheirToolsChecks) {
  platform::DosError error = platform::dos::kOk;
  const std::optional<int> exitCode = platform::RunProgram(
      "/bin/bash", {std::string(ZVK_SOURCE_DIR) + "/scripts/check_examples.sh"},
      platform::Environment::FromProcess(), {}, error);
  EXPECT_EQ(exitCode, 0) << "run: bash scripts/check_examples.sh";
}

}  // namespace
}  // namespace zvk
