#include "platform/cp437.h"

#include <array>
#include <cstddef>

namespace zvk::platform {
namespace {

#include "platform/cp437_table.inc"

struct Utf8Glyph {
  std::array<char, 4> bytes{};
  std::uint8_t length = 0;
};

constexpr Utf8Glyph EncodeGlyph(char32_t codePoint) {
  Utf8Glyph glyph;
  auto put = [&glyph](unsigned value) { glyph.bytes[glyph.length++] = static_cast<char>(value); };
  if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
    codePoint = 0xFFFD;
  }
  if (codePoint < 0x80) {
    put(codePoint);
  } else if (codePoint < 0x800) {
    put(0xC0 | (codePoint >> 6));
    put(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    put(0xE0 | (codePoint >> 12));
    put(0x80 | ((codePoint >> 6) & 0x3F));
    put(0x80 | (codePoint & 0x3F));
  } else {
    put(0xF0 | (codePoint >> 18));
    put(0x80 | ((codePoint >> 12) & 0x3F));
    put(0x80 | ((codePoint >> 6) & 0x3F));
    put(0x80 | (codePoint & 0x3F));
  }
  return glyph;
}

constexpr std::array<Utf8Glyph, 256> BuildGlyphUtf8() {
  std::array<Utf8Glyph, 256> table{};
  for (std::size_t byte = 0; byte < table.size(); ++byte) {
    table[byte] = EncodeGlyph(kScreenGlyphOfByte[byte]);
  }
  return table;
}

constexpr std::array<Utf8Glyph, 256> kGlyphUtf8 = BuildGlyphUtf8();

}  // namespace

char32_t Cp437ToUnicode(std::uint8_t byte) {
  return kUnicodeOfByte[byte];
}

char32_t Cp437ScreenGlyph(std::uint8_t byte) {
  return kScreenGlyphOfByte[byte];
}

std::string_view Cp437GlyphUtf8(std::uint8_t byte) {
  const Utf8Glyph& glyph = kGlyphUtf8[byte];
  return {glyph.bytes.data(), glyph.length};
}

void AppendUtf8(std::string& out, char32_t codePoint) {
  const Utf8Glyph glyph = EncodeGlyph(codePoint);
  out.append(glyph.bytes.data(), glyph.length);
}

std::string Cp437ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 3);
  for (char c : text) {
    out += Cp437GlyphUtf8(static_cast<std::uint8_t>(c));
  }
  return out;
}

}  // namespace zvk::platform
