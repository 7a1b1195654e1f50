/*
 * Checks a number character by character for dialling, and renders control bytes in caret form.
 */
#include "door/records/dialable_number.h"

#include <algorithm>

namespace zvk {
namespace {

constexpr char kDelete = 0x7F;
constexpr char kCaretOffset = 0x40;

bool Separator(char c) {
  return c == ' ' || c == '-' || c == '(' || c == ')';
}

bool Digit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

bool DialableNumber(std::string_view number) {
  std::string_view rest = number;
  // Only one leading '+' is dropped; a second or later '+' fails the all_of test.
  if (rest.starts_with('+')) {
    rest.remove_prefix(1);
  }
  return std::ranges::any_of(rest, Digit) &&
         std::ranges::all_of(rest, [](char c) { return Digit(c) || Separator(c); });
}

std::string VisibleText(std::string_view text) {
  std::string visible;
  visible.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20) {
      visible += '^';
      // Adding 40h maps 00h-1Fh onto '@' to '_', so ESC (1Bh) becomes "^[".
      visible += static_cast<char>(byte + kCaretOffset);
    } else if (c == kDelete) {
      visible += "^?";
    } else {
      visible += c;
    }
  }
  return visible;
}

}  // namespace zvk
