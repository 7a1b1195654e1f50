/*
 * Tests the text helpers: case changes that touch only ASCII, strict decimal parsing that gives 0
 * on any flaw, number formatting, eight-character bit pictures, centring on an 80-column line, and
 * a CRC-32 without its final complement. Table-driven cases print the failing input.
 */
#include "shared/text_helpers.h"

#include <gtest/gtest.h>

#include "shared/crc32.h"

namespace zvk {
namespace {

TEST(TextHelpers, CaseChangesTouchOnlyAsciiLetters) {
  // Bytes above 127 pass through unchanged in both directions, as do digits and punctuation.
  EXPECT_EQ(UpperCase("jOHN mc-donald 42 \x81\xE1z"), "JOHN MC-DONALD 42 \x81\xE1Z");
  EXPECT_EQ(LowerCase("C:\\RA\\Msgbase \x9A\x8E@[Z"), "c:\\ra\\msgbase \x9A\x8E@[z");
  EXPECT_EQ(UpperCase(""), "");
  // An embedded NUL does not end the string, so the letter after it is still changed.
  EXPECT_EQ(UpperCase(std::string("a\0b", 3)), std::string("A\0B", 3));
}

TEST(TextHelpers, StrToIntReadsSignedDecimalAfterLeadingSpaces) {
  const struct {
    const char* text;
    int value;
  } cases[] = {
      {"42", 42},
      {"  42", 42},
      {"-17", -17},
      {"+17", 17},
      {"  -0", 0},
      {"32767", 32767},
      {"-32768", -32768},
      {"", 0},
      {"   ", 0},
      {"42x", 0},
      {"42 ", 0},
      {"x42", 0},
      {"-", 0},
      {"+", 0},
      {"- 5", 0},
      {"4 2", 0},
      {"32768", 0},
      {"-32769", 0},
      {"99999999999999", 0},
      {"\t42", 0},
      {"007", 7},
  };
  // Values beyond 16 bits, spaces after or inside the digits, a tab before them and a lone sign
  // all give 0, so a result of 0 cannot tell a bad text from a real zero.
  for (const auto& c : cases) {
    EXPECT_EQ(StrToInt(c.text), c.value) << '"' << c.text << '"';
  }
  // StrToLong keeps the same rules with 32-bit limits: 2147483648 is one past the largest value
  // and gives 0.
  EXPECT_EQ(StrToLong("38400"), 38400);
  EXPECT_EQ(StrToLong(" -2147483648"), -2147483648LL);
  EXPECT_EQ(StrToLong("2147483648"), 0);
  EXPECT_EQ(StrToLong("115200 "), 0);
}

TEST(TextHelpers, NumbersToText) {
  const struct {
    long value;
    const char* text;
    const char* padded;
  } cases[] = {
      {0, "0", "00"},
      {5, "5", "05"},
      {9, "9", "09"},
      {10, "10", "10"},
      {123, "123", "123"},
      {-1, "-1", "-1"},
      {-32768, "-32768", "-32768"},
      {32767, "32767", "32767"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IntToStr(c.value), c.text);
    // ZeroPad2 pads only single non-negative digits to two characters; -1 and longer numbers stay
    // as IntToStr writes them.
    EXPECT_EQ(ZeroPad2(c.value), c.padded);
  }
}

TEST(TextHelpers, BitsTextShowsBitOneFirst) {
  // 5 sets bits 0 and 2, which show at the first and third positions from the left.
  EXPECT_EQ(BitsText8(5), "X-X-----");
  EXPECT_EQ(BitsText8(0), "--------");
  EXPECT_EQ(BitsText8(0x80), "-------X");
  EXPECT_EQ(BitsText8(0xFF), "XXXXXXXX");
  EXPECT_EQ(BitsValue8("X-X-----"), 5);
  EXPECT_EQ(BitsValue8("x.X?????"), 4);      // only an upper-case X sets a bit
  EXPECT_EQ(BitsValue8("-------XX"), 0x80);  // characters past the eighth do not count
  EXPECT_EQ(BitsValue8("XX"), 3);
  // Every byte value survives the round trip from value to picture and back.
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(BitsValue8(BitsText8(static_cast<std::uint8_t>(b))), b);
  }
}

TEST(TextHelpers, CenterTextIndentsBy40MinusHalfTheLength) {
  const std::string title = "Main Menu - Make A Choice";  // 25 characters: 28 spaces
  // 40 minus 25/2, rounded down to 12, gives the 28 spaces.
  EXPECT_EQ(CenterText(title), std::string(28, ' ') + title);
  EXPECT_EQ(CenterText(""), std::string(40, ' '));
  // With 79 characters, 40 - 39 leaves one space; from 80 characters on the indent is zero or
  // would be negative, and the text comes back unchanged.
  EXPECT_EQ(CenterText(std::string(79, 'x')), std::string(1, ' ') + std::string(79, 'x'));
  EXPECT_EQ(CenterText(std::string(80, 'x')), std::string(80, 'x'));
  EXPECT_EQ(CenterText(std::string(81, 'x')), std::string(81, 'x'));
  EXPECT_EQ(CenterText(std::string(200, 'x')), std::string(200, 'x'));
}

TEST(TextCrc, IsTheUncomplementedReflectedCrc32) {
  EXPECT_EQ(TextCrc("abc"), 0xCADBBE3Du);
  EXPECT_EQ(TextCrc(""), 0xFFFFFFFFu);
  // The standard check value of CRC-32 is CBF43926h; without the final
  // complement it is its inverse.
  EXPECT_EQ(TextCrc("123456789"), ~0xCBF43926u);
  EXPECT_NE(TextCrc("ABC"), TextCrc("abc"));
  // The CRC of a text equals feeding its bytes one at a time from kCrc32Start, the NUL included.
  EXPECT_EQ(TextCrc(std::string("\0\xFF", 2)), Crc32Update(Crc32Update(kCrc32Start, 0x00), 0xFF));
  // Spot checks of two entries in the lookup table.
  EXPECT_EQ(Crc32Table()[1], 0x77073096u);
  EXPECT_EQ(Crc32Table()[255], 0x2D02EF8Du);
}

}  // namespace
}  // namespace zvk
