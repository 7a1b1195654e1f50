/*
 * Tests TextWindows, the text-mode screen helpers, against a fake Screen, FakeClock and Keyboard.
 * The tests cover box drawing, shadows and fills, window-relative writes, the pick list, cursor
 * shapes, palette, blink, screen save and restore, class colouring and the tick and pulse waits.
 * The fixture's RowText and RowAttributes read 1-based cells straight from the screen, taking the
 * column before the row. The helpers under test take the row first. Table-driven tests build a
 * fresh screen, clock, keyboard and TextWindows inside the loop, so no cursor, palette or key
 * state carries from one case to the next.
 */
#include "console/windows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zvk::console {
namespace {

using platform::Cell;
using platform::FakeClock;
using platform::Keyboard;
using platform::Rgb;
using platform::Screen;

// The cursor-up and cursor-down sequences the keyboard yields for the arrow keys. The pick list
// reads them as Up and Down.
constexpr char kUp[] = "\x1b[A";
constexpr char kDown[] = "\x1b[B";

class WindowsTest : public testing::Test {
 protected:
  // Collects characters from column first to column last inclusive. CellAt takes the column first,
  // the opposite of the WinXxx calls.
  std::string RowText(int row, int first, int last) const {
    std::string text;
    for (int column = first; column <= last; ++column) {
      text += static_cast<char>(screen_.CellAt(column, row).character);
    }
    return text;
  }
  std::vector<int> RowAttributes(int row, int first, int last) const {
    std::vector<int> attributes;
    for (int column = first; column <= last; ++column) {
      attributes.push_back(screen_.CellAt(column, row).attribute);
    }
    return attributes;
  }

