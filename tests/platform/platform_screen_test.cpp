/*
 * Tests for Screen, a model of an 80×25 text screen in which each cell holds a character byte and
 * an attribute byte. Every test builds a fresh Screen, drives it through its public calls and
 * reads cells back with CellAt or the RowText helper. Writing, scrolling and clearing stay inside
 * the current window. WhereX and WhereY give the cursor relative to that window, and CursorColumn
 * and CursorRow give it on the whole screen. All of these coordinates count from 1. The checks
 * also cover the saved image layout, the palette and the Generation counter.
 */
#include "platform/screen.h"

#include <gtest/gtest.h>

#include <string>

namespace zvk::platform {
namespace {

// The characters of a screen row from column first to last.
std::string RowText(const Screen& screen, int row, int first = 1, int last = kScreenColumns) {
  // The columns are inclusive, and each cell's character byte is cast to char, so glyph bytes
  // above 0x7F come out as they are.
  std::string text;
  for (int column = first; column <= last; ++column) {
    text += static_cast<char>(screen.CellAt(column, row).character);
  }
  return text;
}

// A new screen has every cell blank in attribute 0x07, the whole screen as its window, cursor
// shape {6, 7}, which is not hidden, and blink mode on.
TEST(ScreenTest, StartsBlankLightGrayOnBlackWithFullWindowAndUnderlineCursor) {
  Screen screen;
  EXPECT_EQ(screen.CellAt(1, 1), (Cell{' ', 0x07}));
  EXPECT_EQ(screen.CellAt(80, 25), (Cell{' ', 0x07}));
  EXPECT_EQ(screen.Window(), (TextWindow{1, 1, 80, 25}));
  EXPECT_EQ(screen.GetCursorShape(), (CursorShape{6, 7}));
  EXPECT_FALSE(screen.GetCursorShape().Hidden());
  EXPECT_TRUE(screen.BlinkMode());
}

TEST(ScreenTest, WritesWithTheTextAttributeAndWrapsAtTheWindowEdge) {
  Screen screen;
  // The window is 5 columns wide (11..15) and 4 rows high (3..6), and the reads from column 10 to
  // 16 show that nothing spills past its edges.
  screen.SetWindow({11, 3, 15, 6});
  screen.SetTextAttribute(0x1E);
  screen.Write("abcdefg");
  EXPECT_EQ(RowText(screen, 3, 10, 16), " abcde ");
  EXPECT_EQ(RowText(screen, 4, 10, 16), " fg    ");
  EXPECT_EQ(screen.CellAt(12, 4), (Cell{'g', 0x1E}));
  // "abcde" fills row 3, then "fg" wraps to columns 11..12 of row 4, so the cursor ends at column
  // 13, row 4, which is (13-11+1, 4-3+1) = (3, 2) in the window.
  EXPECT_EQ(screen.WhereX(), 3);
  EXPECT_EQ(screen.WhereY(), 2);
  EXPECT_EQ(screen.CursorColumn(), 13);
  EXPECT_EQ(screen.CursorRow(), 4);
}

TEST(ScreenTest, ScrollsOnlyInsideTheWindowFillingTheNewRowWithTheTextAttribute) {
  Screen screen;
  // 1999 characters stop one cell short of the end, so the whole screen never scrolls while it is
  // filled.
  screen.Write(std::string(80 * 25 - 1, 'x'));  // everything but the last cell
  screen.SetWindow({5, 2, 8, 3});
  screen.SetTextAttribute(0x40);
  // Three rows into a two-row window; the wrap after the last character
  // scrolls once more, leaving an empty row in the text attribute.
  screen.Write("1234ABCDwxyz");
  EXPECT_EQ(RowText(screen, 1, 4, 9), "xxxxxx");
  // "1234" goes on row 2 and "ABCD" on row 3, then the wrap scrolls "ABCD" up to row 2 and "wxyz"
  // goes on row 3. The wrap after 'z' scrolls again, leaving "wxyz" on row 2 and a blank row 3.
  // Columns 4 and 9 keep their 'x'.
  EXPECT_EQ(RowText(screen, 2, 4, 9), "xwxyzx");
  EXPECT_EQ(RowText(screen, 3, 4, 9), "x    x");
  EXPECT_EQ(RowText(screen, 4, 4, 9), "xxxxxx");
  EXPECT_EQ(screen.CellAt(6, 3), (Cell{' ', 0x40}));
  EXPECT_EQ(screen.CellAt(9, 3), (Cell{'x', 0x07}));
  EXPECT_EQ(screen.WhereX(), 1);
  EXPECT_EQ(screen.WhereY(), 2);
}

TEST(ScreenTest, WritingTheLastCellOfTheWindowScrollsAtOnce) {
  Screen screen;
  screen.GotoXY(80, 25);
  // Filling the window's last cell wraps at once, and that wrap scrolls the screen, so 'Z' ends on
  // row 24 and the cursor sits at column 1 of the blank row 25.
  screen.Write("Z");
  EXPECT_EQ(screen.CellAt(80, 24).character, 'Z');
  EXPECT_EQ(screen.CellAt(80, 25).character, ' ');
  EXPECT_EQ(screen.CursorColumn(), 1);
  EXPECT_EQ(screen.CursorRow(), 25);
}

TEST(ScreenTest, ControlCharactersActLikeTheCrtUnit) {
  struct Case {
    const char* name;
    std::string text;
    int x, y;          // cursor after, relative to the window (10,5)-(20,8)
    std::string row5;  // columns 10..20 of row 5
    std::uint64_t bells;
  };
  // Each case gives the window-relative cursor and row 5 after writing. In the last case, ESC,
  // '[', 0x01, TAB and NUL each draw a cell and advance, so x is 6.
  const Case cases[] = {
      {"CR to the left edge", "abc\r", 1, 1, "abc        ", 0},
      {"LF down without CR", "abc\n", 4, 2, "abc        ", 0},
      {"CR LF", "abc\r\nd", 2, 2, "abc        ", 0},
      {"BS moves back without erasing", "abc\b\b", 2, 1, "abc        ", 0},
      {"BS overwrite", "abc\bZ", 4, 1, "abZ        ", 0},
      {"BS stops at the left edge", "a\b\b\b", 1, 1, "a          ", 0},
      {"BEL rings, not drawn", "a\ab\a", 3, 1, "ab         ", 2},
      {"other control bytes are glyphs", std::string("\x1b[\x01\x09\x00", 5), 6, 1,
       std::string("\x1b[\x01\x09\x00      ", 11), 0},
  };
  for (const Case& c : cases) {
    // The traces name the failing case, because all cases share one loop.
    SCOPED_TRACE(c.name);
    Screen screen;
    screen.SetWindow({10, 5, 20, 8});
    screen.Write(c.text);
    EXPECT_EQ(screen.WhereX(), c.x);
    EXPECT_EQ(screen.WhereY(), c.y);
    EXPECT_EQ(RowText(screen, 5, 10, 20), c.row5);
    EXPECT_EQ(screen.BellCount(), c.bells);
  }
}

TEST(ScreenTest, LineFeedOnTheBottomRowScrollsTheWindow) {
  Screen screen;
  screen.SetWindow({1, 1, 80, 2});
  // A CR LF moves "bottom" to row 2. The final LF on the bottom row scrolls it up to row 1 and
  // keeps the column at 7, since there is no CR.
  screen.Write("top\r\nbottom\n");
  EXPECT_EQ(RowText(screen, 1, 1, 6), "bottom");
  EXPECT_EQ(RowText(screen, 2, 1, 6), "      ");
  EXPECT_EQ(screen.WhereX(), 7);
  EXPECT_EQ(screen.WhereY(), 2);
}

TEST(ScreenTest, GotoIsRelativeToTheWindowAndIgnoresPositionsOutsideIt) {
  Screen screen;
  screen.SetWindow({21, 6, 40, 10});
  // The window starts at (21, 6), so window position (3, 2) is screen column 23, row 7.
  screen.GotoXY(3, 2);
  EXPECT_EQ(screen.CursorColumn(), 23);
  EXPECT_EQ(screen.CursorRow(), 7);
  // The window is 20×5, so 0 in either coordinate, x = 21 and y = 6 all fall outside it, and the
  // cursor stays at (3, 2).
  for (auto [x, y] : {std::pair{0, 1}, {1, 0}, {21, 1}, {1, 6}}) {
    screen.GotoXY(x, y);
    EXPECT_EQ(screen.WhereX(), 3);
    EXPECT_EQ(screen.WhereY(), 2);
  }
}

TEST(ScreenTest, InvalidWindowsAreIgnored) {
  Screen screen;
  screen.SetWindow({5, 5, 10, 10});
  for (const TextWindow& bad :
       {TextWindow{0, 1, 80, 25}, TextWindow{1, 1, 81, 25}, TextWindow{1, 1, 80, 26},
        TextWindow{10, 1, 9, 25}, TextWindow{1, 10, 80, 9}}) {
    screen.SetWindow(bad);
    EXPECT_EQ(screen.Window(), (TextWindow{5, 5, 10, 10}));
  }
}

TEST(ScreenTest, ClearingStaysInsideTheWindow) {
  Screen screen;
  // 240 characters fill rows 1..3 completely.
  screen.Write(std::string(80 * 3, '#'));
  screen.SetWindow({3, 1, 6, 2});
  screen.SetTextAttribute(0x17);
  // The cursor is at screen column 4, so ClearToEndOfLine blanks only columns 4..6, in attribute
  // 0x17, and does not move the cursor.
  screen.GotoXY(2, 2);
  screen.ClearToEndOfLine();
  EXPECT_EQ(RowText(screen, 2, 1, 8), "###   ##");
  EXPECT_EQ(screen.WhereX(), 2);
  EXPECT_EQ(screen.CellAt(6, 2), (Cell{' ', 0x17}));
  // Rows 1..2, columns 3..6 are blanked and the cursor goes home to (1, 1). Row 3 lies outside the
  // window and is untouched.
  screen.ClearWindow();
  EXPECT_EQ(RowText(screen, 1, 1, 8), "##    ##");
  EXPECT_EQ(RowText(screen, 3, 1, 8), "########");
  EXPECT_EQ(screen.WhereX(), 1);
  EXPECT_EQ(screen.WhereY(), 1);
}

TEST(ScreenTest, WriteRunContinuesOnTheNextRowsAndLeavesTheCursor) {
  Screen screen;
  screen.GotoXY(5, 5);
  // The run of 4 fills columns 79..80 of row 1, then carries on at columns 1..2 of row 2.
  screen.WriteRun(79, 1, 0xB0, 0x08, 4);
  EXPECT_EQ(screen.CellAt(80, 1), (Cell{0xB0, 0x08}));
  EXPECT_EQ(screen.CellAt(2, 2), (Cell{0xB0, 0x08}));
  EXPECT_EQ(screen.CellAt(3, 2).character, ' ');
  // Only columns 79 and 80 exist, so the remaining 8 cells are dropped. Neither run moves the
  // cursor from (5, 5).
  screen.WriteRun(79, 25, 'x', 0x07, 10);  // stops at the end of the screen
  EXPECT_EQ(RowText(screen, 25, 78, 80), " xx");
  EXPECT_EQ(screen.CursorColumn(), 5);
  EXPECT_EQ(screen.CursorRow(), 5);
}

TEST(ScreenTest, CellsOutsideTheScreenReadBlankAndAreNotWritten) {
  Screen screen;
  // The image taken before the writes serves to prove that none of the out-of-range writes below
  // changed any cell.
  const ScreenImage before = screen.SaveImage();
  screen.SetCell(0, 1, {'x', 0x4F});
  screen.SetCell(81, 1, {'x', 0x4F});
  screen.SetCell(1, 26, {'x', 0x4F});
  screen.WriteRun(1, 0, 'x', 0x4F, 5);
  EXPECT_EQ(screen.SaveImage(), before);
  EXPECT_EQ(screen.CellAt(0, 0), (Cell{' ', 0x07}));
}

// The image stores two bytes per cell, character then attribute, row by row. Cell (c, r) starts at
// ((r-1)·80 + (c-1))·2, so (1, 2) is at 160 and (80, 25) at 3998 of 4000.
TEST(ScreenTest, SaveImageIsVideoMemoryOrderAndRestoresExactly) {
  Screen screen;
  screen.SetCell(1, 1, {'A', 0x1F});
  screen.SetCell(2, 1, {'B', 0x2E});
  screen.SetCell(1, 2, {0xDB, 0x9C});
  screen.SetCell(80, 25, {'Z', 0x70});
  const ScreenImage image = screen.SaveImage();
  EXPECT_EQ(image[0], 'A');
  EXPECT_EQ(image[1], 0x1F);
  EXPECT_EQ(image[2], 'B');
  EXPECT_EQ(image[3], 0x2E);
  EXPECT_EQ(image[160], 0xDB);
  EXPECT_EQ(image[161], 0x9C);
  EXPECT_EQ(image[3998], 'Z');
  EXPECT_EQ(image[3999], 0x70);

  screen.ClearWindow();
  // Restoring over a cleared screen brings back every byte.
  screen.RestoreImage(image);
  EXPECT_EQ(screen.SaveImage(), image);
  EXPECT_EQ(screen.CellAt(1, 2), (Cell{0xDB, 0x9C}));
}

TEST(ScreenTest, PaletteStartsWithTheVgaTextColoursAndKeepsSixBits) {
  Screen screen;
  EXPECT_EQ(screen.Palette(0), (Rgb{0, 0, 0}));
  EXPECT_EQ(screen.Palette(1), (Rgb{0, 0, 42}));
  EXPECT_EQ(screen.Palette(5), (Rgb{42, 0, 42}));
  EXPECT_EQ(screen.Palette(6), (Rgb{42, 21, 0}));
  EXPECT_EQ(screen.Palette(8), (Rgb{21, 21, 21}));
  EXPECT_EQ(screen.Palette(15), (Rgb{63, 63, 63}));
  screen.SetPalette(5, {60, 70, 1});
  // Each component keeps its low 6 bits, so 70 becomes 70 & 63 = 6.
  EXPECT_EQ(screen.Palette(5), (Rgb{60, 6, 1}));
  // Indexes 16 and -1 lie outside the 16 entries. They read back as Rgb{}.
  screen.SetPalette(16, {1, 2, 3});
  EXPECT_EQ(screen.Palette(16), (Rgb{}));
  EXPECT_EQ(screen.Palette(-1), (Rgb{}));
}

TEST(ScreenTest, GenerationMovesOnVisibleChangesOnly) {
  Screen screen;
  std::uint64_t generation = screen.Generation();
  // The lambda reports whether Generation moved since the last look and records the new value, so
  // each check sees only the step before it.
  auto changed = [&] {
    const bool moved = screen.Generation() != generation;
    generation = screen.Generation();
    return moved;
  };
  // Changing the attribute, reading a cell and taking an image change nothing visible, so the
  // counter stays put. Moving the cursor, the cursor shape, the palette, blink mode and a bell
  // each move it.
  screen.SetTextAttribute(0x1F);
  (void)screen.CellAt(1, 1);
  (void)screen.SaveImage();
  EXPECT_FALSE(changed());
  screen.Write("x");
  EXPECT_TRUE(changed());
  screen.GotoXY(10, 10);
  EXPECT_TRUE(changed());
  screen.SetCursorShape({0x20, 7});
  EXPECT_TRUE(changed());
  screen.SetPalette(5, {1, 2, 3});
  EXPECT_TRUE(changed());
  screen.SetBlinkMode(false);
  EXPECT_TRUE(changed());
  screen.Write("\a");
  EXPECT_TRUE(changed());
}

}  // namespace
}  // namespace zvk::platform
