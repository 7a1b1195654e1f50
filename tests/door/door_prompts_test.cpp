/*
 * Drives the door's prompt screens through a DoorHarness, which feeds caller or local keys at set
 * fake-clock times and records both the caller's terminal and the local screen. The menu tests
 * build four items at column 29 of row 9 and check three things: the returned choice, the colours
 * of the highlight bar, and how long a choice takes. The yes/no and horizontal menu tests check
 * the line the menu leaves behind. The WaitForInput tests check the minute countdown, and the
 * EndIfCarrierLost tests check that a hang-up ends the door. Run gives std::nullopt when the code
 * returns normally and 0 when the door ends.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "console/console.h"
#include "door/screens/caller_dialogue.h"
#include "door/screens/prompts.h"
#include "door/screens/screens.h"
#include "door/support/door_harness.h"

namespace zvk {
namespace {

using test::DoorHarness;
using test::DoorHarnessOptions;

// Fake-clock milliseconds per second; every key time and wait below is a multiple of it.
constexpr platform::Millis kSecond = 1000;

// The main menu's items, at column 29 of row 9.
int MainMenuLike(Door& door) {
  // The items are laid out from the cursor, as the horizontal menu test also shows, so the cursor
  // is placed before they are set; they end up on rows 9 to 12.
  door.io.console.ConsoleGotoXY(29, 9);
  SetMenuItem(door, 1, "Call Back Verification", 'C');
  SetMenuItem(door, 2, "Online Tutorial", 'O');
  SetMenuItem(door, 3, "Program Information", 'P');
  SetMenuItem(door, 4, "Quit Program", 'Q');
  // The count must match the items set. True stacks them down the screen and false lays them along
  // the line. The result is the chosen item's number, or 0 on escape.
  return ChoiceMenu(door, 4, true);
}

int RunMainMenu(DoorHarness& harness) {
  // -1 is neither an item number nor the escape result 0, so a lambda that never ran fails the
  // check.
  int result = -1;
  // An ended door would make Run return its exit code instead of std::nullopt.
  EXPECT_EQ(harness.Run([&] { result = MainMenuLike(harness.door); }), std::nullopt);
  return result;
}

struct MenuCase {
  std::string keys;
  int result;
};

// gtest prints a case with this in failure messages; only the typed keys are shown.
void PrintTo(const MenuCase& c, std::ostream* out) {
  *out << testing::PrintToString(c.keys);
}

class CallerInMainMenuTest : public testing::TestWithParam<MenuCase> {};

TEST_P(CallerInMainMenuTest, ChoosesMovesAndEscapes) {
  DoorHarness harness;
  harness.CallerTypesAt(kSecond, GetParam().keys);
  EXPECT_EQ(RunMainMenu(harness), GetParam().result);
}

// Five Downs from item 1 go 2, 3, 4, wrap to 1 and then land on 2. A second ESC right after the
// first escapes with 0, and ESC [ C then ESC [ D leave the first item chosen.
INSTANTIATE_TEST_SUITE_P(
    Keys, CallerInMainMenuTest,
    testing::Values(MenuCase{"\r", 1}, MenuCase{"\x1B[B\r", 2}, MenuCase{"\x1B[b\r", 2},
                    // Up on the first item goes to the last, Down on the last to the first.
                    MenuCase{"\x1B[A\r", 4}, MenuCase{"\x1B[A\x1B[B\r", 1},
                    MenuCase{"\x1B[B\x1B[B\x1B[B\x1B[B\x1B[B\r", 2},
                    // Hot keys in either case; a typed capital P or H is no arrow.
                    MenuCase{"p", 3}, MenuCase{"P", 3}, MenuCase{"H\r", 1}, MenuCase{"o", 2},
                    MenuCase{"Q", 4},
                    // Other keys and ESC with another letter than [ are ignored.
                    MenuCase{"z\x1B"
                             "x\r",
                             1},
                    MenuCase{"\x1B\x1B", 0}, MenuCase{"\x1B[C\x1B[D\r", 1}));

class SysOpInMainMenuTest : public testing::TestWithParam<MenuCase> {};

TEST_P(SysOpInMainMenuTest, ChoosesMovesAndEscapes) {
  DoorHarness harness;
  // The SysOp's single ESC escapes at once, whereas the caller's lone ESC waits for what follows.
  harness.LocalKeysAt(kSecond, GetParam().keys);
  EXPECT_EQ(RunMainMenu(harness), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(Keys, SysOpInMainMenuTest,
                         testing::Values(MenuCase{"\x1B[B\r", 2}, MenuCase{"\x1B[A\r", 4},
                                         MenuCase{"p", 3}, MenuCase{"P", 3}, MenuCase{"\x1B", 0}));

// ESC, [ and B arrive 19 s and 10 s apart and still combine into one Down, so item 2 is chosen
// only after the Enter at 40 s.
TEST(ChoiceMenuTest, ALoneEscFromTheCallerWaitsForTheNextCharacter) {
  DoorHarness harness;
  harness.CallerTypesAt(kSecond, "\x1B");
  harness.CallerTypesAt(20 * kSecond, "[");
  harness.CallerTypesAt(30 * kSecond, "B");
  harness.CallerTypesAt(40 * kSecond, "\r");
  const platform::Millis start = harness.clock.Monotonic();

  EXPECT_EQ(RunMainMenu(harness), 2);
  EXPECT_GE(harness.clock.Monotonic() - start, 40 * kSecond);
}

TEST(ChoiceMenuTest, DrawsTheBarOnTheSelectedItem) {
  DoorHarness harness;
  harness.CallerTypesAt(kSecond, "\x1B[B\x1B[B\x1B[A\r");

  EXPECT_EQ(RunMainMenu(harness), 2);

  test::CallerTerminal& caller = harness.Caller();
  EXPECT_EQ(caller.Row(9), std::string(28, ' ') + "(Call Back Verification)");
  EXPECT_EQ(caller.Row(10), std::string(28, ' ') + "(Online Tutorial)");
  EXPECT_EQ(caller.Row(12), std::string(28, ' ') + "(Quit Program)");
  // Highlight: header text 11 on header background 1; the rest by class.
  EXPECT_EQ(caller.ColourAt(30, 10).Attribute(), 0x1B);
  // Columns 30 and 44 are the first and last letters of "Online Tutorial" (30 + 15 - 1), so the
  // bar covers the whole text.
  EXPECT_EQ(caller.ColourAt(44, 10).Attribute(), 0x1B);
  // On unselected rows the first letter, the hot key here, takes colourSlots[7] and the following
  // letters take colourSlots[8].
  EXPECT_EQ(caller.ColourAt(30, 9).Attribute(), harness.door.caller.colourSlots[7]);
  EXPECT_EQ(caller.ColourAt(31, 9).Attribute(), harness.door.caller.colourSlots[8]);
  EXPECT_EQ(caller.ColourAt(30, 11).Attribute(), harness.door.caller.colourSlots[7]);
  // The local screen gets the same bar.
  EXPECT_EQ(harness.LocalAttribute(30, 10), 0x1B);
  EXPECT_EQ(harness.LocalRow(11), std::string(28, ' ') + "(Program Information)");
}

TEST(ChoiceMenuTest, AHotKeyHighlightsItsItemAndPausesBeforeReturning) {
  DoorHarness harness;
  harness.CallerTypesAt(kSecond, "q");
  const platform::Millis start = harness.clock.Monotonic();

  EXPECT_EQ(RunMainMenu(harness), 4);

  // The key comes at 1 s, and the menu then shows the highlighted choice for at least 250 ms
  // before it returns.
  EXPECT_GE(harness.clock.Monotonic() - start, kSecond + 250);
  EXPECT_EQ(harness.Caller().ColourAt(30, 12).Attribute(), 0x1B);
}

TEST(ChoiceMenuTest, TheLastItemWithAMatchingHotKeyWins) {
  DoorHarness harness;
  SetMenuItem(harness.door, 1, "First", 'X');
  SetMenuItem(harness.door, 2, "Second", 'x');
  SetMenuItem(harness.door, 3, "Third", 'T');
  harness.CallerTypesAt(kSecond, "X");
  int result = -1;
  // The typed X matches both 'X' and 'x' because hot keys ignore case, and item 2 wins as the
  // later match.
  harness.Run([&] { result = ChoiceMenu(harness.door, 3, true); });
  EXPECT_EQ(result, 2);
}

struct YesNoCase {
  std::string keys;
  bool yes;
  EscapeMeans escape = EscapeMeans::kNo;
};

void PrintTo(const YesNoCase& c, std::ostream* out) {
  *out << testing::PrintToString(c.keys);
}

class YesNoTest : public testing::TestWithParam<YesNoCase> {};

TEST_P(YesNoTest, AnswersYesForYesAndForEscWhenEscMeansYes) {
  DoorHarness harness;
  harness.CallerTypesAt(kSecond, GetParam().keys);
  // Starting from the opposite answer makes an unchanged value fail.
  bool yes = !GetParam().yes;
  harness.Run([&] { yes = AskYesNo(harness.door, "Sure? ", GetParam().escape); });
  EXPECT_EQ(yes, GetParam().yes);
  // The menu is gone; the cursor is back where it began.
  EXPECT_EQ(harness.Caller().Row(1), "Sure?");
  EXPECT_EQ(harness.LocalRow(1), "Sure?");
  // Column 7 is just past "Sure? " (6 characters).
  EXPECT_EQ(harness.Caller().CursorColumn(), 7);
}

// Enter takes the first item, YES, and Right moves to NO. Two Lefts from YES wrap to NO and then
// back to YES.
INSTANTIATE_TEST_SUITE_P(Keys, YesNoTest,
                         testing::Values(YesNoCase{"y", true}, YesNoCase{"\r", true},
                                         YesNoCase{"N", false}, YesNoCase{"\x1B\x1B", false},
                                         YesNoCase{"\x1B\x1B", true, EscapeMeans::kYes},
                                         YesNoCase{"n", false, EscapeMeans::kYes},
                                         YesNoCase{"\x1B[C\r", false},
                                         YesNoCase{"\x1B[D\x1B[D\r", true},
                                         // A typed M or K is no arrow; P is no key.
                                         YesNoCase{"MP\r", true}));

TEST(ChoiceMenuTest, DrawsAHorizontalMenuAlongTheLine) {
  DoorHarness harness;
  // The prompt is printed first, so the items follow it on row 1.
  StyledPrint(harness.door, "Sure? ", 80);
  SetMenuItem(harness.door, 1, "YES", 'Y');
  SetMenuItem(harness.door, 2, "NO", 'N');
  // Look at the screen while the menu waits.
  std::string shown;
  // Sampled at 1 s, while the menu still waits for the Enter at 2 s.
  harness.clock.Schedule(kSecond, [&] { shown = harness.Caller().Row(1); });
  harness.CallerTypesAt(2 * kSecond, "\r");
  harness.Run([&] { ChoiceMenu(harness.door, 2, false); });
  EXPECT_EQ(shown, "Sure? (YES) (NO)");
}

TEST(WaitForInputTest, CountsAMinuteAtOnceAndThenEachNewMinute) {
  DoorHarness harness;
  ScreenReset(harness.door);
  harness.CallerTypesAt(100, "a");

  // The first call counts a minute at once, and the key at 100 ms then ends the wait.
  WaitForInput(harness.door);

  EXPECT_EQ(harness.door.minutesLeft, 59);
  EXPECT_EQ(harness.door.prompts.minuteStamp, "09:05");
  // The status row shows the minutes left as five digits from its 71st character.
  EXPECT_EQ(harness.LocalRow(25).substr(70), "TL=00059");

  WaitForInput(harness.door);  // the key is still waiting, same minute
  EXPECT_EQ(harness.door.minutesLeft, 59);

  // A new wall-clock minute makes the stamp differ, and that counts the next minute.
  harness.clock.SetNow({1996, 3, 14, 9, 6, 0, 0, 4});
  WaitForInput(harness.door);
  EXPECT_EQ(harness.door.minutesLeft, 58);
  EXPECT_EQ(harness.door.prompts.minuteStamp, "09:06");
}

TEST(WaitForInputTest, KeepsTheCursorWhereItWas) {
  DoorHarness harness;
  harness.console.ConsoleGotoXY(12, 7);
  harness.LocalKeysAt(100, "a");
  WaitForInput(harness.door);
  // Whatever WaitForInput draws, the cursor ends where it was placed.
  EXPECT_EQ(harness.screen.CursorColumn(), 12);
  EXPECT_EQ(harness.screen.CursorRow(), 7);
}

TEST(WaitForInputTest, EndsTheDoorWhenTheLastMinuteIsUsedUp) {
  // With one minute, the minute counted at once reaches 0 and ends the door with 0.
  DoorHarness harness({.minutesLeft = 1});
  PrintLine(harness.door, "Something");
  // Only output after this point is checked, so the earlier line does not count.
  const std::size_t before = harness.ToCaller().size();
  harness.CallerTypesAt(100, "a");

  EXPECT_EQ(harness.Run([&] { WaitForInput(harness.door); }), 0);

  EXPECT_EQ(harness.door.minutesLeft, 0);
  EXPECT_EQ(harness.LocalRow(1), "");
  // The caller is sent only ANSI codes after the earlier line.
  EXPECT_EQ(DoorHarness::WithoutAnsi(harness.ToCaller().substr(before)), "");
}

TEST(WaitForInputTest, EndsTheDoorInAMenuWhenTimeRunsOut) {
  DoorHarness harness({.minutesLeft = 2});
  // Starting at 09:05:07, the second minute is counted at 09:06:00, 53 s later.
  const platform::Millis start = harness.clock.Monotonic();

  EXPECT_EQ(harness.Run([&] { MainMenuLike(harness.door); }), 0);

  // 09:05:07 counts the first minute, 09:06:00 the second.
  const platform::Millis waited = harness.clock.Monotonic() - start;
  EXPECT_GE(waited, 52 * kSecond);
  EXPECT_LT(waited, 61 * kSecond);
}

TEST(EndIfCarrierLostTest, ALostCallerEndsTheDoorWithALocalMessage) {
  DoorHarness harness;
  harness.CallerHangsUpAt(5 * kSecond);
  std::vector<std::string> localRows;
  // Local row 24 is sampled every 100 ms, because the message is shown only before the door ends.
  std::function<void()> sample = [&] {
    localRows.push_back(harness.LocalRow(24));
    harness.clock.Schedule(100, sample);
  };
  harness.clock.Schedule(100, sample);

  EXPECT_EQ(harness.Run([&] { MainMenuLike(harness.door); }), 0);

  EXPECT_NE(std::find(localRows.begin(), localRows.end(), "Carrier LOST! Message Aborted!"),
            localRows.end());
  // Nothing containing "Carrier" is sent down the line.
  EXPECT_EQ(harness.line.FromDoor().find("Carrier"), std::string::npos);
  EXPECT_FALSE(harness.door.log.IsOpen());
}

TEST(EndIfCarrierLostTest, AnIdleMenuSeesTheLostCarrierWithinASecond) {
  DoorHarness harness;
  harness.console.SetInactivityLimit(0);
  harness.CallerHangsUpAt(10 * 60 * kSecond);
  const platform::Millis start = harness.clock.Monotonic();
  EXPECT_EQ(harness.Run([&] { MainMenuLike(harness.door); }), 0);
  EXPECT_GE(harness.clock.Monotonic() - start, 10 * 60 * kSecond);
  // Seen within a second, then a second for the local message.
  EXPECT_LE(harness.clock.Monotonic() - start, 10 * 60 * kSecond + 2000);
}

TEST(EndIfCarrierLostTest, LocalModeNeverLosesItsCarrier) {
  // Without a remote line a hang-up is ignored, and EndIfCarrierLost returns normally.
  DoorHarness harness({.remote = false});
  harness.line.CallerHangsUp();
  EXPECT_EQ(harness.Run([&] { EndIfCarrierLost(harness.door); }), std::nullopt);
}

TEST(PromptKeyTest, TakesAKeyFromEitherSide) {
  DoorHarness harness;
  harness.CallerTypesAt(kSecond, "k");
  EXPECT_EQ(PromptKey(harness.door, " Press A Key To Continue ... "), 'k');
  harness.LocalKeysAt(kSecond, "l");
  EXPECT_EQ(PromptKey(harness.door, " Again ... "), 'l');
  // Both prompts stay on row 1 one after the other, and the keys are not echoed.
  EXPECT_EQ(harness.Caller().Row(1), " Press A Key To Continue ...  Again ...");
}

}  // namespace
}  // namespace zvk