  // Declaration order matters: keys_ and windows_ take references to the members above them, and
  // members are built in the order they are declared.
  Screen screen_;
  FakeClock clock_;
  Keyboard keys_{clock_, -1};
  TextWindows windows_{screen_, clock_, keys_};
};

TEST(WindowHelpersTest, MakeAttrAndTrimSpaces) {
  // The attribute is background*16 + foreground. White (15) on blue (1) gives 0x1F, and yellow
  // (14) on light gray (7) gives 0x7E.
  EXPECT_EQ(WinMakeAttr(kDarkGray, kBlack), 0x08);
  EXPECT_EQ(WinMakeAttr(kWhite, kBlue), 0x1F);
  EXPECT_EQ(WinMakeAttr(kYellow, kLightGray), 0x7E);
  // Only spaces are trimmed. In the last case the tabs stay, so " \tx\t " becomes "\tx\t".
  const std::pair<std::string, std::string> cases[] = {{"  two words  ", "two words"},
                                                       {"none", "none"},
                                                       {"    ", ""},
                                                       {"", ""},
                                                       {" \tx\t ", "\tx\t"}};
  // The pair is taken by value, so TrimSpaces changes a copy and the table itself is left as it
  // was.
  for (auto [text, trimmed] : cases) {
    TrimSpaces(text);
    EXPECT_EQ(text, trimmed);
  }
}

TEST_F(WindowsTest, BoxHasHalfBlockFrameAndOptionalFill) {
  // Dots on the first six rows make every cell the box leaves alone visible.
  screen_.Write(std::string(80 * 6, '.'));
  // The arguments are row 2, column 3, height 4 and width 6, so the box covers rows 2-5 and
  // columns 3-8. The checks take one column more on each side to prove nothing outside it changed.
  windows_.WinDrawBox(2, 3, 4, 6, 0x01, 0x0F, true);
  EXPECT_EQ(RowText(2, 2, 9), ".\xdb\xdf\xdf\xdf\xdf\xdb.");
  EXPECT_EQ(RowText(3, 2, 9), ".\xdd    \xde.");
  EXPECT_EQ(RowText(4, 2, 9), ".\xdd    \xde.");
  EXPECT_EQ(RowText(5, 2, 9), ".\xdb\xdc\xdc\xdc\xdc\xdb.");
  // Frame cells get the frame attribute 0x01. Interior cells get the fill attribute 0x0F.
  EXPECT_EQ(RowAttributes(2, 3, 8), std::vector<int>(6, 0x01));
  EXPECT_EQ(RowAttributes(3, 3, 8), (std::vector<int>{0x01, 0x0F, 0x0F, 0x0F, 0x0F, 0x01}));

  // Without fill, the interior keeps its dots and their default attribute 0x07.
  windows_.WinDrawBox(2, 20, 3, 4, 0x04, 0x70, false);  // frame only
  EXPECT_EQ(RowText(3, 20, 23), "\xdd..\xde");
  EXPECT_EQ(screen_.CellAt(21, 3), (Cell{'.', 0x07}));

  // A 2x2 box has no edges, only its four corner characters.
  windows_.WinDrawBox(2, 30, 2, 2, 0x04, 0x70, true);  // corners only
  EXPECT_EQ(RowText(2, 29, 32), ".\xdb\xdb.");
  EXPECT_EQ(RowText(3, 29, 32), ".\xdb\xdb.");
}

// A height or width of 1, or 0, draws nothing and leaves the cursor where it was.
TEST_F(WindowsTest, BoxOfHeightOrWidthOneDrawsNothing) {
  screen_.GotoXY(7, 7);
  const platform::ScreenImage before = screen_.SaveImage();
  windows_.WinDrawBox(5, 5, 1, 10, 0x01, 0x0F, true);
  windows_.WinDrawBox(5, 5, 10, 1, 0x01, 0x0F, true);
  windows_.WinDrawBox(5, 5, 0, 0, 0x01, 0x0F, true);
  EXPECT_EQ(screen_.SaveImage(), before);
  EXPECT_EQ(screen_.WhereX(), 7);
}

// The box spans rows 20-25 and columns 71-80, so it writes the very last cell of the screen. Row 1
// staying in place shows that the screen did not scroll. Window, cursor and text attribute are all
// restored after the call.
TEST_F(WindowsTest, BoxInTheBottomRightCornerDoesNotScroll) {
  windows_.WinWriteAt(1, 1, 0x07, "first row");
  screen_.SetTextAttribute(0x1E);
  windows_.WinDrawBox(20, 71, 6, 10, 0x01, 0x0F, true);
  EXPECT_EQ(RowText(1, 1, 9), "first row");
  EXPECT_EQ(screen_.CellAt(80, 25), (Cell{0xDB, 0x01}));
  EXPECT_EQ(screen_.CellAt(71, 20), (Cell{0xDB, 0x01}));
  EXPECT_EQ(RowText(25, 71, 80), "\xdb\xdc\xdc\xdc\xdc\xdc\xdc\xdc\xdc\xdb");
  EXPECT_EQ(screen_.Window(), (platform::TextWindow{1, 1, 80, 25}));
  EXPECT_EQ(screen_.CursorColumn(), 1);
  EXPECT_EQ(screen_.CursorRow(), 1);
  EXPECT_EQ(screen_.TextAttribute(), 0x1E);
}

TEST_F(WindowsTest, ShadowKeepsTheCharactersInDarkGray) {
  // A menu, then a shadowed box over part of it, the way every caller draws.
  for (int row = 1; row <= 8; ++row) {
    windows_.WinWriteAt(row, 1, 0x1F, "Menu text line that is long enough");
  }
  const int r = 2, c = 3, h = 4, w = 10;
  // The shadow is the box's own size, moved one row down and two columns right. WinColorRect
  // changes only attributes, and the box drawn next covers all of it except the exposed strip.
  windows_.WinColorRect(r + 1, c + 2, h, w, WinMakeAttr(kDarkGray, kBlack));
  windows_.WinDrawBox(r, c, h, w, WinMakeAttr(kBlue, kBlack), WinMakeAttr(kWhite, kBlack), true);
  // The strip two columns wide on the right and one row deep at the bottom.
  for (int row = r + 1; row <= r + h; ++row) {
    EXPECT_EQ(screen_.CellAt(c + w, row).attribute, 0x08);
    EXPECT_EQ(screen_.CellAt(c + w + 1, row).attribute, 0x08);
  }
  // The bottom shadow row is row 6, columns 5-14. The menu text there, " text line", is kept and
  // only dimmed.
  EXPECT_EQ(RowText(r + h, c + 2, c + w + 1), " text line");
  EXPECT_EQ(RowAttributes(r + h, c + 2, c + w + 1), std::vector<int>(w, 0x08));
  // Columns 3-4 of that row lie under neither box nor shadow, so they keep the menu's 0x1F.
  EXPECT_EQ(RowAttributes(r + h, c, c + 1), (std::vector<int>{0x1F, 0x1F}));
  EXPECT_EQ(screen_.CellAt(c + w + 2, r + 1).attribute, 0x1F);
  EXPECT_EQ(screen_.CellAt(c + 1, r + 1), (Cell{' ', 0x0F}));  // inside the box
}

TEST_F(WindowsTest, FillRowWritesRunsAndLeavesTheCursor) {
  screen_.GotoXY(40, 20);
  // The arguments are row 3, column 5, 2 rows high, 4 wide, the character and the attribute. The
  // fill covers rows 3-4 and columns 5-8, and row 5 stays blank.
  windows_.WinFillRow(3, 5, 2, 4, 0xB0, 0x19);
  EXPECT_EQ(RowText(3, 4, 9), " \xb0\xb0\xb0\xb0 ");
  EXPECT_EQ(RowText(4, 4, 9), " \xb0\xb0\xb0\xb0 ");
  EXPECT_EQ(RowText(5, 4, 9), "      ");
  EXPECT_EQ(screen_.CellAt(8, 4).attribute, 0x19);
  EXPECT_EQ(screen_.WhereX(), 40);
  EXPECT_EQ(screen_.WhereY(), 20);
}

TEST_F(WindowsTest, WriteAtUsesTheWindowAndRestoresTheTextAttribute) {
  // WinWriteAt is window-relative. With the window's corner at column 11, row 6, position (2, 3)
  // lands on screen column 13, row 7.
  screen_.SetWindow({11, 6, 40, 10});
  screen_.SetTextAttribute(0x07);
  windows_.WinWriteAt(2, 3, 0x4E, "hi");
  EXPECT_EQ(screen_.CellAt(13, 7), (Cell{'h', 0x4E}));
  EXPECT_EQ(screen_.CellAt(14, 7), (Cell{'i', 0x4E}));
  EXPECT_EQ(screen_.TextAttribute(), 0x07);
}

TEST_F(WindowsTest, PickListMovesTheBarAndReturnsTheChoice) {
  struct Case {
    const char* name;
    int count;
    int current;
    std::string keys;
    int result;
  };
  // Items are numbered from 1, and 0 means Esc. Enter or Space accept the bar's item, and the
  // arrows wrap at both ends. Result 2 in the letters case shows that neither H, P nor the ESC O P
  // sequence moved the bar or closed the list.
  const Case cases[] = {
      {"Enter keeps the current item", 3, 2, "\r", 2},
      {"Down then Space", 3, 2, std::string(kDown) + " ", 3},
      {"Up from the first wraps to the last", 3, 1, std::string(kUp) + "\r", 3},
      {"Down from the last wraps to the first", 3, 3, std::string(kDown) + "\r", 1},
      {"Esc gives 0 after moving", 3, 2, std::string(kDown) + "\x1b", 0},
      {"letters H and P are not arrows", 3, 2, "HPx\x1bOP\r", 2},
      {"one item: Up and Down keep it", 1, 1, std::string(kUp) + kDown + kDown + "\r", 1},
      {"one item: Esc", 1, 1, "\x1b", 0},
  };
  const std::vector<std::string> allItems = {"One", "Two", "Three"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen;
    FakeClock clock;
    Keyboard keys(clock, -1);
    TextWindows windows(screen, clock, keys);
    keys.Feed(c.keys);
    // The span covers the first count items, so the one-item cases use only "One".
    const std::span<const std::string> items(allItems.data(), c.count);
    EXPECT_EQ(windows.WinPickList(c.current, items, 12, 5, 10, 8, 0x1F, 0x70), c.result);
    // Every key fed must be consumed, so nothing is left over for the next reader.
    EXPECT_FALSE(keys.KeyPressed());
  }
}

TEST_F(WindowsTest, PickListRepaintsOnlyTheBarLines) {
  const std::vector<std::string> items = {"One", "Two", "Three"};
  keys_.Feed(std::string(kDown) + "\r");
  // Items are drawn from column 12 starting at row 5, and the bar spans 8 columns from column 10,
  // which is columns 10-17.
  EXPECT_EQ(windows_.WinPickList(1, items, 12, 5, 10, 8, 0x1F, 0x70), 2);
  EXPECT_EQ(RowText(5, 12, 16), "One  ");
  EXPECT_EQ(RowText(7, 12, 16), "Three");
  EXPECT_EQ(RowAttributes(5, 10, 17), std::vector<int>(8, 0x1F));
  EXPECT_EQ(RowAttributes(6, 10, 17), std::vector<int>(8, 0x70));
  // Columns 9 and 18 lie just outside the bar and keep the default 0x07.
  EXPECT_EQ(RowAttributes(6, 9, 9), std::vector<int>{0x07});
  EXPECT_EQ(RowAttributes(6, 18, 18), std::vector<int>{0x07});
  EXPECT_EQ(RowAttributes(7, 12, 16), std::vector<int>(5, 0x1F));
  EXPECT_EQ(RowAttributes(7, 10, 11), std::vector<int>(2, 0x07));  // never under the bar
}

TEST_F(WindowsTest, CursorShapes) {
  // A hidden cursor is marked by a start line of 0x20.
  windows_.WinHideCursor();
  EXPECT_TRUE(screen_.GetCursorShape().Hidden());
  EXPECT_EQ(screen_.GetCursorShape().start, 0x20);
  windows_.WinShowCursor();
  EXPECT_EQ(screen_.GetCursorShape(), (platform::CursorShape{6, 7}));
  // Kind 2 gives the same shape as WinShowCursor, kinds 4, 5 and 0 give {4, 7}, and kind 3 (below)
  // hides the cursor.
  const std::pair<int, platform::CursorShape> kinds[] = {
      {1, {0, 7}}, {2, {6, 7}}, {4, {4, 7}}, {5, {4, 7}}, {0, {4, 7}}};
  for (const auto& [kind, shape] : kinds) {
    windows_.SetCursorShape(kind);
    EXPECT_EQ(screen_.GetCursorShape(), shape) << kind;
  }
  windows_.SetCursorShape(3);
  EXPECT_TRUE(screen_.GetCursorShape().Hidden());
}

TEST_F(WindowsTest, VideoModePaletteBlinkAndScreenImage) {
  EXPECT_EQ(windows_.WinVideoMode(), 3);
  EXPECT_EQ(windows_.ActivePage(), 0);
  EXPECT_EQ(windows_.ScreenWidth(), 80);

  // Palette entry 1 starts as (0, 0, 42). WinSetPalette writes through to the screen's palette.
  EXPECT_EQ(windows_.WinGetPalette(1), (Rgb{0, 0, 42}));
  windows_.WinSetPalette(5, 10, 20, 30);
  EXPECT_EQ(windows_.WinGetPalette(5), (Rgb{10, 20, 30}));
  EXPECT_EQ(screen_.Palette(5), (Rgb{10, 20, 30}));

  windows_.WinSetBlink(false);
  EXPECT_FALSE(screen_.BlinkMode());
  windows_.WinSetBlink(true);
  EXPECT_TRUE(screen_.BlinkMode());

  windows_.WinWriteAt(3, 3, 0x4F, "saved");
  platform::ScreenImage image{};
  windows_.WinSaveScreen(image);
  // The image holds two bytes per cell, row by row, the character and then the attribute. Cell (3,
  // 3) is at index 2*(2*80 + 2).
  EXPECT_EQ(image[2 * (2 * 80 + 2)], 's');
  EXPECT_EQ(image[2 * (2 * 80 + 2) + 1], 0x4F);
  // A full-screen box overwrites everything, so the restore has to bring back the whole saved
  // image.
  windows_.WinDrawBox(1, 1, 25, 80, 0x01, 0x0F, true);
  windows_.WinRestoreScreen(image);
  EXPECT_EQ(screen_.SaveImage(), image);
}

TEST_F(WindowsTest, ClassColouring) {
  struct Case {
    const char* name;
    std::string text;
    std::uint8_t startAttribute;
    bool blinking;
    std::vector<int> attributes;
  };
  // Foreground comes from the character's class, and background from the attribute in force: 'A'
  // gives 7, '1' gives 0x0B, '.' gives 9, lowercase gives 0x0F, high characters give 1. The blink
  // bit follows only the blinking flag, so a start of 0xB0 without blinking gives 0x3F.
  const Case cases[] = {
      {"capital, digit, full stop", "A1.", 0x10, false, {0x17, 0x1B, 0x19}},
      {"a leading space keeps the colour before the call", " a", 0x1E, false, {0x1E, 0x1F}},
      {"spaces and 127/255 keep the previous class",
       "a \x7f\xff"
       "B",
       0x00,
       false,
       {0x0F, 0x0F, 0x0F, 0x0F, 0x07}},
      {"high characters are blue", "\xb0\xfe", 0x00, false, {0x01, 0x01}},
      {"punctuation classes", "@[`{~/:", 0x20, false, std::vector<int>(7, 0x29)},
      {"blinking adds 128, background kept", "z9", 0x30, true, {0xBF, 0xBB}},
      {"blinking is dropped when not asked", "z", 0xB0, false, {0x3F}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen;
    FakeClock clock;
    Keyboard keys(clock, -1);
    TextWindows windows(screen, clock, keys);
    screen.SetTextAttribute(c.startAttribute);
    windows.WinWriteClassColored(c.text, c.blinking);
    std::vector<int> attributes;
    for (std::size_t i = 0; i < c.text.size(); ++i) {
      EXPECT_EQ(screen.CellAt(1 + static_cast<int>(i), 1).character,
                static_cast<std::uint8_t>(c.text[i]));
      attributes.push_back(screen.CellAt(1 + static_cast<int>(i), 1).attribute);
    }
    EXPECT_EQ(attributes, c.attributes);
  }
}

TEST_F(WindowsTest, TickWaitWaitsForTheNextTickOnEverySecondCall) {
  // The first call returns at once. The second waits from 20 ms to the next 55 ms tick, and the
  // third again waits for nothing.
  windows_.WinTickWait();
  EXPECT_EQ(clock_.TimeWaited(), 0);
  clock_.Advance(20);
  windows_.WinTickWait();
  EXPECT_EQ(clock_.Monotonic(), 55);
  windows_.WinTickWait();
  EXPECT_EQ(clock_.Monotonic(), 55);
  keys_.Feed("k");
  windows_.WinTickWait();  // a key ends the wait at once
  EXPECT_EQ(clock_.Monotonic(), 55);
  EXPECT_EQ(keys_.ReadKey(), 'k');
}

TEST_F(WindowsTest, PulseWaitReturnsAtOnceWithAKeyWaitingAndLeavesItUnread) {
  keys_.Feed("q");
  // With a key already waiting, no time passes and the key stays queued for its reader.
  windows_.WinPulseWait();
  EXPECT_EQ(clock_.TimeWaited(), 0);
  ASSERT_TRUE(keys_.KeyPressed());
  EXPECT_EQ(keys_.ReadKey(), 'q');
}

TEST_F(WindowsTest, PulseStepsTwicePerTickAndCarriesOnAcrossCalls) {
  // The pulse colour is kept across calls and written to palette entry 5. Each step moves red up
  // and blue down by one here: (0, 0, 42) becomes (20, 0, 22) after 20 steps.
  windows_.SetPulseColour(windows_.WinGetPalette(1));  // (0, 0, 42), as the utility starts it
  // Two steps per 55 ms tick: by 500 ms, 10 ticks have started, 20 steps taken.
  clock_.Schedule(500, [&] { keys_.Feed("a"); });
  windows_.WinPulseWait();
  EXPECT_EQ(clock_.Monotonic(), 500);
  EXPECT_EQ(screen_.Palette(5), (Rgb{20, 0, 22}));
  EXPECT_EQ(keys_.ReadKey(), 'a');

  // The next call steps on from there: rising ends at red 60, then red falls
  // and blue climbs again (76 steps in all by 2000 ms, the interrupted tick
  // having taken one pair more). Green never changes.
  clock_.Schedule(1500, [&] { keys_.Feed("b"); });
  windows_.WinPulseWait();
  EXPECT_EQ(clock_.Monotonic(), 2000);
  EXPECT_EQ(screen_.Palette(5), (Rgb{44, 0, 17}));
  EXPECT_EQ(windows_.PulseColour(), (Rgb{44, 0, 17}));
  EXPECT_EQ(keys_.ReadKey(), 'b');
}

}  // namespace
}  // namespace zvk::console
