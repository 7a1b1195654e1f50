/*
 * Converts between code page 437 bytes and Unicode in both directions. Two byte-indexed tables
 * drive it all, one with each byte's Unicode meaning and one with its screen glyph. Output looks
 * bytes up in a UTF-8 glyph table built from the screen glyphs at compile time. Input decodes
 * UTF-8 and searches the tables backwards for the byte. Utf8Decoder keeps an unfinished sequence
 * between calls and silently drops what CP437 cannot show, whereas Utf8ToCp437 refuses the whole
 * text at the first such character and says why.
 */
#include "platform/cp437.h"

#include <array>
#include <cstddef>
#include <cstdio>
#include <optional>

namespace zvk::platform {
namespace {

#include "platform/cp437_table.inc"

// Up to four UTF-8 bytes and how many of them are used; bytes past length mean nothing.
struct Utf8Glyph {
  std::array<char, 4> bytes{};
  std::uint8_t length = 0;
};

// Encodes by the UTF-8 length ranges. For example U+00E9 takes the two-byte branch: 0xC0|(0xE9>>6)
// gives C3h and 0x80|(0xE9&0x3F) gives A9h. Surrogates and values past U+10FFFF are replaced by
// U+FFFD first, so every result is a well-formed sequence.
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

// Built in a constant expression, so Cp437GlyphUtf8 only indexes, and the views it returns point
// into static storage that lasts the whole run.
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
  // Capacity hint sized for three-byte glyphs; longer output still appends correctly.
  out.reserve(text.size() * 3);
  for (char c : text) {
    out += Cp437GlyphUtf8(static_cast<std::uint8_t>(c));
  }
  return out;
}

namespace {

// Linear search of 80h-FFh only, because callers deal with bytes below 80h as ASCII first; when
// several bytes match, the lowest wins.
std::optional<std::uint8_t> Cp437OfCodePoint(char32_t codePoint) {
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    if (Cp437ToUnicode(static_cast<std::uint8_t>(byte)) == codePoint) {
      return static_cast<std::uint8_t>(byte);
    }
  }
  return std::nullopt;
}

// The lead byte of a UTF-8 sequence: how many bytes the sequence has and the
// code point's bits it holds; nothing for a byte that cannot lead one
// (continuation bytes, overlong forms, beyond U+10FFFF).
struct Utf8Lead {
  std::size_t length;
  char32_t bits;
};

// C0h and C1h could only start overlong two-byte forms, and F5h-FFh would exceed U+10FFFF, so they
// are refused. For example C3h gives length 2 and bits 03h.
std::optional<Utf8Lead> LeadOf(std::uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) {
    return Utf8Lead{2, static_cast<char32_t>(lead & 0x1F)};
  }
  if (lead >= 0xE0 && lead <= 0xEF) {
    return Utf8Lead{3, static_cast<char32_t>(lead & 0x0F)};
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    return Utf8Lead{4, static_cast<char32_t>(lead & 0x07)};
  }
  return std::nullopt;
}

}  // namespace

void AppendCp437AsUtf8(std::string_view text, std::string& out) {
  for (const char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    // Low bytes pass through untouched so escape sequences reach the terminal intact; only 80h-FFh
    // use the Unicode mapping, never the screen pictures.
    if (byte < 0x80) {
      out.push_back(c);
    } else {
      AppendUtf8(out, Cp437ToUnicode(byte));
    }
  }
}

Utf8Parse ParseUtf8(std::string_view bytes) {
  const std::optional<Utf8Lead> lead = LeadOf(static_cast<std::uint8_t>(bytes[0]));
  if (!lead) {
    return {Utf8Parse::kDropped};
  }
  const std::size_t length = lead->length;
  char32_t codePoint = lead->bits;
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= bytes.size()) {
      // Running out of bytes is reported only at the first missing one, so a bad continuation byte
      // seen earlier drops the sequence instead.
      return {Utf8Parse::kIncomplete};
    }
    const auto next = static_cast<std::uint8_t>(bytes[i]);
    if ((next & 0xC0) != 0x80) {
      // Length i consumes the lead and the valid continuations but not the offending byte, which
      // is examined again as the start of the next character: "\xC3A" drops C3h and then yields
      // 'A'.
      return {Utf8Parse::kDropped, 0, i};
    }
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  if (const auto byte = Cp437OfCodePoint(codePoint)) {
    return {Utf8Parse::kByte, *byte, length};
  }
  // A well-formed character with no byte in 80h-FFh is consumed whole and yields nothing.
  return {Utf8Parse::kDropped, 0, length};
}

