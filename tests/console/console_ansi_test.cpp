/*
 * Checks how the console's ANSI interpreter drives the local screen: cursor movement, SGR colours
 * with their bold and blink flags, clearing, the saved position, and text that is not a finished
 * sequence. A fixture opens the rig in local mode and feeds text through ConsoleWriteAnsi. Cases
 * in a table share one rig and run in order. The last test instead opens a remote rig and compares
 * the caller's emulated terminal with the local screen model, cell by cell.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/support/console_rig.h"

namespace zvk::test {
namespace {

class LocalAnsiTest : public testing::Test {
 protected:
  // Each test starts from a rig opened locally, so the sequences are checked against the screen
  // model alone.
  void SetUp() override { rig_.OpenLocal(); }
  // The second argument of ConsoleWriteAnsi is the count of line ends added after the text (1
  // gives "x\r\n" in the output tests); 0 writes the text with no line end.
  void Show(std::string_view text) { rig_.console.ConsoleWriteAnsi(text, 0); }

  ConsoleRig rig_;
};

// Cursor position before the text, the text shown, and the 1-based column and row expected
// afterwards.
struct CursorCase {
  int startColumn;
  int startRow;
  std::string text;
  int column;
  int row;
};

TEST_F(LocalAnsiTest, CursorSequencesMoveTheLocalCursor) {
  // A parameter of 0 or left empty counts as 1: ESC[0;7H goes to row 1 and ESC[0A moves up one.
  // Moves stop at the edges, column 80 and row 25, even for a count of 999999999. ESC[?25l is
  // taken as text, so its six bytes, ESC included, move the cursor from column 40 to 46.
  const std::vector<CursorCase> cases = {
      {40, 12, "\x1B[5;10H", 10, 5},
      {40, 12, "\x1B[0;7H", 7, 1},
      {40, 12, "\x1B[7H", 1, 7},
      {40, 12, "\x1B[H", 1, 1},
      {40, 12, "\x1B[3;4f", 4, 3},
      {40, 12, "\x1B[;9H", 9, 1},
      {79, 12, "\x1B[2C", 80, 12},
      {40, 12, "\x1B[0A", 40, 11},
      {40, 12, "\x1B[A", 40, 11},
      {40, 12, "\x1B[3B", 40, 15},
      {40, 12, "\x1B[5D", 35, 12},
      {3, 3, "\x1B[99D", 1, 3},
      {3, 3, "\x1B[99A", 3, 1},
      {3, 24, "\x1B[9B", 3, 25},
      {40, 12, "\x1B[999999999C", 80, 12},
      {40, 12, "\x1B[s\x1B[1;1Hxy\x1B[u", 40, 12},
      {40, 12, "\x1B[?25l", 46, 12},  // no final letter: shown as text
  };
  // Each case places the cursor first, so a case's position does not depend on the one before it.
  for (const CursorCase& c : cases) {
    rig_.screen.GotoXY(c.startColumn, c.startRow);
    Show(c.text);
    EXPECT_EQ(rig_.screen.WhereX(), c.column) << testing::PrintToString(c.text);
    EXPECT_EQ(rig_.screen.WhereY(), c.row) << testing::PrintToString(c.text);
  }
}

struct ColourCase {
  std::string text;
  std::uint8_t attribute;
};

TEST_F(LocalAnsiTest, SgrSetsTheLocalAttribute) {
  // Each case starts from where the one before left the attribute and flags.
  // Parameters count modulo 256, and one that is not a number reads as 0.
  const std::vector<ColourCase> cases = {
      {"\x1B[1;33;44m", 0x1E},   {"\x1B[0m", 0x07},     {"\x1B[31m", 0x04},
      {"\x1B[1m", 0x0C},         {"\x1B[42m", 0x2C},    {"\x1B[5m", 0xAC},
      {"\x1B[36m", 0xAB},        {"\x1B[7m", 0x70},     {"\x1B[4m", 0x74},
      {"\x1B[8m", 0x00},         {"\x1B[37;40m", 0x07}, {"\x1B[291m", 0x05},
      {"\x1B[1;5;35;46m", 0xBD}, {"\x1B[m", 0x07},      {"\x1B[1;30;99;x;47m", 0x77},
  };
  // Example: ESC[1;33;44m gives 0x1E, yellow 33 being PC colour 6, plus 8 for bold, with blue 44
  // as 1 in the high nibble. 291 counts as 35, magenta, PC colour 5, hence 0x05. In 1;30;99;x;47
  // the x reads as 0 and resets everything before it, so only 47 counts, and grey on grey gives
  // 0x77.
  for (const ColourCase& c : cases) {
    Show(c.text);
    EXPECT_EQ(rig_.screen.TextAttribute(), c.attribute) << testing::PrintToString(c.text);
  }
}

TEST_F(LocalAnsiTest, BoldAndBlinkStayFlagsBesideTheAttribute) {
  Show("\x1B[1;5m");
  rig_.console.ConsoleSetColor(0x07);  // the blink flag follows the attribute, bold stays
  EXPECT_FALSE(rig_.console.State().ConsoleBlink);
  EXPECT_TRUE(rig_.console.State().ConsoleBold);
  // Bold is still a flag after ConsoleSetColor, so a background change rebuilds the low nibble as
  // grey 7 plus bold 8 and puts blue 1 in the high nibble, giving 0x1F. Blink was cleared and adds
  // no 0x80.
  Show("\x1B[44m");
  EXPECT_EQ(rig_.screen.TextAttribute(), 0x1F);
}

TEST_F(LocalAnsiTest, TextAroundSequencesAndUnfinishedSequences) {
  Show(
      "ab\x1B[31mcd\x1B"
      "ef\x1B[12");
  // An ESC not followed by "[" and the unfinished ESC[12 at the end both land on the screen as
  // characters, so row 1 holds them byte for byte.
  EXPECT_EQ(rig_.LocalRow(1),
            "abcd\x1B"
            "ef\x1B[12");
  EXPECT_EQ(rig_.LocalAttribute(1, 1), 0x07);
  // Column 3 holds the "c" written after ESC[31m, red, which is PC colour 4.
  EXPECT_EQ(rig_.LocalAttribute(3, 1), 0x04);
  EXPECT_EQ(rig_.LocalAttribute(11, 1), 0x04) << "the unfinished sequence is shown as text";
}

TEST_F(LocalAnsiTest, ClearingAndSavedPosition) {
  Show("first line\r\nsecond line");
  // ESC[K at column 7 erases from the cursor to the end of the line. The blank left at column 6
  // does not show, because LocalRow drops trailing blanks.
  Show("\x1B[1;7H\x1B[K");
  EXPECT_EQ(rig_.LocalRow(1), "first");
  // ESC[2J clears the whole screen and homes the cursor, as the next checks show, while the
  // position saved just before it survives.
  Show("\x1B[2;3H\x1B[s\x1B[2J");
  EXPECT_EQ(rig_.LocalRow(2), "");
  EXPECT_EQ(rig_.screen.WhereX(), 1);
  EXPECT_EQ(rig_.screen.WhereY(), 1);
  // ESC[u returns to column 3 of row 2, so the star follows two blanks.
  Show("\x1B[u*");
  EXPECT_EQ(rig_.LocalRow(2), "  *");
  EXPECT_EQ(rig_.console.State().ConsoleSavedX, 3);
  EXPECT_EQ(rig_.console.State().ConsoleSavedY, 2);
}

TEST_F(LocalAnsiTest, TheCallerSeesWhatTheLocalScreenShows) {
  ConsoleRig remote;
  remote.OpenRemote();
  const std::string art =
      "\x1B[2J\x1B[1;33;44m Title \x1B[0m\r\n\x1B[3;5H\x1B[32mgreen\x1B[s\x1B[10;1Hlow"
      "\x1B[u!\x1B[2A\x1B[3Cup\x1B[1;31m\xFE\xB0";
  remote.console.ConsoleWriteAnsi(art, 1);
  // Flush delivers what the console gathered, so the caller's terminal holds it before the
  // comparison.
  remote.line.Flush();
  CallerTerminal& caller = remote.line.Caller();
  // Rows 1 to 12 and columns 1 to 20 take in every cell the art reaches; its lowest text is "low"
  // on row 10.
  for (int row = 1; row <= 12; ++row) {
    for (int column = 1; column <= 20; ++column) {
      EXPECT_EQ(caller.ByteAt(column, row), remote.screen.CellAt(column, row).character)
          << column << "," << row;
      EXPECT_EQ(caller.ColourAt(column, row).Attribute(),
                remote.screen.CellAt(column, row).attribute)
          << column << "," << row;
    }
  }
  EXPECT_EQ(caller.CursorColumn(), remote.screen.WhereX());
  EXPECT_EQ(caller.CursorRow(), remote.screen.WhereY());
}

}  // namespace
}  // namespace zvk::test
