/*
 * Tests MakeInternationalNumber, which turns a number as written in a record into international
 * digits without a plus, using the country code, trunk prefix and international prefix in
 * TextSettings. When it cannot, it gives a refusal text and empty digits. Uk and NorthAmerica
 * build the two settings the cases use.
 */
#include "texting/international_number.h"

#include <gtest/gtest.h>

namespace zvk::texting {
namespace {

TextSettings Uk() {
  TextSettings settings;
  settings.country_code = "44";
  settings.trunk_prefix = "0";
  settings.international_prefix = "00";
  return settings;
}

TextSettings NorthAmerica() {
  TextSettings settings;
  settings.country_code = "1";
  settings.trunk_prefix = "1";
  settings.international_prefix = "011";
  return settings;
}

TEST(MakeInternationalNumber, MadeFromTheRecordsNumber) {
  const struct {
    const char* number;
    TextSettings settings;
    const char* digits;
  } cases[] = {
      {"07700 900123", Uk(), "447700900123"},
      {"0044 7700 900123", Uk(), "447700900123"},
      {"+44 (0)7700-900123", Uk(), "4407700900123"},
      {"+49 30 1234567", Uk(), "49301234567"},
      {"0049-30-1234567", Uk(), "49301234567"},
      {"555-123-4567", NorthAmerica(), "15551234567"},
      {"1-555-123-4567", NorthAmerica(), "15551234567"},
      {"(555) 123.4567", NorthAmerica(), "15551234567"},
      {"011 44 20 7946 0000", NorthAmerica(), "442079460000"},
      {"+1 555 123 4567", NorthAmerica(), "15551234567"},
      {"+999 123456789012", Uk(), "999123456789012"},  // 15 digits
  };
  // With UK settings, 07700 900123 loses its trunk 0 and gains 44, giving 447700900123, and the
  // leading 0044 is dropped as the international prefix. After a + the digits are kept as written,
  // so the (0) survives in 4407700900123; with North American settings 555-123-4567 gains the 1.
  for (const auto& c : cases) {
    const InternationalNumber number = MakeInternationalNumber(c.number, c.settings);
    EXPECT_TRUE(number.ok()) << c.number << ": " << number.refusal;
    EXPECT_EQ(number.digits, c.digits) << c.number;
  }
}

TEST(MakeInternationalNumber, RefusedBeforeSending) {
  TextSettings noCountry = Uk();
  noCountry.country_code = "";
  TextSettings badCountry = Uk();
  badCountry.country_code = "4a";
  const struct {
    const char* number;
    TextSettings settings;
    const char* refusal;
  } cases[] = {
      {"", Uk(), "the number is empty"},
      {" - ", Uk(), "the number is empty"},
      {"0800-FLOWERS", Uk(), "the number holds characters other than digits"},
      {"07700 900123 ext 5", Uk(), "the number holds characters other than digits"},
      {"+", Uk(), "the number holds characters other than digits"},
      {"++447700900123", Uk(), "the number holds characters other than digits"},
      {"0770+0900123", Uk(), "the number holds characters other than digits"},
      {"+999 1234567890123", Uk(), "the number has more than 15 digits in international form"},
      {"0 1234 5678 9012 3456", Uk(), "the number has more than 15 digits in international form"},
      {"0123", Uk(), "the number is too short to receive texts"},
      {"+0 44 7700 900123", Uk(), "the number's country code cannot begin with 0"},
      {"07700 900123", noCountry, "no country code is set for national numbers (TextCountryCode)"},
      {"07700 900123", badCountry, "the country code set (TextCountryCode) is not 1 to 3 digits"},
  };
  // A + counts only as the first character, so a doubled or inner one is refused like a letter,
  // and spaces and dashes alone make an empty number. The 15-digit limit applies in international
  // form: 0 1234 5678 9012 3456 becomes 18 digits once its trunk 0 gives way to 44.
  for (const auto& c : cases) {
    const InternationalNumber number = MakeInternationalNumber(c.number, c.settings);
    EXPECT_FALSE(number.ok()) << c.number;
    EXPECT_EQ(number.refusal, c.refusal) << c.number;
    EXPECT_EQ(number.digits, "") << c.number;
  }
}

// With a + or the international prefix, an empty country code is no obstacle.
TEST(MakeInternationalNumber, AnInternationalNumberNeedsNoCountryCode) {
  TextSettings settings;
  settings.international_prefix = "00";
  EXPECT_EQ(MakeInternationalNumber("+44 7700 900123", settings).digits, "447700900123");
  EXPECT_EQ(MakeInternationalNumber("0044 7700 900123", settings).digits, "447700900123");
}

}  // namespace
}  // namespace zvk::texting
