/*
 * Implements the shared text and number helpers. These are ASCII-only case changes, number parsing
 * that answers 0 for any bad input, small formatters, and the splitting and trimming of
 * command-line text. The functions keep no state. They do not call each other except StrToInt,
 * which narrows StrToLong, and ZeroPad2, which builds on IntToStr.
 */
#include "shared/text_helpers.h"

#include <limits>

namespace zvk {

std::string UpperCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return result;
}

std::string LowerCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return result;
}

std::int32_t StrToLong(std::string_view text) {
  std::size_t position = text.find_first_not_of(' ');
  if (position == std::string_view::npos) {
    return 0;
  }
  bool negative = false;
  if (text[position] == '+' || text[position] == '-') {
    negative = text[position] == '-';
    ++position;
  }
  if (position == text.size()) {
    return 0;
  }
  std::int64_t value = 0;
  for (; position < text.size(); ++position) {
    const char c = text[position];
    if (c < '0' || c > '9') {
      return 0;
    }
    value = value * 10 + (c - '0');
    // Digits are accumulated in 64 bits, and parsing stops once the value passes 2147483648, the
    // largest magnitude a negative 32-bit number may have. A long run of digits therefore cannot
    // overflow the accumulator.
    if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) {
      return 0;
    }
  }
  value = negative ? -value : value;
  // The range is checked after the sign is applied: "-2147483648" is kept, while "2147483648"
  // without a minus exceeds the maximum and gives 0.
  if (value > std::numeric_limits<std::int32_t>::max()) {
    return 0;
  }
  return static_cast<std::int32_t>(value);
}

std::int16_t StrToInt(std::string_view text) {
  const std::int32_t value = StrToLong(text);
  // The range check runs on the 32-bit result: "40000" parses to 40000, which is outside int16 and
  // gives 0, while "-32768" is kept.
  if (value < std::numeric_limits<std::int16_t>::min() ||
      value > std::numeric_limits<std::int16_t>::max()) {
    return 0;
  }
  return static_cast<std::int16_t>(value);
}

std::string IntToStr(std::int64_t value) {
  return std::to_string(value);
}

std::string ZeroPad2(std::int64_t value) {
  std::string text = IntToStr(value);
  if (text.size() == 1) {
    text.insert(text.begin(), '0');
  }
  return text;
}

std::string BitsText8(std::uint8_t bits) {
  std::string text(8, '-');
  for (int bit = 0; bit < 8; ++bit) {
    if (bits & (1u << bit)) {
      text[bit] = 'X';
    }
  }
  return text;
}

std::uint8_t BitsValue8(std::string_view text) {
  unsigned bits = 0;
  for (std::size_t bit = 0; bit < 8 && bit < text.size(); ++bit) {
    if (text[bit] == 'X') {
      bits |= 1u << bit;
    }
  }
  return static_cast<std::uint8_t>(bits);
}

std::string CenterText(std::string_view text) {
  // Half the length rounds down: a 9-character text gets 40 - 4 = 36 spaces, and a text of 80 or
  // more characters gets none.
  const auto indent = 40 - static_cast<std::int64_t>(text.size() / 2);
  std::string result;
  if (indent > 0) {
    result.assign(static_cast<std::size_t>(indent), ' ');
  }
  result += text;
  return result;
}

std::string CountText(std::size_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

std::vector<std::string> SplitCommandWords(std::string_view commandLine) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  bool quoted = false;
  for (const char c : commandLine) {
    // Each quote toggles quoting and marks a word even when nothing follows, so the input "" alone
    // yields one empty word.
    if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (inWord) {
        words.push_back(std::move(word));
        word.clear();
        inWord = false;
      }
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) {
    words.push_back(std::move(word));
  }
  return words;
}

std::string_view TrimSpaces(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) {
    return {};
  }
  // find_last_not_of cannot fail here, because a non-space was already found at first.
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace zvk
