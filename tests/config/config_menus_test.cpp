// The menu catalogue run in-process: keys typed step by step on the fake
// clock, the record checked when the utility has ended.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "config/menu_catalogue.h"
#include "config/support/config_rig.h"
#include "console/support/console_rig.h"

namespace zvk::config {
namespace {

constexpr char kUp[] = "\x1b[A";
constexpr char kDown[] = "\x1b[B";
constexpr char kRight[] = "\x1b[C";
constexpr char kLeft[] = "\x1b[D";
constexpr char kEsc[] = "\x1b";
constexpr char kEnter[] = "\r";
constexpr char kCtrlY[] = "\x19";

class MenusTest : public testing::Test {
 protected:
  MenusTest() { rig_.record = ConfigRecord::Defaults("C:\\DOOR\\"); }

  // Types each step 200 ms after the one before, runs the menus and returns
  // how the program ended.
  std::optional<int> Run(const std::vector<std::string>& steps) {
    platform::Millis at = 0;
    for (const std::string& step : steps) {
      at += 200;
      rig_.clock.Schedule(at, [this, step] { rig_.keyboard.Feed(step); });
    }
    return test::ProgramEndOf([this] { RunMenus(rig_.session); });
  }

  test::ConfigRig rig_;
};

// From the System pull-down on its first item: Exit Without Save.
const std::vector<std::string> kQuit = {kDown, kEnter};

TEST_F(MenusTest, PathsAreCleanedUpAfterAnEdit) {
  std::vector<std::string> steps = {kDown, kDown,  kDown,  kEnter,  // System Paths
                                    kDown, kDown,  kEnter, kCtrlY, "c:\\ra", kEnter,  // User File
                                    kDown, kEnter, kCtrlY, kEnter,  // Log File emptied
                                    kEsc};
  // Back on System Paths: up to Exit Without Save.
  steps.insert(steps.end(), {kUp, kUp, kEnter});
  EXPECT_EQ(Run(steps), 0);
  EXPECT_EQ(rig_.record.UserFilePath(), "C:\\RA\\");
  EXPECT_EQ(rig_.record.LogFileName(), "ZARVIK.LOG");
}

TEST_F(MenusTest, ActionsStepThroughTheirThreeValues) {
  std::vector<std::string> steps = {kRight, kUp, kEnter};  // Manager > Action Toggles
  for (int press = 0; press < 4; ++press) {
    steps.push_back(kEnter);  // Duplicate Number
  }
  steps.insert(steps.end(), {kDown, kEnter, kDown, kEnter, kEnter, kEsc, kLeft});
  steps.insert(steps.end(), kQuit.begin(), kQuit.end());
  EXPECT_EQ(Run(steps), 0);
  EXPECT_EQ(rig_.record.ActionDuplicateNumber(), AccountAction::kMarkForDeletion);
  EXPECT_EQ(rig_.record.ActionPreviouslyCalled(), AccountAction::kMarkForDeletion);
  EXPECT_EQ(rig_.record.ActionBadNumber(), AccountAction::kLockOut);
}

TEST_F(MenusTest, ToggleListsSwitchTheirFields) {
  const ConfigRecord before = rig_.record;
  // Access > Access Toggles: Auto validate LD and Check number log.
  std::vector<std::string> steps = {kLeft, kDown, kEnter, kEnter};
  steps.insert(steps.end(), {kDown, kDown, kDown, kDown, kEnter, kEsc});
  // Manager > SysOp Messages: No Auto Verify, the last item.
  steps.insert(steps.end(), {kRight, kRight, kUp, kUp, kEnter, kUp, kEnter, kEsc, kLeft});
  steps.insert(steps.end(), kQuit.begin(), kQuit.end());
  EXPECT_EQ(Run(steps), 0);
  EXPECT_EQ(rig_.record.AutoValidateLd(), !before.AutoValidateLd());
  EXPECT_EQ(rig_.record.CheckNumberLog(), !before.CheckNumberLog());
  EXPECT_EQ(rig_.record.WarnNoAutoVerify(), !before.WarnNoAutoVerify());
  EXPECT_EQ(rig_.record.LdCallback(), before.LdCallback());
}

TEST_F(MenusTest, ModemValuesFollowTheirStorageRules) {
  std::vector<std::string> steps = {kLeft,  kLeft,  kDown,  kEnter,          // Modem > Values
                                    kEnter, kCtrlY, "300",  kEnter,          // Call Attempts
                                    kDown,  kEnter, kCtrlY, "-1",   kEnter,  // Redial Delay
                                    kEsc,   kRight, kRight};
  steps.insert(steps.end(), kQuit.begin(), kQuit.end());
  EXPECT_EQ(Run(steps), 0);
  EXPECT_EQ(rig_.record.CallAttempts(), 44);
  EXPECT_EQ(rig_.record.RedialDelay(), 65355);
}

}  // namespace
}  // namespace zvk::config
