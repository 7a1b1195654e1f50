/*
 * Tests TextSettingsFrom, which turns the text fields of a ConfigRecord into TextSettings, and the
 * conversion of TextSenderKind to and from names. A default ConfigRecord gives sending off with
 * non-zero defaults for the limits and times, stored values pass through unchanged, a sender byte
 * outside 1 to 3 reads as off, and code minutes above 60 become 60.
 */
#include "texting/text_settings.h"

#include <gtest/gtest.h>

#include "shared/config_record.h"

namespace zvk::texting {
namespace {

TEST(TextSettingsFrom, AnAllZeroTailIsOffWithEveryDefault) {
  // A default ConfigRecord stands for a record whose text fields were never set; zeros there must
  // become the defaults 50, 10 and 10 and the default template, not limits of zero.
  const ConfigRecord config;
  const TextSettings settings = TextSettingsFrom(config);
  EXPECT_FALSE(settings.Enabled());
  EXPECT_EQ(settings.sender, TextSenderKind::kOff);
  EXPECT_EQ(settings.daily_limit, 50);
  EXPECT_EQ(settings.code_minutes, 10);
  EXPECT_EQ(settings.response_seconds, 10);
  EXPECT_EQ(settings.text_template, "%BBS% code: %CODE% (valid %MINUTES% minutes)");
  EXPECT_EQ(settings.device, "");
  EXPECT_EQ(settings.program, "");
  EXPECT_EQ(settings.spool_dir, "");
  EXPECT_EQ(settings.country_code, "");
}

TEST(TextSettingsFrom, StoredValuesComeThrough) {
  ConfigRecord config;
  config.SetTextSender(2);
  config.SetTextDevice("/dev/ttyUSB2");
  config.SetTextProgram("gammu-smsd-inject TEXT %NUMBER% -text %TEXT%");
  config.SetTextSpoolDir("/var/spool/sms/outgoing");
  config.SetTextCountryCode("44");
  config.SetTextTrunkPrefix("0");
  config.SetTextInternationalPrefix("00");
  config.SetTextTemplate("%CODE% is your code");
  config.SetTextDailyLimit(7);
  config.SetTextCodeMinutes(5);
  // The response time comes from SetResponseTime, a setting outside the Text group, and lands in
  // response_seconds.
  config.SetResponseTime(3);
  const TextSettings settings = TextSettingsFrom(config);
  // Enabled is true here because the sender byte 2 maps to kProgram.
  EXPECT_TRUE(settings.Enabled());
  EXPECT_EQ(settings.sender, TextSenderKind::kProgram);
  EXPECT_EQ(settings.device, "/dev/ttyUSB2");
  EXPECT_EQ(settings.program, "gammu-smsd-inject TEXT %NUMBER% -text %TEXT%");
  EXPECT_EQ(settings.spool_dir, "/var/spool/sms/outgoing");
  EXPECT_EQ(settings.country_code, "44");
  EXPECT_EQ(settings.trunk_prefix, "0");
  EXPECT_EQ(settings.international_prefix, "00");
  EXPECT_EQ(settings.text_template, "%CODE% is your code");
  EXPECT_EQ(settings.daily_limit, 7);
  EXPECT_EQ(settings.code_minutes, 5);
  EXPECT_EQ(settings.response_seconds, 3);
}

// Bytes 1, 2 and 3 select modem, program and spool; 0 and any byte above 3 fall back to off.
TEST(TextSettingsFrom, SenderBytes) {
  const struct {
    std::uint8_t stored;
    TextSenderKind kind;
  } cases[] = {{0, TextSenderKind::kOff},     {1, TextSenderKind::kModem},
               {2, TextSenderKind::kProgram}, {3, TextSenderKind::kSpool},
               {4, TextSenderKind::kOff},     {255, TextSenderKind::kOff}};
  for (const auto& c : cases) {
    ConfigRecord config;
    config.SetTextSender(c.stored);
    EXPECT_EQ(TextSettingsFrom(config).sender, c.kind) << int{c.stored};
  }
}

TEST(TextSettingsFrom, CodeMinutesAboveTheLimitAreTheLimit) {
  ConfigRecord config;
  // Both 61 and 65535 come out as 60, the largest accepted number of minutes.
  config.SetTextCodeMinutes(61);
  EXPECT_EQ(TextSettingsFrom(config).code_minutes, 60);
  config.SetTextCodeMinutes(65535);
  EXPECT_EQ(TextSettingsFrom(config).code_minutes, 60);
}

// Every kind's name must read back as that kind, a lowercase name is accepted, and an unknown or
// empty name returns false.
TEST(TextSenderNames, RoundTripAndAnyCase) {
  for (TextSenderKind kind : {TextSenderKind::kOff, TextSenderKind::kModem,
                              TextSenderKind::kProgram, TextSenderKind::kSpool}) {
    TextSenderKind read = TextSenderKind::kOff;
    ASSERT_TRUE(TextSenderFromName(TextSenderName(kind), read));
    EXPECT_EQ(read, kind);
  }
  TextSenderKind read = TextSenderKind::kOff;
  EXPECT_TRUE(TextSenderFromName("spool", read));
  EXPECT_EQ(read, TextSenderKind::kSpool);
  EXPECT_FALSE(TextSenderFromName("Pigeon", read));
  EXPECT_FALSE(TextSenderFromName("", read));
}

}  // namespace
}  // namespace zvk::texting