void Utf8Decoder::Decode(std::string_view bytes, std::string& out) {
  // Bytes held back by the previous call come first, so a sequence split across reads is completed
  // here.
  pending_.append(bytes);
  std::size_t used = 0;
  while (used < pending_.size()) {
    const auto byte = static_cast<std::uint8_t>(pending_[used]);
    if (byte < 0x80) {
      out.push_back(static_cast<char>(byte));
      ++used;
      continue;
    }
    const Utf8Parse parse = ParseUtf8(std::string_view(pending_).substr(used));
    if (parse.kind == Utf8Parse::kIncomplete) {
      // The unfinished tail stays in pending_ until more bytes arrive.
      break;
    }
    if (parse.kind == Utf8Parse::kByte) {
      out.push_back(static_cast<char>(parse.byte));
    }
    used += parse.length;
  }
  pending_.erase(0, used);
}

namespace {

// Starts at 01h, so 00h is never produced; a glyph shared by several bytes maps to the lowest.
std::optional<std::uint8_t> Cp437OfGlyph(char32_t codePoint) {
  for (int byte = 1; byte <= 0xFF; ++byte) {
    if (Cp437ScreenGlyph(static_cast<std::uint8_t>(byte)) == codePoint) {
      return static_cast<std::uint8_t>(byte);
    }
  }
  return std::nullopt;
}

// The code point of the UTF-8 sequence at the start of bytes and its length,
// or nothing when it is malformed.
std::optional<std::pair<char32_t, std::size_t>> DecodeUtf8(std::string_view bytes) {
  const std::optional<Utf8Lead> lead = LeadOf(static_cast<std::uint8_t>(bytes[0]));
  if (!lead) {
    return std::nullopt;
  }
  const std::size_t length = lead->length;
  char32_t codePoint = lead->bits;
  // Unlike ParseUtf8, a short tail counts as malformed, since the whole text is at hand and
  // nothing more will come.
  if (bytes.size() < length) {
    return std::nullopt;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<std::uint8_t>(bytes[i]);
    if ((next & 0xC0) != 0x80) {
      return std::nullopt;
    }
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  return std::pair{codePoint, length};
}

std::string CodePointName(char32_t codePoint) {
  char number[16];
  // At least four hex digits. Printable code points also get the character itself: U+20AC gives
  // "U+20AC (€)", while 1Bh gives only "U+001B".
  std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(codePoint));
  std::string name = number;
  if (codePoint >= 0x20 && codePoint != 0x7F) {
    name += " (";
    AppendUtf8(name, codePoint);
    name += ")";
  }
  return name;
}

}  // namespace

bool Utf8ToCp437(std::string_view utf8, std::string& out, std::string& problem) {
  // Both outputs are cleared first; on failure out keeps the bytes converted before the problem.
  out.clear();
  problem.clear();
  std::size_t at = 0;
  while (at < utf8.size()) {
    const auto byte = static_cast<std::uint8_t>(utf8[at]);
    // Printable ASCII only; DEL (7Fh) and bytes below 20h fall through to the control-character
    // rejection.
    if (byte >= 0x20 && byte < 0x7F) {
      out.push_back(static_cast<char>(byte));
      ++at;
      continue;
    }
    if (byte < 0x80) {
      problem = "a control character (" + CodePointName(byte) + ")";
      return false;
    }
    const auto decoded = DecodeUtf8(utf8.substr(at));
    if (!decoded) {
      problem = "bytes that are not UTF-8";
      return false;
    }
    const auto cp437 = Cp437OfGlyph(decoded->first);
    if (!cp437) {
      problem = CodePointName(decoded->first) + " has no character in code page 437";
      return false;
    }
    out.push_back(static_cast<char>(*cp437));
    at += decoded->second;
  }
  return true;
}

}  // namespace zvk::platform
