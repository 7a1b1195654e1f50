/*
 * Checks the CP437 tables against the C library's iconv converter. Printable bytes must give the
 * same code point in the plain mapping and as a screen glyph. Control bytes and 0x7F become
 * pictures on screen but stay ASCII in the mapping. The UTF-8 helpers must encode those glyphs and
 * every length of code point.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zvk::platform {
namespace {

// The C library's own CP437 converter, as an expectation independent of our table.
std::u32string IconvCp437(const std::string& bytes) {
  iconv_t converter = iconv_open("UTF-32LE", "CP437");
  EXPECT_NE(converter, reinterpret_cast<iconv_t>(-1));
  std::string in = bytes;
  // UTF-32 takes four output bytes per input byte; the extra 16 are slack.
  std::vector<char> out(bytes.size() * 4 + 16);
  char* inPointer = in.data();
  size_t inLeft = in.size();
  char* outPointer = out.data();
  size_t outLeft = out.size();
  EXPECT_NE(iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft), static_cast<size_t>(-1));
  iconv_close(converter);
  std::u32string result;
  for (const char* p = out.data(); p < outPointer; p += 4) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    // UTF-32LE stores the low byte first, so bytes 41 00 00 00 become U+0041.
    result.push_back(static_cast<char32_t>(b[0] | b[1] << 8 | b[2] << 16 | b[3] << 24));
  }
  return result;
}

std::string Utf8Of(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) {
    AppendUtf8(out, c);
  }
  return out;
}

TEST(Cp437, PrintableBytesMatchTheCLibraryConverter) {
  for (int byte = 0; byte < 256; ++byte) {
    // Bytes below 0x20 and 0x7F are skipped because their screen glyph and mapping differ; the
    // next test covers them.
    if (byte < 0x20 || byte == 0x7F) {
      continue;
    }
    const auto b = static_cast<std::uint8_t>(byte);
    const std::u32string expected = IconvCp437(std::string(1, static_cast<char>(byte)));
    ASSERT_EQ(expected.size(), 1u) << byte;
    EXPECT_EQ(Cp437ToUnicode(b), expected[0]) << byte;
    EXPECT_EQ(Cp437ScreenGlyph(b), expected[0]) << byte;
  }
}

TEST(Cp437, ControlBytesArePicturesOnScreenAndAsciiInTheMapping) {
  const std::u32string pictures = U"☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼";
  ASSERT_EQ(pictures.size(), 31u);
  for (int byte = 0x01; byte <= 0x1F; ++byte) {
    const auto b = static_cast<std::uint8_t>(byte);
    // The string holds the 31 pictures for 0x01 to 0x1F, so byte 1 takes index 0.
    EXPECT_EQ(Cp437ScreenGlyph(b), pictures[byte - 1]) << byte;
    EXPECT_EQ(Cp437ToUnicode(b), static_cast<char32_t>(byte)) << byte;
  }
  EXPECT_EQ(Cp437ScreenGlyph(0x7F), U'⌂');
  EXPECT_EQ(Cp437ToUnicode(0x7F), U'\x7F');
  EXPECT_EQ(Cp437ScreenGlyph(0x00), U' ');
  EXPECT_EQ(Cp437ToUnicode(0x00), U'\0');
}

TEST(Cp437, GlyphUtf8IsTheUtf8OfTheScreenGlyph) {
  std::string all;
  std::u32string glyphs;
  for (int byte = 0; byte < 256; ++byte) {
    const auto b = static_cast<std::uint8_t>(byte);
    all.push_back(static_cast<char>(byte));
    glyphs.push_back(Cp437ScreenGlyph(b));
    EXPECT_EQ(Cp437GlyphUtf8(b), Utf8Of({Cp437ScreenGlyph(b)})) << byte;
  }
  // Converting all 256 bytes at once must equal joining the single glyphs, byte 0 included.
  EXPECT_EQ(Cp437ToUtf8(all), Utf8Of(glyphs));
  // The glyphs of the system's own texts, checked byte by byte.
  EXPECT_EQ(Cp437ToUtf8("\xF9\xFA\xFE\xC4\xB0\xDF"), "∙·■─░▀");
  EXPECT_EQ(Cp437ToUtf8("\x01\x7F"), "☺⌂");
}

TEST(Cp437, AppendUtf8EncodesEveryLength) {
  struct Case {
    char32_t codePoint;
    std::string utf8;
  };
  // Each case sits at an edge of the one- to four-byte forms; 0x110000 and the surrogate 0xD800
  // both give the same three-byte replacement sequence.
  const Case cases[] = {
      {U'\x41', "A"},
      {U'\x7F', "\x7F"},
      {U'\x80', "\xC2\x80"},
      {U'\x7FF', "\xDF\xBF"},
      {U'\x800', "\xE0\xA0\x80"},
      {U'\xFFFF', "\xEF\xBF\xBF"},
      {U'\x10000', "\xF0\x90\x80\x80"},
      {U'\x10FFFF', "\xF4\x8F\xBF\xBF"},
      {static_cast<char32_t>(0x110000), "\xEF\xBF\xBD"},
      {static_cast<char32_t>(0xD800), "\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    // Starting from "x" shows that AppendUtf8 adds to the string and does not replace it.
    std::string out = "x";
    AppendUtf8(out, c.codePoint);
    EXPECT_EQ(out, "x" + c.utf8) << static_cast<unsigned>(c.codePoint);
  }
}

}  // namespace
}  // namespace zvk::platform
