// Text and number helpers shared by the door and the utility. Texts are CP437
// bytes; case changes touch only the ASCII letters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zvk {

// a-z become A-Z; every other byte is unchanged.
std::string UpperCase(std::string_view text);
// A-Z become a-z; every other byte is unchanged.
std::string LowerCase(std::string_view text);

// Leading spaces, then an optional sign and decimal digits. Anything else
// (trailing spaces included), an empty text, or a value outside the 16-bit
// range gives 0.
std::int16_t StrToInt(std::string_view text);
// The same rules with a 32-bit range, for numbers that outgrow 16 bits (line
// rates such as 38400).
std::int32_t StrToLong(std::string_view text);
// "1 record", "2 records": the count and the word in its singular or plural.
std::string CountText(std::size_t count, std::string_view one, std::string_view many);

// A command line's words: split at blanks and tabs, a double-quoted stretch
// kept in one word (the quotes themselves dropped).
std::vector<std::string> SplitCommandWords(std::string_view commandLine);

// text without its leading and trailing spaces.
std::string_view TrimSpaces(std::string_view text);

// Decimal, "-" for negatives, no padding.
std::string IntToStr(std::int64_t value);
// Decimal with a "0" in front when that is one character long: 5 gives "05".
std::string ZeroPad2(std::int64_t value);

// Character k (1-8) is "X" when bit k-1 is set, else "-": 5 gives "X-X-----".
std::string BitsText8(std::uint8_t bits);
// The inverse: bit k-1 is set when character k is "X"; any other character,
// or a missing one, leaves it clear.
std::uint8_t BitsValue8(std::string_view text);

// The text with 40 - length/2 spaces in front (none when that is not
// positive): centred on an 80-column line.
std::string CenterText(std::string_view text);

}  // namespace zvk
