/*
 * Turns a caller's stored phone number into E.164 digits, or into a refusal with a reason for the
 * log. MakeInternationalNumber strips separators and then decides whether the country code is
 * already present. A leading "+" or the international prefix means it is; otherwise it is added
 * from TextSettings after the trunk prefix is removed. Every accepting path ends in Checked, which
 * applies the length and leading-zero rules.
 */
#include "texting/international_number.h"

#include <algorithm>
#include <string>

namespace zvk::texting {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool AllDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), IsDigit);
}

// Characters people write between the digits of a number.
bool IsSeparator(char c) {
  return c == ' ' || c == '\t' || c == '-' || c == '.' || c == '/' || c == '(' || c == ')';
}

std::string WithoutSeparators(std::string_view number) {
  std::string kept;
  for (char c : number) {
    if (!IsSeparator(c)) {
      kept += c;
    }
  }
  return kept;
}

InternationalNumber Refused(std::string why) {
  return {"", std::move(why)};
}

InternationalNumber Checked(std::string digits) {
  if (digits.size() > kMaxInternationalDigits) {
    return Refused("the number has more than 15 digits in international form");
  }
  if (digits.size() < kMinInternationalDigits) {
    return Refused("the number is too short to receive texts");
  }
  if (digits.front() == '0') {
    return Refused("the number's country code cannot begin with 0");
  }
  return {std::move(digits), ""};
}

}  // namespace

InternationalNumber MakeInternationalNumber(std::string_view record_number,
                                            const TextSettings& settings) {
  std::string number = WithoutSeparators(record_number);
  if (number.empty()) {
    return Refused("the number is empty");
  }
  const bool plus = number.front() == '+';
  if (plus) {
    number.erase(0, 1);
  }
  // This catches a lone "+", as well as any letter or other character left after the separators
  // were dropped.
  if (number.empty() || !AllDigits(number)) {
    return Refused("the number holds characters other than digits");
  }
  if (plus) {
    return Checked(number);
  }
  const std::string_view international = settings.international_prefix;
  // The international prefix is tested before the country code settings are looked at, so such a
  // number is accepted even when no country code is set.
  if (!international.empty() && number.starts_with(international)) {
    return Checked(number.substr(international.size()));
  }
  const std::string_view country = settings.country_code;
  if (country.empty()) {
    return Refused("no country code is set for national numbers (TextCountryCode)");
  }
  if (!AllDigits(country) || country.size() > 3) {
    return Refused("the country code set (TextCountryCode) is not 1 to 3 digits");
  }
  const std::string_view trunk = settings.trunk_prefix;
  // Example with country code "44" and trunk prefix "0": "0123 456789" becomes "0123456789", then
  // "123456789", then "44123456789".
  if (!trunk.empty() && number.starts_with(trunk)) {
    number.erase(0, trunk.size());
  }
  return Checked(std::string(country) + number);
}

}  // namespace zvk::texting
