// The line and number editors driven by keys as the SysOp's terminal sends
// them, and the help line and value displays they sit among.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/field_editors.h"
#include "config/support/config_rig.h"

namespace zvk::config {
namespace {

using console::WinMakeAttr;

// Drives EditLine, EditNumber and the display helpers through a ConfigRig, which supplies a fed
// keyboard and an in-memory screen. Each test checks the text or number stored and the cells and
// attributes left on screen. Keys arrive as the bytes a terminal sends: the constants are the
// standard ANSI sequences for the arrows, Home, End and Delete, DEL for Backspace, and byte 0x19
// for Ctrl-Y. Each case builds a fresh rig so no keys or cells carry over.
constexpr char kLeft[] = "\x1b[D";
constexpr char kRight[] = "\x1b[C";
constexpr char kHome[] = "\x1b[H";
constexpr char kEnd[] = "\x1b[F";
constexpr char kDelete[] = "\x1b[3~";
constexpr char kBackspace[] = "\x7f";
constexpr char kCtrlY[] = "\x19";

// Joins the parts into one key stream, so escape sequences and typed text mix in one Feed.
std::string Keys(std::initializer_list<std::string_view> parts) {
  std::string keys;
  for (std::string_view part : parts) {
    keys += part;
  }
  return keys;
}

TEST(EditLineTest, KeysChangeTheTextAsExpected) {
  struct Case {
    const char* name;
    std::string start;
    int maxLength;
    std::string keys;
    bool stored;
    std::string result;
  };
  // Cases worth a trace: a full 5-character field drops x, but after Backspace only the x of xy
  // fits. A two-byte UTF-8 sequence after bytes 28 and 31 is stored as one byte. 45 A's over a
  // limit of 42 survive; Backspace leaves 44, still over 42, so x is refused.
  const std::vector<Case> cases = {
      {"typing appends", "abc", 10, "de\r", true, "abcde"},
      {"insert after Home", "abc", 10, Keys({kHome, "X\r"}), true, "Xabc"},
      {"insert in the middle", "abc", 10, Keys({kLeft, "X\r"}), true, "abXc"},
      {"Left stops at the start", "ab", 10, Keys({kLeft, kLeft, kLeft, "X\r"}), true, "Xab"},
      {"Right stops after the end", "ab", 10, Keys({kHome, kRight, kRight, kRight, "X\r"}), true,
       "abX"},
      {"End after Home", "ab", 10, Keys({kHome, kEnd, "X\r"}), true, "abX"},
      {"Backspace deletes before the cursor", "abc", 10, Keys({kLeft, kBackspace, "\r"}), true,
       "ac"},
      {"Backspace at the start does nothing", "abc", 10, Keys({kHome, kBackspace, "\r"}), true,
       "abc"},
      {"Del deletes under the cursor", "abc", 10, Keys({kHome, kDelete, "\r"}), true, "bc"},
      {"Del at the end does nothing", "abc", 10, Keys({kDelete, "\r"}), true, "abc"},
      {"full field takes no more", "abcde", 5, "x\r", true, "abcde"},
      {"room again after a delete", "abcde", 5, Keys({kBackspace, "xy\r"}), true, "abcdx"},
      {"Ctrl-Y then Enter stores empty", "abcde", 5, Keys({kCtrlY, "\r"}), true, ""},
      {"Ctrl-Y then typing", "abc", 5, Keys({kCtrlY, "z\r"}), true, "z"},
      {"Esc keeps the old text", "abc", 10, "xyz\x1b", false, "abc"},
      {"Tab and other controls are ignored", "a", 10, "\t\x01\x1a\x0b\r", true, "a"},
      {"codes 28-31 and 127-255 are inserted", "", 10, "\x1c\x1f\xc3\xa9\r", true, "\x1c\x1f\x82"},
      {"an over-long text is kept whole", std::string(45, 'A'), 42, Keys({kBackspace, "x\r"}), true,
       std::string(44, 'A')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ConfigRig rig;
    // Cyan is the caller's background, used inside the field. Once EditLine returns, it is checked
    // to be Black again.
    rig.screen.SetTextAttribute(WinMakeAttr(console::kWhite, console::kCyan));
    rig.screen.SetCursorPosition(10, 5);
    rig.keyboard.Feed(c.keys);
    std::string text = c.start;
    EXPECT_EQ(
        EditLine(rig.session, text, kShadeFill, c.maxLength, console::kWhite, console::kLightCyan),
        c.stored);
    EXPECT_EQ(text, c.result);
    // The high four bits of the attribute hold the background.
    EXPECT_EQ(rig.screen.TextAttribute() & 0xF0, 0);  // background back to Black
  }
}

TEST(EditLineTest, FieldShowsTextThenFillOnTheCallersBackground) {
  test::ConfigRig rig;
  rig.screen.SetTextAttribute(WinMakeAttr(console::kWhite, console::kCyan));
  rig.screen.SetCursorPosition(10, 5);
  rig.keyboard.Feed(Keys({"abc", kBackspace, "\r"}));
  std::string text = "xy";
  EditLine(rig.session, text, kShadeFill, 6, console::kWhite, console::kLightCyan);
  // xy plus the typed abc, then Backspace, gives xyab. Those four characters from column 10 are
  // followed by two fill bytes up to the width of 6.
  EXPECT_EQ(rig.Row(5), std::string(9, ' ') + "xyab\xB0\xB0");
  EXPECT_EQ(rig.screen.CellAt(10, 5).attribute, WinMakeAttr(console::kWhite, console::kCyan));
  EXPECT_EQ(rig.screen.CellAt(14, 5).attribute, WinMakeAttr(console::kLightCyan, console::kCyan));
  // The cursor rests after the text: 10 + 4 = 14.
  EXPECT_EQ(rig.screen.CursorColumn(), 14);
}

TEST(EditLineTest, ClearingAnOverLongTextFillsEveryCellItHeld) {
  test::ConfigRig rig;
  rig.screen.SetCursorPosition(1, 5);
  rig.keyboard.Feed(Keys({kEnd, kBackspace, kCtrlY, "\r"}));
  std::string text(45, 'A');
  // The old text held 45 cells, so clearing it fills all 45, not just the 42 the field allows.
  EditLine(rig.session, text, kShadeFill, 42, console::kWhite, console::kLightCyan);
  EXPECT_EQ(rig.Row(5), std::string(45, '\xB0'));
}

TEST(EditNumberTest, TypedTextIsReadAndStoredByTheFieldsRule) {
  struct Case {
    const char* name;
    std::uint16_t start;
    std::string typed;  // after Ctrl-Y
    NumberRule rule;
    std::uint16_t result;
  };
  // 70000 − 65536 = 4464. -1 reads as 65535 in a plain word but is capped at 65355. 300 in a byte
  // is 300 − 256 = 44. Text that is not wholly a number reads as 0, while an empty field keeps the
  // old value.
  const std::vector<Case> cases = {
      {"plain number", 5, "42", NumberRule::kCappedWord, 42},
      {"70000 wraps to 4464", 5, "70000", NumberRule::kCappedWord, 4464},
      {"-1 is capped at 65355", 5, "-1", NumberRule::kCappedWord, 65355},
      {"-1 in a plain word is 65535", 5, "-1", NumberRule::kWord, 65535},
      {"a byte keeps the low 8 bits", 5, "300", NumberRule::kByte, 44},
      {"hexadecimal", 5, "$ff", NumberRule::kWord, 255},
      {"leading spaces and a plus", 5, "  +12", NumberRule::kWord, 12},
      {"letters read as 0", 5, "abc", NumberRule::kWord, 0},
      {"trailing text reads as 0", 5, "12x", NumberRule::kWord, 0},
      {"a lone sign reads as 0", 5, "-", NumberRule::kWord, 0},
      {"an empty field keeps the value", 77, "", NumberRule::kWord, 77},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ConfigRig rig;
    rig.keyboard.Feed(Keys({kCtrlY, c.typed, "\r"}));
    std::uint16_t value = c.start;
    // Each case cleared the field with Ctrl-Y first, so only typed is read.
    EditNumber(rig.session, value, kShadeFill, c.rule);
    EXPECT_EQ(value, c.result);
  }
}

TEST(EditNumberTest, EscKeepsTheValue) {
  test::ConfigRig rig;
  rig.keyboard.Feed(Keys({kCtrlY, "9\x1b"}));
  std::uint16_t value = 65400;
  // Esc returns false and leaves 65400 as it was, even though it lies above the capped word's
  // ceiling.
  EXPECT_FALSE(EditNumber(rig.session, value, kShadeFill, NumberRule::kCappedWord));
  EXPECT_EQ(value, 65400);
}

TEST(HelpLineTest, TextIsCentredOnTheLastRow) {
  test::ConfigRig rig;
  HelpLine(rig.session, std::string(79, 'x'));
  // Centring puts (81 − length) / 2 spaces first: 1 for 79 characters, 37 for the 6 of Centre,
  // none for 80.
  EXPECT_EQ(rig.Row(25), " " + std::string(79, 'x'));
  HelpLine(rig.session, "Centre");
  EXPECT_EQ(rig.Row(25), std::string(37, ' ') + "Centre");
  EXPECT_EQ(rig.screen.CellAt(38, 25).attribute, WinMakeAttr(console::kLightCyan, console::kBlack));
  // A full-width text fills the row without scrolling the screen.
  rig.screen.SetCell(1, 1, {'T', 7});
  // Cell 1,1 is marked to show that writing the last cell of row 25 does not scroll row 1 away.
  HelpLine(rig.session, std::string(80, 'y'));
  EXPECT_EQ(rig.Row(25), std::string(80, 'y'));
  EXPECT_EQ(rig.Row(1), "T");
}

TEST(FieldValueTest, ValueThenShadeUpToTheWidth) {
  test::ConfigRig rig;
  ShowFieldValue(rig.session, "ABC", 24, 10, 6);
  // The value starts at column 24 of row 10, then fill runs up to width 6: ABC plus three fill
  // bytes.
  EXPECT_EQ(rig.Row(10), std::string(23, ' ') + "ABC\xB0\xB0\xB0");
  EXPECT_EQ(rig.screen.CellAt(24, 10).attribute, WinMakeAttr(console::kLightCyan, console::kBlue));
  EXPECT_EQ(rig.screen.CellAt(27, 10).attribute, WinMakeAttr(console::kLightBlue, console::kBlue));
  EXPECT_EQ(PaddedValue("12", 5), "12\xFA\xFA\xFA");
  // PaddedValue pads short text up to the width and leaves a longer text whole.
  EXPECT_EQ(PaddedValue(std::string(45, 'A'), 42), std::string(45, 'A'));
}

TEST(MessageBoxTest, TitleInTheFrameAndAClearedWindowInside) {
  test::ConfigRig rig;
  rig.screen.SetTextAttribute(WinMakeAttr(console::kYellow, console::kRed));
  MessageBox(rig.session, "Filename");
  // The title sits between two frame bytes, starting at column 7 of row 12.
  EXPECT_EQ(rig.Row(12).substr(6, 10),
            "\xDD"
            "Filename"
            "\xDE");
  EXPECT_EQ(rig.screen.CellAt(7, 12).attribute, WinMakeAttr(console::kBlue, console::kBlack));
  // The cleared window inside the frame spans columns 6 to 75 and rows 13 to 15.
  EXPECT_EQ(rig.screen.Window(), (platform::TextWindow{6, 13, 75, 15}));
  EXPECT_EQ(rig.screen.CellAt(40, 14).attribute, WinMakeAttr(console::kWhite, console::kBlack));
  // The shadow: two columns right of the box and one row below it.
  EXPECT_EQ(rig.screen.CellAt(78, 14).attribute, WinMakeAttr(console::kDarkGray, console::kBlack));
  EXPECT_EQ(rig.screen.CellAt(40, 17).attribute, WinMakeAttr(console::kDarkGray, console::kBlack));
}

}  // namespace
}  // namespace zvk::config
