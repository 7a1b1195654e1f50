// The user-settings grid driven by keys: where the cursor goes and how each
// kind of item stores what is typed.
#include <gtest/gtest.h>

#include <string>

#include "config/editors.h"
#include "config/support/config_rig.h"
#include "config/user_settings_items.h"

namespace zvk::config {
namespace {

constexpr char kUp[] = "\x1b[A";
constexpr char kDown[] = "\x1b[B";
constexpr char kCtrlY[] = "\x19";

std::string Repeat(std::string_view key, int times) {
  std::string keys;
  for (int i = 0; i < times; ++i) {
    keys += key;
  }
  return keys;
}

TEST(UserSettingsTest, ANewConfigurationShowsItsDefaultsInEveryColumn) {
  test::ConfigRig rig;
  rig.record = ConfigRecord::Defaults("C:\\");
  rig.keyboard.Feed("\x1b");
  RunUserSettings(rig.session);
  EXPECT_EQ(rig.Row(10).substr(33),
            "0\xFA\xFA\xFA\xFA         0\xFA\xFA\xFA\xFA         0\xFA\xFA\xFA\xFA        \xDE");
  EXPECT_EQ(rig.Row(11).substr(33, 8), "........");
  EXPECT_EQ(rig.Row(15).substr(33, 3), "Yes");
  EXPECT_EQ(rig.Row(18).substr(61, 3), "No ");
  EXPECT_EQ(rig.Row(19).substr(33, 5), "65000");
  EXPECT_EQ(rig.Row(25), std::string(26, ' ') + "Local verified user security");
}

// A level of 0 with security updated leaves the door's callers at their
// level: the grid says so over each such column, and no more once it is set.
TEST(UserSettingsTest, AnUnsetSecurityLevelIsMarkedUntilALevelIsTyped) {
  test::ConfigRig rig;
  rig.record = ConfigRecord::Defaults("C:\\");
  rig.record.SetUpdateSecurityFlags(GridColumn::kLdVerified, false);
  rig.keyboard.Feed(std::string("\r") + kCtrlY + "20\r\x1b");
  RunUserSettings(rig.session);
  EXPECT_EQ(rig.Row(9).substr(33, 35), std::string(14, ' ') + "not set" + std::string(14, ' '));
  EXPECT_EQ(rig.Row(20).substr(6, 66),
            "   New Security Level 0 is not set: those callers keep their level");

  rig.record.SetNewSecurityLevel(GridColumn::kLdAutoUpgrade, 30);
  rig.keyboard.Feed("\x1b");
  RunUserSettings(rig.session);
  EXPECT_EQ(rig.Row(9).substr(33, 35), std::string(35, ' '));
  EXPECT_EQ(rig.Row(20).substr(6, 66), std::string(66, ' '));
}

TEST(UserSettingsTest, TheCursorWrapsAndEachItemStoresByItsRule) {
  test::ConfigRig rig;
  rig.record = ConfigRecord::Defaults("C:\\");
  // Up from item 1 wraps to 28 (exemption); Down from 28 wraps to 1; then on
  // to item 22 (user group, Local) and item 27 (hang-up toggle, LD Verified).
  rig.keyboard.Feed(std::string(kUp) + "\r" + kCtrlY + "65400\r" + kDown + "\r" + kCtrlY +
                    "70000\r" + Repeat(kDown, 21) + "\r" + kCtrlY + "65400\r" + Repeat(kDown, 5) +
                    " \x1b");
  RunUserSettings(rig.session);
  EXPECT_EQ(rig.record.ExemptionLevel(), 65400);
  EXPECT_EQ(rig.record.NewSecurityLevel(GridColumn::kLocalVerified), 4464);
  EXPECT_EQ(rig.record.NewUserGroup(GridColumn::kLocalVerified), 65400);
  EXPECT_TRUE(rig.record.HangUpAfterUpgrade(GridColumn::kLdVerified));
  EXPECT_EQ(rig.Row(25), std::string(21, ' ') + "Press ENTER or SPACE to toggle setting");
}

TEST(UserSettingsTest, FlagStringsOfTheEditedColumnAreUpperCasedAndPadded) {
  test::ConfigRig rig;
  rig.record = ConfigRecord::Defaults("C:\\");
  rig.record.SetGridFlags(GridColumn::kLdAutoUpgrade, 3, "x");
  rig.keyboard.Feed(Repeat(kDown, 6) + "\r" + kCtrlY + "-x\r\x1b");
  RunUserSettings(rig.session);
  EXPECT_EQ(rig.record.GridFlags(GridColumn::kLdAutoUpgrade, 1), "-X......");
  EXPECT_EQ(rig.record.GridFlags(GridColumn::kLdAutoUpgrade, 3), "X.......");
  EXPECT_EQ(rig.record.GridFlags(GridColumn::kLdVerified, 1), "........");
}

}  // namespace
}  // namespace zvk::config
