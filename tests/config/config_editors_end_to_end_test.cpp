// The real ZVKCFG in a terminal: the editors of the Manager, Colors and Access
// menus, checked on the files they write, and the door reading those files.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "door/support/verification_rig.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/support/scratch_dir.h"
#include "platform/support/tmux_session.h"
#include "shared/callback_hours.h"
#include "shared/config_record.h"
#include "shared/local_call_table.h"

namespace zvk {
namespace {

// Drives ZVKCFG through tmux key by key and checks both the screen and the files it writes: the
// local call table, the callback hour grid, colours, and user flags and numbers. The fixture
// starts the program in an empty scratch directory and leaves it on the main menu. Each test walks
// on from there with KeysThen, which pairs keys with a text that shows they took effect. Each test
// then reads the written file directly or through SaveAndExit. Two tests then hand the written
// data to door-side functions to check they read it the same way. kDots is twenty middle dots, the
// way an empty table field is drawn on screen.
const std::string kDots =
    "\u00B7\u00B7\u00B7\u00B7\u00B7\u00B7\u00B7\u00B7\u00B7\u00B7"
    "\u00B7\u00B7\u00B7\u00B7\u00B7\u00B7\u00B7\u00B7\u00B7\u00B7";

// Reads the whole file as bytes; a missing file yields an empty string, so size checks on it fail
// instead of throwing.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// Polls until check() holds or ten seconds pass.
template <class Check>
bool Eventually(Check check) {
  // 500 tries 20 ms apart make the ten seconds. The last check after the loop still counts a
  // condition that turns true during the final sleep.
  for (int i = 0; i < 500; ++i) {
    if (check()) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return check();
}

// ZVKCFG started in an empty directory, past the first run's notice.
class ZvkcfgEditorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without tmux the test is skipped, not failed.
    if (!test::HaveTmux()) {
      GTEST_SKIP() << "tmux is not installed";
    }
    const std::string program = std::string(ZVK_BINARY_DIR) + "/ZVKCFG";
    // The shell runs the program with RA removed from its environment, then keeps the pane alive
    // with sleep so the screen can still be captured after ZVKCFG exits.
    ASSERT_TRUE(
        tmux_.Start("cd '" + scratch_.Path() + "' && env -u RA '" + program + "'; exec sleep 600"));
    // A fresh directory always shows the first run's notice. Enter leaves it for the main menu,
    // whose help line for Save & Exit shows the System pull-down is open on that item.
    ASSERT_TRUE(tmux_.WaitForText("Press ENTER to continue")) << Screen();
    Keys({"Enter"});
    ASSERT_TRUE(tmux_.WaitForText("Save current settings and exit configuration")) << Screen();
  }

  std::string Screen() const { return tmux_.Capture(false); }
  void Keys(const std::vector<std::string>& keys) { ASSERT_TRUE(tmux_.SendKeys(keys)); }
  // Sends keys, then waits for text to show.
  void KeysThen(const std::vector<std::string>& keys, const std::string& text) {
    Keys(keys);
    ASSERT_TRUE(tmux_.WaitForText(text)) << "waiting for " << text << "\n" << Screen();
  }
  // From the System pull-down: Save & Exit, and the record it wrote.
  ConfigRecord SaveAndExit() {
    // Needs the System pull-down open on Save & Exit, which each test arranges by waiting for that
    // help text first. The load uses EXPECT, so a bad file is reported but the test goes on with
    // whatever Load left in the record.
    KeysThen({"Enter"}, "Thank you for using");
    ConfigRecord record;
    EXPECT_EQ(record.Load(files_, scratch_ / "ZARVIK.CFG").status, ConfigLoadStatus::kOk);
    return record;
  }
  std::vector<std::string> Repeat(const std::string& key, int times) {
    // A vector holding key the given number of times, for runs of arrow or Tab presses.
    return std::vector<std::string>(static_cast<std::size_t>(times), key);
  }

