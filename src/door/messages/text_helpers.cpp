/*
 * Implements the text helpers with ASCII-only case rules, so CP437 bytes above 127 are never
 * changed by ProperName, ToLower or JamCrc. The strip functions feed TextToNumber, and the lowered
 * bytes feed the CRC.
 */
#include "door/messages/text_helpers.h"

#include <charconv>

#include "shared/crc32.h"

namespace zvk {
namespace {

bool IsUpper(unsigned char c) {
  return c >= 'A' && c <= 'Z';
}
bool IsLower(unsigned char c) {
  return c >= 'a' && c <= 'z';
}

// Everything but the ASCII letters separates the words of a name.
bool IsNameSeparator(unsigned char c) {
  // Separators are everything up to '@' (64), '[' to '`' (91-96) and above 'z' (122); only 65-90
  // and 97-122 remain as letters.
  return c <= 64 || (c >= 91 && c <= 96) || c > 122;
}

char ToUpper(unsigned char c) {
  return static_cast<char>(IsLower(c) ? c - 'a' + 'A' : c);
}
char ToLower(unsigned char c) {
  return static_cast<char>(IsUpper(c) ? c - 'A' + 'a' : c);
}

}  // namespace

// Digits also restart a word: "mp3player" gives "Mp3Player", since '3' is a separator and the next
// 'p' is capitalised.
std::string ProperName(std::string_view text) {
  std::string name(text);
  bool wordStart = true;
  for (char& c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (IsNameSeparator(byte)) {
      wordStart = true;
    } else if (wordStart) {
      c = ToUpper(byte);
      wordStart = false;
    } else {
      c = ToLower(byte);
    }
  }
  return name;
}

std::string StripLeading(std::string_view text, char character) {
  const auto first = text.find_first_not_of(character);
  // An empty text or one made only of the character gives an empty result.
  return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}

std::string StripTrailing(std::string_view text, char character) {
  const auto last = text.find_last_not_of(character);
  return last == std::string_view::npos ? std::string() : std::string(text.substr(0, last + 1));
}

std::string StripBoth(std::string_view text, char character) {
  return StripTrailing(StripLeading(text, character), character);
}

std::string PadLeft(std::string_view text, char fill, std::size_t width) {
  if (text.size() >= width) {
    // Cutting keeps the left part: PadLeft("12345", '0', 3) gives "123".
    return std::string(text.substr(0, width));
  }
  return std::string(width - text.size(), fill) + std::string(text);
}

std::int32_t TextToNumber(std::string_view text) {
  const std::string digits = StripBoth(text, ' ');
  const char* begin = digits.data();
  const char* end = begin + digits.size();
  // from_chars rejects a leading '+', so one is skipped here; a '-' is left for from_chars to
  // read.
  if (begin != end && *begin == '+') {
    ++begin;
  }
  std::int32_t value = 0;
  const auto [stop, error] = std::from_chars(begin, end, value);
  // Out-of-range values, trailing characters and an empty text all give 0, so "12ab" and
  // "99999999999" cannot be told from "0".
  if (error != std::errc() || stop != end) {
    return 0;
  }
  return value;
}

std::string AddBackslash(std::string text) {
  if (!text.empty() && text.back() != '\\') {
    text += '\\';
  }
  return text;
}

std::string FormatNetAddress(const NetAddress& address) {
  std::string text = std::to_string(address.zone) + ":" + std::to_string(address.net) + "/" +
                     std::to_string(address.node);
  if (address.point != 0) {
    text += "." + std::to_string(address.point);
  }
  return text;
}

std::uint32_t JamCrc(std::string_view text) {
  std::uint32_t crc = kCrc32Start;
  for (const char c : text) {
    crc = Crc32Update(crc, static_cast<std::uint8_t>(ToLower(static_cast<unsigned char>(c))));
  }
  return crc;
}

}  // namespace zvk
