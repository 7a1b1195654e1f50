/*
 * Screen drawing of the door, checked through a DoorHarness that records both the bytes sent to
 * the caller, as an emulated terminal, and the local screen with its attributes. The tests cover
 * styled printing that colours each character by its class, the class of each byte, the two-tone
 * horizontal rule, the screen reset with its local status line, the page header from built-in text
 * or a header file, and twelve-hour time text. Colours come from the caller's colour slots in the
 * door's set-up values, which tests overwrite before drawing. ColourSequences counts the
 * colour-setting sequences sent, so a test can check that a colour is sent only when the class
 * changes.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "console/console.h"
#include "door/screens/page_header.h"
#include "door/screens/screens.h"
#include "door/support/door_harness.h"

namespace zvk {
namespace {

using test::DoorHarness;
using test::DoorHarnessOptions;

// Class colours that tell the slots apart: punctuation light red, digits light
// green, capitals yellow, small letters light cyan, high characters light
// magenta.
void UseDistinctClassColours(Door& door) {
  // Slots 5 to 9 hold the colours of the five character classes, in the order the comment above
  // lists them.
  door.SetUpValues().caller.colourSlots[5] = 0x0C;
  door.SetUpValues().caller.colourSlots[6] = 0x0A;
  door.SetUpValues().caller.colourSlots[7] = 0x0E;
  door.SetUpValues().caller.colourSlots[8] = 0x0B;
  door.SetUpValues().caller.colourSlots[9] = 0x0D;
}

// For each ESC [ it finds the first command letter from a fixed set and counts the sequence only
// when that letter is m, so cursor moves and clears are not counted; an ESC [ with no letter after
// it is not counted either.
int ColourSequences(std::string_view bytes) {
  int count = 0;
  for (std::size_t at = bytes.find("\x1B["); at != std::string_view::npos;
       at = bytes.find("\x1B[", at + 1)) {
    const std::size_t end = bytes.find_first_of("ABCDHJKfmsu", at + 2);
    count += end != std::string_view::npos && bytes[end] == 'm' ? 1 : 0;
  }
  return count;
}

struct StyledCase {
  std::string text;
  int width;
  std::string shown;
  // One entry per character of shown, so the loop can pair them by index.
  std::vector<int> foregrounds;  // of the characters shown, in turn
  // How many colour-setting sequences StyledPrint is expected to send for the text.
  int coloursSet;
};

// Names each parameter case by its text in the test output.
void PrintTo(const StyledCase& c, std::ostream* out) {
  *out << testing::PrintToString(c.text);
}

class StyledPrintTest : public testing::TestWithParam<StyledCase> {};

TEST_P(StyledPrintTest, ColoursEachCharacterByItsClass) {
  const StyledCase& c = GetParam();
  DoorHarness harness;
  UseDistinctClassColours(harness.door);
  // Only output after this point is checked, leaving out whatever the harness sent while starting.
  const std::size_t before = harness.ToCaller().size();

  StyledPrint(harness.door, c.text, c.width);

  const std::string sent = harness.ToCaller().substr(before);
  EXPECT_EQ(DoorHarness::WithoutAnsi(sent), c.shown);
  EXPECT_EQ(ColourSequences(sent), c.coloursSet);
  // Without equal sizes, the loop below would index past the end of foregrounds.
  ASSERT_EQ(c.foregrounds.size(), c.shown.size());
  for (std::size_t i = 0; i < c.shown.size(); ++i) {
    const int column = static_cast<int>(i) + 1;
    // Each character is checked on the caller's terminal and on the local screen; the local
    // attribute must equal the foreground alone, so the background there is 0.
    EXPECT_EQ(harness.Caller().ByteAt(column, 1), static_cast<std::uint8_t>(c.shown[i]));
    EXPECT_EQ(harness.Caller().ColourAt(column, 1).foreground, c.foregrounds[i]) << column;
    EXPECT_EQ(harness.LocalAttribute(column, 1), c.foregrounds[i]) << column;
  }
}

// "Ab1!" changes class at every character, so four colours are sent, with foregrounds 14, 11, 10
// and 12 from the slots set above; "AB" needs one; width 3 cuts "Hello" to "Hel" with two; a space
// keeps the colour before it, so "a b" sends one; a high character before a letter sends two.
INSTANTIATE_TEST_SUITE_P(Classes, StyledPrintTest,
                         testing::Values(StyledCase{"Ab1!", 80, "Ab1!", {14, 11, 10, 12}, 4},
                                         StyledCase{"AB", 80, "AB", {14, 14}, 1},
                                         StyledCase{"Hello", 3, "Hel", {14, 11, 11}, 2},
                                         // A space keeps the colour before it and the class state.
                                         StyledCase{"a b", 80, "a b", {11, 11, 11}, 1},
                                         StyledCase{"\xB0x", 80, "\xB0x", {13, 11}, 2}));

// Text with its own escape sequences is sent as given, without its clear-screen sequences and with
// no class colours; width 3 does not cut it, the class state is reset, and the local screen
// applies the sequence, so "Hi" shows in attribute 0x0E.
TEST(StyledPrintTest, AnsiTextGoesOutWholeAndUncolouredWithoutClearScreen) {
  DoorHarness harness;
  const std::size_t before = harness.ToCaller().size();

  StyledPrint(harness.door, "\x1B[2J\x1B[1;33mHi\x1B[2J there", 3);

  EXPECT_EQ(harness.ToCaller().substr(before), "\x1B[1;33mHi there");
  EXPECT_EQ(harness.door.prompts.styleState, kNoClass);
  EXPECT_EQ(harness.LocalRow(1), "Hi there");
  EXPECT_EQ(harness.LocalAttribute(1, 1), 0x0E);
}

// The class of the last coloured character is kept after the call, and trailing spaces do not
// change it; an empty print resets it to no class.
TEST(StyledPrintTest, RemembersTheLastClassColoured) {
  DoorHarness harness;
  StyledPrint(harness.door, "Ab1!  ", 80);
  EXPECT_EQ(harness.door.prompts.styleState, kPunctuation);
  StyledPrint(harness.door, "", 80);
  EXPECT_EQ(harness.door.prompts.styleState, kNoClass);
}

// Space, CR, 127 and 255 belong to no class; each listed punctuation character is an end of one of
// the ASCII punctuation runs, and 128 to 254 are high characters.
TEST(CharacterClassTest, SortsEveryByte) {
  EXPECT_EQ(ClassOf(' '), kNoClass);
  EXPECT_EQ(ClassOf('\r'), kNoClass);
  EXPECT_EQ(ClassOf(127), kNoClass);
  EXPECT_EQ(ClassOf(255), kNoClass);
  for (const char c : std::string("!/:@[`{~")) {
    EXPECT_EQ(ClassOf(static_cast<std::uint8_t>(c)), kPunctuation) << c;
  }
  EXPECT_EQ(ClassOf('0'), kDigit);
  EXPECT_EQ(ClassOf('9'), kDigit);
  EXPECT_EQ(ClassOf('A'), kUpperCase);
  EXPECT_EQ(ClassOf('Z'), kUpperCase);
  EXPECT_EQ(ClassOf('a'), kLowerCase);
  EXPECT_EQ(ClassOf('z'), kLowerCase);
  EXPECT_EQ(ClassOf(128), kHighCharacter);
  EXPECT_EQ(ClassOf(254), kHighCharacter);
}

// Slots 1 and 2 give the rule's two colours. The rule starts in slot 1's colour, and each odd
// column after the first matches the one before it, so the colour changes only between pairs and
// both colours appear.
TEST(HorizontalRuleTest, ShimmersInPairsBetweenTheTwoLineColours) {
  DoorHarness harness;
  harness.door.SetUpValues().caller.colourSlots[1] = 0x0F;
  harness.door.SetUpValues().caller.colourSlots[2] = 0x08;

  HorizontalRule(harness.door, 79);

  test::CallerTerminal& caller = harness.Caller();
  EXPECT_EQ(caller.ColourAt(1, 1).foreground, 15);
  int dark = 0;
  for (int column = 1; column <= 79; ++column) {
    EXPECT_EQ(caller.ByteAt(column, 1), 0xC4) << column;
    const int colour = caller.ColourAt(column, 1).foreground;
    EXPECT_TRUE(colour == 15 || colour == 8) << column;
    dark += colour == 8 ? 1 : 0;
    if (column % 2 == 1 && column > 1) {
      EXPECT_EQ(colour, caller.ColourAt(column - 1, 1).foreground) << column;
    }
  }
  EXPECT_GT(dark, 0);
  EXPECT_LT(dark, 79);
  // A width of 79 leaves column 80 blank.
  EXPECT_EQ(caller.ByteAt(80, 1), ' ');
}

// ScreenReset clears the caller's screen and the local one, draws the status line on local row 25
// only, and limits the local window to rows 1 to 24 with the cursor at its top left.
TEST(ScreenResetTest, ClearsBothScreensAndDrawsTheStatusLineLocally) {
  DoorHarness harness;
  PrintLine(harness.door, "old text");

  ScreenReset(harness.door);

  EXPECT_EQ(harness.Caller().Text(), "");
  EXPECT_EQ(harness.LocalRow(1), "");
  const std::string status = harness.LocalRow(25);
  // The status fields have fixed places: the caller's name from column 2, graphics from 55, the
  // line rate from 61 and the minutes left from 71, padded to five digits.
  EXPECT_EQ(status.substr(1, 10), "John Smith");
  EXPECT_EQ(status.substr(54, 4), "ANSi");
  EXPECT_EQ(status.substr(60, 4), "2400");
  EXPECT_EQ(status.substr(70), "TL=00060");
  // Default colours: header text 11 on header background 1.
  EXPECT_EQ(harness.LocalAttribute(1, 25), 0x1F);
  EXPECT_EQ(harness.LocalAttribute(2, 25), 0x1B);
  EXPECT_EQ(harness.LocalAttribute(55, 25), 0x19);
  EXPECT_EQ(harness.LocalAttribute(71, 25), 0x1F);
  EXPECT_EQ(harness.LocalAttribute(73, 25), 0x19);
  EXPECT_EQ(harness.LocalAttribute(74, 25), 0x1F);
  EXPECT_EQ(harness.LocalAttribute(80, 25), 0x1F);
  EXPECT_EQ(harness.screen.Window(), (platform::TextWindow{1, 1, 80, 24}));
  EXPECT_EQ(harness.screen.CursorRow(), 1);
  EXPECT_EQ(harness.screen.CursorColumn(), 1);
  // The attribute left for later printing has no background bits, so text printed afterwards does
  // not take on the status line's background.
  EXPECT_EQ(harness.screen.TextAttribute() & 0x70, 0);
  // The caller never receives the status line.
  EXPECT_EQ(harness.Caller().Row(25), "");
}

// A local, non-ANSI caller with 9999 minutes shows ASCii, Local and TL=09999, and a header
// background of slot 0 is drawn with the background bits set rather than left black.
TEST(ScreenResetTest, ShowsAPlainLocalCallerAndAGreyBackgroundForSlotZero) {
  DoorHarness harness({.remote = false, .ansiCaller = false, .minutesLeft = 9999});
  harness.door.SetUpValues().caller.colourSlots[4] = 0;

  ScreenReset(harness.door);

  const std::string status = harness.LocalRow(25);
  EXPECT_EQ(status.substr(54, 5), "ASCii");
  EXPECT_EQ(status.substr(60, 5), "Local");
  EXPECT_EQ(status.substr(70), "TL=09999");
  EXPECT_EQ(harness.LocalAttribute(1, 25) & 0x70, 0x70);
}

// Thirty lines scroll only inside the window: the last one lands on row 23, row 24 stays empty
// after the final line break, and row 25 keeps the status line.
TEST(ScreenResetTest, StaysOutOfTheStatusLineWhenTextScrolls) {
  DoorHarness harness;
  ScreenReset(harness.door);
  for (int line = 1; line <= 30; ++line) {
    PrintLine(harness.door, "line " + std::to_string(line));
  }
  EXPECT_EQ(harness.LocalRow(24), "");
  EXPECT_EQ(harness.LocalRow(23), "line 30");
  EXPECT_EQ(harness.LocalRow(25).substr(1, 10), "John Smith");
}

// With no header file, the built-in header is a rule, the name and version, and another rule,
// which leaves the caller's cursor on row 4.
TEST(PageHeaderTest, DrawsTheBuiltInHeaderWithoutAHeaderFile) {
  DoorHarness harness;

  PageHeader(harness.door);

  test::CallerTerminal& caller = harness.Caller();
  EXPECT_EQ(caller.Row(2), " Zarvik v0.50");
  for (int column = 1; column <= 79; ++column) {
    ASSERT_EQ(caller.ByteAt(column, 1), 0xC4) << column;
    ASSERT_EQ(caller.ByteAt(column, 3), 0xC4) << column;
  }
  EXPECT_EQ(caller.ByteAt(80, 1), ' ');
  // "Za" bright on the header background, "rv" and the version in the header
  // text colour, "ik" white; the background runs to the end of the padding.
  EXPECT_EQ(caller.ColourAt(2, 2).Attribute(), 0x19);
  EXPECT_EQ(caller.ColourAt(4, 2).Attribute(), 0x1B);
  EXPECT_EQ(caller.ColourAt(6, 2).Attribute(), 0x1F);
  EXPECT_EQ(caller.ColourAt(9, 2).Attribute(), 0x1B);
  EXPECT_EQ(caller.ColourAt(39, 2).Attribute(), 0x1B);
  EXPECT_EQ(caller.CursorRow(), 4);
  EXPECT_EQ(harness.LocalRow(2), " Zarvik v0.50");
}

// The ANS file is shown to an ANSI caller and the ASC file otherwise; the lower-case name of the
// ASC file is still found, and only the file's line is drawn, with nothing on row 2.
TEST(PageHeaderTest, ShowsTheHeaderFileOfTheCallersKind) {
  for (const bool ansi : {true, false}) {
    DoorHarness harness({.ansiCaller = ansi});
    harness.WriteFile("C:\\ZARVIK\\PROGHDR.ANS", "\x1B[1;36mColour header\r\n");
    harness.WriteFile("C:\\ZARVIK\\proghdr.asc", "Plain header\r\n");

    PageHeader(harness.door);

    EXPECT_EQ(harness.Caller().Row(1), ansi ? "Colour header" : "Plain header");
    EXPECT_EQ(harness.Caller().Row(2), "");
  }
}

// WaitSeconds lets the typed bytes reach the line first, so the assert confirms there is something
// to drop before PageHeader discards it.
TEST(PageHeaderTest, DropsWhatTheCallerTypedAhead) {
  DoorHarness harness;
  harness.CallerTypesAt(0, "xyz");
  harness.console.WaitSeconds(1);
  ASSERT_TRUE(harness.line.Status().dataWaiting);

  PageHeader(harness.door);

  EXPECT_FALSE(harness.line.Status().dataWaiting);
}

// Text still waiting to go to the caller is sent before the header's first escape sequence, so it
// is not held back behind the header.
TEST(PageHeaderTest, SendsWhatWasWrittenBeforeItFirst) {
  DoorHarness harness;
  PrintText(harness.door, "Last words");
  PageHeader(harness.door);
  EXPECT_NE(harness.ToCaller().find("Last words\x1B["), std::string::npos);
}

// Hours are not turned into 12: midnight prints as 0:05a and noon as 12:30p, 13 becomes 1p, and
// minutes are padded to two digits.
TEST(TimeText12Test, WritesTwelveHourTimes) {
  const struct {
    int hour;
    int minute;
    const char* text;
  } cases[] = {{0, 5, "0:05a"},    {9, 41, "9:41a"}, {11, 59, "11:59a"},
               {12, 30, "12:30p"}, {13, 7, "1:07p"}, {23, 59, "11:59p"}};
  for (const auto& c : cases) {
    platform::LocalTime time;
    time.hour = c.hour;
    time.minute = c.minute;
    EXPECT_EQ(TimeText12(time), c.text);
  }
}

}  // namespace
}  // namespace zvk
