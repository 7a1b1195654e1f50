/*
 * Checks the message text helpers and the packed DOS time functions against fixed inputs and
 * expected outputs, with times read from a FakeClock so the result is known in advance. The case
 * tables are looped with the input streamed into the failure message, so a failing row names the
 * text that broke.
 */
#include "door/messages/text_helpers.h"

#include <gtest/gtest.h>

#include "door/messages/packed_time.h"

namespace zvk {
namespace {

// A word starts after any byte that is not an ASCII letter. Its first letter is raised and every
// later letter lowered, so "mcDONALD" gives "Mcdonald", and an apostrophe, hyphen or digit starts
// a new word.
TEST(ProperNameTest, CapitalisesEachWordAndLowersTheRest) {
  const std::pair<std::string, std::string> cases[] = {
      {"mary-ann o'neil", "Mary-Ann O'Neil"},
      {"JOHN SMITH", "John Smith"},
      {"john smith", "John Smith"},
      {"O'BRIEN", "O'Brien"},
      {"mcDONALD", "Mcdonald"},
      {"", ""},
      {"  two  blanks", "  Two  Blanks"},
      {"r2d2 x", "R2D2 X"},                      // a digit separates words
      {"jos\x82 \x82mile", "Jos\x82 \x82Mile"},  // bytes over 122 separate and stay
      {"a_b[c", "A_B[C"},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(ProperName(text), expected) << text;
  }
}

TEST(TextHelpersTest, StripRemovesOnlyTheGivenCharacterAtTheGivenEnds) {
  EXPECT_EQ(StripLeading("::: PID", ':'), " PID");
  EXPECT_EQ(StripTrailing("name  ", ' '), "name");
  EXPECT_EQ(StripBoth("  a b  ", ' '), "a b");
  EXPECT_EQ(StripBoth("    ", ' '), "");
  EXPECT_EQ(StripLeading("", ':'), "");
}

// Texts longer than width keep their first width characters, so "12:34:56" at width 5 gives
// "12:34". Width 0 yields an empty text whatever the input.
TEST(TextHelpersTest, PadLeftFillsShortTextsAndCutsLongOnes) {
  const struct {
    std::string text;
    char fill;
    std::size_t width;
    std::string expected;
  } cases[] = {
      {"7:5", '0', 5, "007:5"},
      {"12:34:56", '0', 5, "12:34"},
      {"1-2-96", '0', 8, "001-2-96"},
      {"03-14-96", '0', 8, "03-14-96"},
      {"", ' ', 3, "   "},
      {"abc", 'x', 0, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PadLeft(c.text, c.fill, c.width), c.expected) << c.text;
  }
}

// After blanks are trimmed, anything that is not a whole signed number, or does not fit, gives 0.
// A result of 0 therefore cannot tell "0" from bad input.
TEST(TextHelpersTest, TextToNumberIgnoresSurroundingBlanksAndRejectsOtherText) {
  EXPECT_EQ(TextToNumber("005"), 5);
  EXPECT_EQ(TextToNumber("  12 "), 12);
  EXPECT_EQ(TextToNumber("-3"), -3);
  EXPECT_EQ(TextToNumber("+7"), 7);
  EXPECT_EQ(TextToNumber("1a"), 0);
  EXPECT_EQ(TextToNumber("1 2"), 0);
  EXPECT_EQ(TextToNumber(""), 0);
  EXPECT_EQ(TextToNumber("99999999999"), 0);
}

TEST(TextHelpersTest, AddBackslashOnlyWhereOneIsMissing) {
  EXPECT_EQ(AddBackslash("D:\\MSG"), "D:\\MSG\\");
  EXPECT_EQ(AddBackslash("D:\\MSG\\"), "D:\\MSG\\");
  EXPECT_EQ(AddBackslash(""), "");
}

// The form is zone:net/node, with ".point" appended only when the point is nonzero.
TEST(TextHelpersTest, FormatNetAddressShowsThePointOnlyWhenSet) {
  EXPECT_EQ(FormatNetAddress({1, 234, 5, 6}), "1:234/5.6");
  EXPECT_EQ(FormatNetAddress({1, 234, 5, 0}), "1:234/5");
  EXPECT_EQ(FormatNetAddress({65535, 0, 0, 0}), "65535:0/0");
}

TEST(JamCrcTest, FoldsOnlyAsciiCapitals) {
  // The register starts at FFFFFFFFh and is never complemented at the end. Empty input therefore
  // returns the start value, and "abc" gives the bitwise complement of the usual CRC-32.
  EXPECT_EQ(JamCrc(""), 0xFFFFFFFFu);
  EXPECT_EQ(JamCrc("abc"), 0xCADBBE3Du);  // CRC-32 352441C2h, not complemented
  EXPECT_EQ(JamCrc("ABC"), 0xCADBBE3Du);
  EXPECT_EQ(JamCrc("John SMITH"), JamCrc("john smith"));
  // Accented capitals (CP437 8Eh is A with diaeresis, 84h its small form) stay apart.
  EXPECT_NE(JamCrc("\x8E"), JamCrc("\x84"));
  EXPECT_NE(JamCrc("["), JamCrc("{"));  // 5Bh and 7Bh differ by 20h but are no letters
}

TEST(PackedTimeTest, NowPackedHoldsTheClockInDosForm) {
  platform::FakeClock clock({1996, 3, 14, 9, 5, 7, 50, 4});
  const std::uint32_t packed = NowPacked(clock);
  // The date word is (year - 1980) << 9 | month << 5 | day, so 1996 gives 16.
  EXPECT_EQ(packed >> 16, (16u << 9) | (3u << 5) | 14u);
  EXPECT_EQ(packed & 0xFFFF, (9u << 11) | (5u << 5) | 3u);  // seconds in 2-second units
  EXPECT_EQ(FormatPackedDate(packed), "03-14-96");
  // Two-second units lose odd seconds: 7 seconds were stored as 3 and read back as 06.
  EXPECT_EQ(FormatPackedTime(packed), "09:05:06");
  EXPECT_EQ(PackedToUnix(packed), 826794306u);  // 1996-03-14 09:05:06
}

// Only the last two digits of 2003 remain, giving "03".
TEST(PackedTimeTest, TwoDigitYearsAreTheLastDigitsOfTheFullYear) {
  platform::FakeClock clock({2003, 12, 1, 23, 59, 59, 0, 1});
  const std::uint32_t packed = NowPacked(clock);
  EXPECT_EQ(FormatPackedDate(packed), "12-01-03");
  // 59 seconds are stored as 29 units and shown as 58.
  EXPECT_EQ(FormatPackedTime(packed), "23:59:58");
}

}  // namespace
}  // namespace zvk