  test::ScratchDir scratch_;
  // Declared after scratch_ so the directory exists before the session is built from it; members
  // are constructed in declaration order.
  test::TmuxSession tmux_{scratch_};
  platform::FileSystem files_;
};

// Counts rows that contain line anywhere, not rows equal to it.
int CountLines(const std::string& text, const std::string& line) {
  int count = 0;
  std::istringstream lines(text);
  for (std::string row; std::getline(lines, row);) {
    count += row.find(line) != std::string::npos ? 1 : 0;
  }
  return count;
}

TEST_F(ZvkcfgEditorsTest, LocalCallManagerCreatesTheTableWritesEditsAtOnceAndInserts) {
  const std::string table = scratch_ / "LOCDIAL.DAT";
  KeysThen({"Right"}, "Local call prefix definition editor");
  KeysThen({"Enter"}, "Press ENTER to edit current record");
  // Opening the manager creates the table at once: fifteen records of 512 bytes each. The screen
  // lists fifteen empty rows of two dotted fields.
  EXPECT_EQ(ReadFile(table).size(), 15u * 512);
  EXPECT_EQ(CountLines(Screen(), " " + kDots + " " + kDots), 15) << Screen();

  // Enter opens the current record, and each later Enter stores one field: match 555- and
  // replacement 9-. The record is written with no save step, so the test polls the file itself.
  Keys({"Enter", "5", "5", "5", "-", "Enter", "9", "-", "Enter"});
  ASSERT_TRUE(Eventually([&] {
    const auto entries = ReadLocalCallEntries(files_, table);
    return entries.at(0).LocalMatch() == "555-" && entries.at(0).LocalReplace() == "9-";
  })) << Screen();
  ASSERT_TRUE(tmux_.WaitForText(" 555-"));

  // IC is tmux's Insert key. It adds one record, so the file grows from 15 to 16 records of 512
  // bytes. The list still shows fifteen blank rows, now records 2 to 16, so 555- is no longer
  // visible.
  Keys({"IC"});
  ASSERT_TRUE(Eventually([&] { return ReadFile(table).size() == 16u * 512; }));
  ASSERT_TRUE(Eventually([&] { return Screen().find(" 555-") == std::string::npos; }))
      << "records 2-16 are shown\n"
      << Screen();
  EXPECT_EQ(CountLines(Screen(), " " + kDots + " " + kDots), 15) << Screen();

  // The door dials the number the way the new entry says.
  test::VerificationRig rig;
  // The door reads the table from its own DOS-style path inside the rig, so the bytes ZVKCFG wrote
  // are copied there unchanged.
  rig.harness.WriteFile("C:\\ZARVIK\\LOCDIAL.DAT", ReadFile(table));
  rig.SetNumbers("555-123-4567", "555-123-4567");
  rig.CallerConsents();
  rig.harness.line.ScriptDial(test::DialOutcome::Connect());
  rig.CallerLogsIn({"secret"});
  EXPECT_EQ(rig.RunVerification(), 0);
  ASSERT_EQ(rig.harness.line.Dialled().size(), 1u);
  // 555-123-4567 starts with the match 555-, which is replaced by 9-, so the dialled string ends
  // in 9-123-4567.
  EXPECT_EQ(rig.harness.line.Dialled()[0], "T9-123-4567");
}

TEST_F(ZvkcfgEditorsTest, AnHourSlotToggledInTheGridOpensTheDoorsCallbackWindow) {
  KeysThen({"Right", "Down", "Down"}, "Long distance call back hours setup");
  KeysThen({"Enter"}, "Use SPACE/ENTER to toggle CallHours");
  // Thursday (day 5), slot 37: 18:00-18:29.
  std::vector<std::string> keys = Repeat("Down", 4);
  for (const auto& key : Repeat("Tab", 18)) {
    keys.push_back(key);
  }
  keys.push_back("Enter");
  Keys(keys);
  // Exactly one filled square on screen means exactly one slot was toggled.
  ASSERT_TRUE(Eventually([&] { return CountLines(Screen(), "\u25A0") == 1; })) << Screen();
  KeysThen({"Escape"}, "Long distance call back hours setup");
  KeysThen({"Left"}, "Save current settings and exit configuration");
  const ConfigRecord record = SaveAndExit();

  // The grid starts at offset 1379 with 48 half-hour slots per day. Day index 4 is the fifth row,
  // and slot index 36 is 36 × 30 minutes = 18:00, so the byte is 1379 + 192 + 36 = 1607.
  EXPECT_EQ(record.Image().U8(1379 + 4 * 48 + 36), 1);
  int enabled = 0;
  // 1379 to 1714 is 336 bytes, seven days of 48 slots, and only the one toggled byte may be set.
  for (std::size_t offset = 1379; offset <= 1714; ++offset) {
    enabled += record.Image().U8(offset);
  }
  EXPECT_EQ(enabled, 1);
  // Both clocks carry 4 in their last field, the same index as the toggled day's row. At 14:10
  // that day's only open slot is later, and the window expands to its start and to its end half an
  // hour on.
  platform::FakeClock afternoon(platform::LocalTime{1996, 3, 14, 14, 10, 0, 0, 4});
  EXPECT_FALSE(CallbackHourAllowed(record, afternoon));
  EXPECT_EQ(ExpandCallbackWindow("@Y-@Z", record, afternoon), "18:00-18:30");
  // 18:15 falls inside the 18:00 slot, so a callback is allowed.
  platform::FakeClock evening(platform::LocalTime{1996, 3, 14, 18, 15, 0, 0, 4});
  EXPECT_TRUE(CallbackHourAllowed(record, evening));
}

TEST_F(ZvkcfgEditorsTest, ColoursArePickedForABackgroundAndAForeground) {
  KeysThen({"Right", "Right", "Right"}, "Configure colours for screens displayed to the user");
  KeysThen({"Enter", "Down", "Down", "Down"}, "Colour of header background");
  KeysThen({"Enter"}, "[Header Background] Select color");
  // The background picker lists eight colours, so Black is there and White is not.
  EXPECT_NE(Screen().find("Black"), std::string::npos);
  EXPECT_EQ(Screen().find("White"), std::string::npos) << "eight backgrounds only";
  // Up then Enter picks the background read back below as OnlineColors(4) == 0.
  KeysThen({"Up", "Enter"}, "Colour of header background");
  KeysThen({"Up", "Up", "Up"}, "Colour of light header lines");
  KeysThen({"Enter"}, "[Lines (Light)] Select color");
  // Six Downs in the foreground list reach White, which the record holds as 15 in OnlineColors(1).
  KeysThen(Repeat("Down", 6), "White");
  KeysThen({"Enter"}, "Colour of light header lines");
  KeysThen({"Escape"}, "Configure colours for screens displayed to the user");
  KeysThen({"Left", "Left", "Left"}, "Save current settings and exit configuration");
  const ConfigRecord record = SaveAndExit();
  EXPECT_EQ(record.OnlineColors(4), 0);
  EXPECT_EQ(record.OnlineColors(1), 15);
  // Colour 2 is not edited here and keeps 1.
  EXPECT_EQ(record.OnlineColors(2), 1);
}

TEST_F(ZvkcfgEditorsTest, UserSettingsStoreFlagsAndNumbersByTheirRules) {
  KeysThen({"Left"}, "Configure user verification settings");
  KeysThen({"Enter"}, "Local verified user security");
  KeysThen({"Down"}, "Local verified user flagset 1");
  // The field is full of "." until it is cleared.
  KeysThen({"Enter", "C-y", "x", "-", "Enter"}, ": X-......");
  KeysThen(Repeat("Down", 17), "Press ENTER to edit subscription day setting");
  // 300 in a byte field keeps its low 8 bits: 300 − 256 = 44.
  Keys({"Enter", "C-y", "3", "0", "0", "Enter"});
  KeysThen(Repeat("Up", 18), "Local verified user security");
  // 65400 is above the capped word's ceiling, so the screen and the record show 65355.
  Keys({"Enter", "C-y", "6", "5", "4", "0", "0", "Enter"});
  ASSERT_TRUE(tmux_.WaitForText("65355")) << Screen();
  KeysThen({"Escape"}, "Configure user verification settings");
  KeysThen({"Right"}, "Save current settings and exit configuration");
  const ConfigRecord record = SaveAndExit();
  EXPECT_EQ(record.GridFlags(GridColumn::kLocalVerified, 1), "X-......");
  // Flagset 2 is not touched and stays all dots.
  EXPECT_EQ(record.GridFlags(GridColumn::kLocalVerified, 2), "........");
  EXPECT_EQ(record.SubscriptionDays(GridColumn::kLocalVerified), 44);
  EXPECT_EQ(record.NewSecurityLevel(GridColumn::kLocalVerified), 65355);
}

}  // namespace
}  // namespace zvk
