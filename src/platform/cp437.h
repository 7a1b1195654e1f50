// Code page 437, the PC's character set: what each byte means in Unicode and
// how it looks on the PC text screen. Inside the programs text is CP437 bytes;
// this is where a byte turns into something a UTF-8 terminal can show.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zvk::platform {

// The byte's character in the Unicode mapping of code page 437; 00h-7Fh are
// ASCII, control characters included.
char32_t Cp437ToUnicode(std::uint8_t byte);

// The character the PC screen shows for the byte in a text cell: like
// Cp437ToUnicode, except that 01h-1Fh and 7Fh are the screen's pictures
// (☺ ☻ ♥ ... ▲ ▼, ⌂) and 00h is a blank. Never a control character.
char32_t Cp437ScreenGlyph(std::uint8_t byte);

// The screen glyph of the byte as UTF-8 (one to three bytes), from a table:
// no allocation.
std::string_view Cp437GlyphUtf8(std::uint8_t byte);

// Appends the UTF-8 form of a code point (U+0000..U+10FFFF; others give U+FFFD).
void AppendUtf8(std::string& out, char32_t codePoint);

// Every byte of text as its screen glyph in UTF-8.
std::string Cp437ToUtf8(std::string_view text);

// Text for a terminal that speaks UTF-8: bytes 00h-7Fh (controls and escape
// sequences included) unchanged, 80h-FFh as their Unicode characters.
void AppendCp437AsUtf8(std::string_view text, std::string& out);

// One UTF-8 character at the start of bytes as the CP437 byte that shows it.
struct Utf8Parse {
  enum Kind { kByte, kDropped, kIncomplete } kind;
  std::uint8_t byte = 0;
  std::size_t length = 1;  // bytes used (kByte, kDropped)
};
// bytes must not be empty; its first byte is 80h or above. A character CP437
// lacks, and a malformed sequence, are dropped.
Utf8Parse ParseUtf8(std::string_view bytes);

// UTF-8 text (from a file the SysOp edits) as CP437 bytes, the reverse of
// Cp437ToUtf8: printable ASCII as it is, every other character as the byte
// whose screen glyph it is (so "☺" is 01h and "░" B0h). Stops at the first
// control character, malformed sequence or character CP437 cannot hold, and
// says which in problem ("U+20AC (€) has no character in code page 437").
bool Utf8ToCp437(std::string_view utf8, std::string& out, std::string& problem);

// What a UTF-8 terminal sends, as CP437 bytes; a character split between two
// reads is completed by the next.
class Utf8Decoder {
 public:
  void Decode(std::string_view bytes, std::string& out);

 private:
  std::string pending_;
};

}  // namespace zvk::platform
