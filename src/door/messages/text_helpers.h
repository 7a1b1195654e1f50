// Text helpers of the message bases: names, fixed-width fields, numbers,
// FidoNet addresses and the JAM name checksum. Texts are CP437 bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zvk {

// Capitalises each word and lowers the rest of its letters: "mary-ann o'neil"
// gives "Mary-Ann O'Neil". Every byte that is not an ASCII letter separates words.
std::string ProperName(std::string_view text);

std::string StripLeading(std::string_view text, char character);
std::string StripTrailing(std::string_view text, char character);
std::string StripBoth(std::string_view text, char character);

// Fill characters in front up to width; a text of width or more is cut to width.
std::string PadLeft(std::string_view text, char fill, std::size_t width);

// Decimal value of the text with blanks around it ignored; 0 when it is not a number.
std::int32_t TextToNumber(std::string_view text);

// A backslash appended unless the text is empty or already ends with one.
std::string AddBackslash(std::string text);

struct NetAddress {
  std::uint16_t zone = 0;
  std::uint16_t net = 0;
  std::uint16_t node = 0;
  std::uint16_t point = 0;

  bool IsZero() const { return zone == 0 && net == 0 && node == 0 && point == 0; }
};

// zone:net/node, with .point when the point is not 0.
std::string FormatNetAddress(const NetAddress& address);

// The CRC-32 of the text with A-Z folded to a-z (only those), without the final
// complement: JAM's checksum of names and message ids.
std::uint32_t JamCrc(std::string_view text);

}  // namespace zvk
