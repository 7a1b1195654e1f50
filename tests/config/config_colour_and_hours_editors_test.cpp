// The colour pickers and the call-back hours grid driven by keys as the
// SysOp's terminal sends them.
#include <gtest/gtest.h>

#include <string>

#include "config/callback_hours_grid.h"
#include "config/editors.h"
#include "config/support/config_rig.h"

namespace zvk::config {
namespace {

// The escape sequences the terminal sends for Up, Down and End, and a lone Escape.
constexpr char kUp[] = "\x1b[A";
constexpr char kDown[] = "\x1b[B";
constexpr char kEnd[] = "\x1b[F";
constexpr char kEsc[] = "\x1b";

// Joins key sequences into one string for a single Feed.
std::string Keys(std::initializer_list<std::string_view> parts) {
  std::string keys;
  for (std::string_view part : parts) {
    keys += part;
  }
  return keys;
}

class ColourEditorsTest : public ::testing::Test {
 protected:
  // Each test starts from the default record, so the expected values below are the defaults.
  ColourEditorsTest() { rig_.record = ConfigRecord::Defaults("C:\\"); }
  test::ConfigRig rig_;
};

TEST_F(ColourEditorsTest, BlackIsStoredAsZeroAndThePickerOpensOnItAgain) {
  // Screen Background: Up from Blue wraps to Black. Opened again, the picker
  // stands on Black, so Enter at once keeps 0.
  rig_.keyboard.Feed(Keys({"\r", kUp, "\r", "\r", "\r", kEsc}));
  RunCallbackScreenColours(rig_.session);
  EXPECT_EQ(rig_.record.CallbackColors(1), 0);
}

TEST_F(ColourEditorsTest, EscInThePickerChangesNothing) {
  // Two Downs move within the picker, the first Esc closes it and the second leaves the screen.
  // The entry keeps its default of 9, and row 25 still holds the first entry's help line.
  rig_.keyboard.Feed(Keys({"\r", kDown, kDown, kEsc, kEsc}));
  RunOnlineScreenColours(rig_.session);
  EXPECT_EQ(rig_.record.OnlineColors(1), 9);
  EXPECT_EQ(rig_.Row(25), std::string(26, ' ') + "Colour of light header lines");
}

TEST_F(ColourEditorsTest, DefaultSettingsRestoreBothTables) {
  for (int i = 1; i <= 9; ++i) {
    rig_.record.SetOnlineColors(i, 14);
  }
  for (int i = 1; i <= 6; ++i) {
    rig_.record.SetCallbackColors(i, 2);
  }
  // One key is fed for the screen to read after it resets; the checks below prove the reset
  // happened.
  rig_.keyboard.Feed("x");
  RunDefaultColours(rig_.session);
  const ConfigRecord defaults = ConfigRecord::Defaults("C:\\");
  for (int i = 1; i <= 9; ++i) {
    EXPECT_EQ(rig_.record.OnlineColors(i), defaults.OnlineColors(i)) << i;
  }
  for (int i = 1; i <= 6; ++i) {
    EXPECT_EQ(rig_.record.CallbackColors(i), defaults.CallbackColors(i)) << i;
  }
  EXPECT_NE(rig_.Row(14).find("Colors have now been reset"), std::string::npos);
}

TEST(CallbackHoursEditorTest, ANewConfigurationIsAllOffAndSpaceOnTheLastSlotStaysThere) {
  test::ConfigRig rig;
  rig.record = ConfigRecord::Defaults("C:\\");
  rig.keyboard.Feed(kEsc);
  RunCallbackHoursEditor(rig.session);
  for (int day = 1; day <= kHoursDays; ++day) {
    for (int slot = 1; slot <= kHoursSlots; ++slot) {
      // Every slot of every day shows the unmarked character 0xF9.
      ASSERT_EQ(rig.screen.CellAt(SlotColumn(slot), DayRow(day)).character, 0xF9);
    }
  }
  std::string keys;
  // Six Downs take the cursor from day 1 to day 7 and End to slot 48. Byte 1714 is day 7, slot 48.
  for (int i = 0; i < 6; ++i) {
    keys += kDown;
  }
  rig.keyboard.Feed(Keys({keys, kEnd, " ", " ", kEsc}));
  RunCallbackHoursEditor(rig.session);
  // Two spaces mark and then unmark the same slot, and the cursor does not move off the last slot.
  EXPECT_EQ(rig.record.Image().U8(1714), 0) << "toggled twice in place";
  rig.keyboard.Feed(Keys({keys, kEnd, " ", kEsc}));
  RunCallbackHoursEditor(rig.session);
  EXPECT_EQ(rig.record.Image().U8(1714), 1);
  // Column 77, row 21 is SlotColumn(48), DayRow(7); 0xFE is what a marked slot shows.
  EXPECT_EQ(rig.screen.CellAt(77, 21).character, 0xFE);
}

}  // namespace
}  // namespace zvk::config
