// A caller's number in the international form a text sender needs: the digits
// of the E.164 number without the leading "+".
#pragma once

#include <string>
#include <string_view>

#include "texting/text_settings.h"

namespace zvk::texting {

// E.164 numbers hold at most 15 digits, the country code included.
inline constexpr std::size_t kMaxInternationalDigits = 15;
// Fewer digits than this (country code included) cannot be a subscriber.
inline constexpr std::size_t kMinInternationalDigits = 7;

struct InternationalNumber {
  std::string digits;   // without "+"; empty when refused
  std::string refusal;  // why the number cannot be sent to, for the log
  bool ok() const { return refusal.empty(); }
};

// Made from the number as the caller's record holds it: blanks, "-", ".", "/"
// and brackets between the digits are dropped; a leading "+" or the
// international prefix means the country code follows; otherwise the trunk
// prefix is removed and the country code put in front. Letters or other
// characters, too few or too many digits, and a national number without a
// country code set are refused.
InternationalNumber MakeInternationalNumber(std::string_view record_number,
                                            const TextSettings& settings);

}  // namespace zvk::texting
