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
  EXPECT_EQ(rig_.record.UserFilePath(), "c:\\ra\\");
  EXPECT_EQ(rig_.record.LogFileName(), "ZARVIK.LOG");
}

// Linux names and program arguments differ by case: every path and command
// field keeps what was typed.
TEST_F(MenusTest, PathAndCommandFieldsKeepTheCaseTyped) {
  struct Case {
    const char* name;
    int window;  // 4 System Paths, 5 Definable Screens
    int field;
    const char* typed;
    std::string (ConfigRecord::*get)() const;
    const char* stored;
  };
  const Case cases[] = {
      {"Editor", 4, 5, "/usr/bin/Joe -N:*N Msg.Txt", &ConfigRecord::EditorCommand,
       "/usr/bin/Joe -N:*N Msg.Txt"},
      {"Editor, DOS", 4, 5, "c:\\edit\\Qedit.exe *N", &ConfigRecord::EditorCommand,
       "c:\\edit\\Qedit.exe *N"},
      {"Msgbase", 4, 2, "c:\\ra\\MsgBase", &ConfigRecord::MsgBasePath, "c:\\ra\\MsgBase"},
      {"BBS System", 4, 1, "c:\\Ra", &ConfigRecord::BbsSystemPath, "c:\\Ra\\"},
      {"Log File", 4, 4, "/var/log/Zarvik.Log", &ConfigRecord::LogFileName, "/var/log/Zarvik.Log"},
      {"Tutor #1", 5, 2, "Screens/Tutor1", &ConfigRecord::Tutor1Screen, "Screens/Tutor1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rig_.record = ConfigRecord::Defaults("C:\\DOOR\\");
    rig_.session.menuMemory = {1, 1, 1, 1, 1, 1};
    std::vector<std::string> steps(static_cast<std::size_t>(c.window - 1), kDown);
    steps.push_back(kEnter);
    steps.insert(steps.end(), static_cast<std::size_t>(c.field - 1), kDown);
    steps.insert(steps.end(), {kEnter, kCtrlY, c.typed, kEnter, kEsc});
    steps.insert(steps.end(), static_cast<std::size_t>(c.window - 2), kUp);
    steps.push_back(kEnter);  // Exit Without Save
    EXPECT_EQ(Run(steps), 0);
    EXPECT_EQ((rig_.record.*c.get)(), c.stored);
  }
}

// A directory field keeps its last place for the closing separator, so a
// path typed to the field's end is stored with it rather than cut.
TEST_F(MenusTest, DirectoryFieldsLeaveRoomForTheirSeparator) {
  const std::string typed = "/" + std::string(70, 'u');
  std::vector<std::string> steps = {kDown,  kDown, kDown,  kEnter,  // System Paths
                                    kDown,  kDown, kEnter, kCtrlY, typed,
                                    kEnter, kEsc,  kUp,    kUp,    kEnter};
  EXPECT_EQ(Run(steps), 0);
  EXPECT_EQ(rig_.record.UserFilePath(), "/" + std::string(62, 'u') + "/");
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

// Modem > Text Messages stores through the configuration's keys: what the
// door could not use is refused in a message and the old value kept.
TEST_F(MenusTest, TextMessageSettingsAreCheckedAsTheyAreStored) {
  std::vector<std::string> steps = {kLeft,
                                    kLeft,
                                    kDown,
                                    kDown,
                                    kEnter,  // Modem > Text Messages
                                    kEnter,
                                    kEnter,  // Sender: Modem, Program
                                    kDown,
                                    kDown,
                                    kEnter,
                                    kCtrlY,
                                    "send %NUMBER% %TEXT%",
                                    kEnter,  // Program
                                    kDown,
                                    kDown,
                                    kEnter,
                                    kCtrlY,
                                    "44",
                                    kEnter,  // Country Code
                                    kDown,
                                    kDown,
                                    kDown,
                                    kEnter,
                                    kCtrlY,
                                    "no code here",
                                    kEnter,
                                    kEnter,  // Template
                                    kDown,
                                    kDown,
                                    kEnter,
                                    kCtrlY,
                                    "75",
                                    kEnter,
                                    kEnter,  // Code Minutes
                                    kUp,
                                    kEnter,
                                    kCtrlY,
                                    "7",
                                    kEnter,  // Daily Limit
                                    kEsc,
                                    kRight,
                                    kRight};
  steps.insert(steps.end(), kQuit.begin(), kQuit.end());
  EXPECT_EQ(Run(steps), 0);
  EXPECT_EQ(rig_.record.TextSender(), 2);
  EXPECT_EQ(rig_.record.TextProgram(), "send %NUMBER% %TEXT%");
  EXPECT_EQ(rig_.record.TextCountryCode(), "44");
  EXPECT_EQ(rig_.record.TextTemplate(), "");
  EXPECT_EQ(rig_.record.TextCodeMinutes(), 0);
  EXPECT_EQ(rig_.record.TextDailyLimit(), 7);
}

}  // namespace
}  // namespace zvk::config
