/*
 * Checks the callback hour table, in which each day has 48 half-hour slots numbered from 1 (slot 1
 * is 00:00-00:29) and days run from 1 for Sunday to 7 for Saturday. CallbackHourAllowed tells
 * whether the current slot of today is enabled. ExpandCallbackWindow replaces each @Y and @Z with
 * the start and end of the next enabled run of slots after the current one. Both are empty when
 * today has no such run.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "shared/callback_hours.h"
#include "shared/config_record.h"

namespace zvk {
namespace {

// 1996-03-14 is a Thursday: day 5.
constexpr int kThursday = 5;

// Builds a time on 1996-03-14, the Thursday of these tests, at the given hour and minute.
platform::LocalTime Thursday(int hour, int minute) {
  return {1996, 3, 14, hour, minute, 0, 0, 4};
}

struct HoursCase {
  std::string name;
  int hour;
  int minute;
  std::vector<int> enabledSlots;  // of today
  std::string text;
  bool allowed;
  std::string expanded;
};

// Test names and messages show the case by its name, not its bytes.
void PrintTo(const HoursCase& c, std::ostream* out) {
  *out << c.name;
}

class CallbackHoursTest : public ::testing::TestWithParam<HoursCase> {};

// Only Thursday's slots from the case are enabled before the clock is set to the case's time.
TEST_P(CallbackHoursTest, DecidesTheCurrentSlotAndTheNextWindowOfToday) {
  const HoursCase& c = GetParam();
  ConfigRecord config;
  for (const int slot : c.enabledSlots) {
    config.SetCallbackHours(kThursday, slot, true);
  }
  // Wednesday and Friday are fully enabled: another day's slots never count.
  for (int slot = 1; slot <= 48; ++slot) {
    config.SetCallbackHours(kThursday - 1, slot, true);
    config.SetCallbackHours(kThursday + 1, slot, true);
  }
  platform::FakeClock clock(Thursday(c.hour, c.minute));
  EXPECT_EQ(CallbackHourAllowed(config, clock), c.allowed);
  EXPECT_EQ(ExpandCallbackWindow(c.text, config, clock), c.expanded);
}

const std::string kSentence = "Please call back between @Y and @Z, and ";
// Slot n starts at (n - 1) * 30 minutes: slot 37 starts at 18:00, and slot 40 ends at 20:00.
const std::vector<int> kSixToEight = {37, 38, 39, 40};

// At 18:15 the current slot 37 does not count, so the window starts at 18:30. Slots 47 and 48 end
// at 24:00. At 08:29 slot 17 allows the call, and the next window is slot 20, from 09:30 to 10:00.
// In "@@YY." the inner @Y becomes empty, and the @Y this leaves is replaced as well.
INSTANTIATE_TEST_SUITE_P(
    Table, CallbackHoursTest,
    ::testing::Values(
        HoursCase{"BeforeTheWindow", 14, 10, kSixToEight, kSentence, false,
                  "Please call back between 18:00 and 20:00, and "},
        HoursCase{"InsideTheWindowTheRestOfItIsNext", 18, 15, kSixToEight, "@Y-@Z", true,
                  "18:30-20:00"},
        HoursCase{"LastMinuteOfTheWindow", 19, 59, kSixToEight, "@Y", true, ""},
        HoursCase{"AfterTheLastWindow", 19, 5, {37, 38}, "@Y", false, ""},
        HoursCase{"WindowToMidnightEndsAt2400", 4, 45, {47, 48}, "@Y|@Z", false, "23:00|24:00"},
        HoursCase{"LastSlotOfTheDay", 23, 40, {}, "@Y|@Z", false, "|"},
        HoursCase{"LastSlotOfTheDayFullyEnabled", 23, 40, {47, 48}, "@Y|@Z", true, "|"},
        HoursCase{"LeadingZeroHours", 1, 0, {17, 18, 19}, "@Y-@Z", false, "08:00-09:30"},
        HoursCase{"FirstSlotAtMidnight", 0, 0, {1}, "@Y", true, ""},
        HoursCase{"CurrentSlotIsNotTheNextWindow", 8, 29, {17, 20}, "@Y-@Z", true, "09:30-10:00"},
        HoursCase{"EveryOccurrenceReplaced", 14, 10, kSixToEight, "@Z @Y @Y @Z", false,
                  "20:00 18:00 18:00 20:00"},
        HoursCase{"CodeJoinedByAnEmptyReplacementIsReplacedToo", 23, 40, {}, "@@YY.", false, "."},
        HoursCase{"CodesAreCaseSensitive", 14, 10, kSixToEight, "@y @z", false, "@y @z"}),
    [](const auto& paramInfo) { return paramInfo.param.name; });

TEST(CallbackHoursDayTest, SundayIsDayOneAndSaturdayDaySeven) {
  ConfigRecord config;
  // Slot 21 starts at 20 * 30 = 600 minutes, 10:00. Slot 48 is the last half hour of Saturday.
  config.SetCallbackHours(1, 21, true);  // Sunday 10:00-10:29
  config.SetCallbackHours(7, 48, true);  // Saturday 23:30-23:59
  platform::FakeClock clock(Thursday(0, 0));
  clock.SetNow({1996, 3, 17, 10, 29, 0, 0, 0});  // a Sunday
  EXPECT_TRUE(CallbackHourAllowed(config, clock));
  clock.SetNow({1996, 3, 16, 10, 29, 0, 0, 0});  // a Saturday
  EXPECT_FALSE(CallbackHourAllowed(config, clock));
  clock.SetNow({1996, 3, 16, 23, 59, 0, 0, 0});
  EXPECT_TRUE(CallbackHourAllowed(config, clock));
}

TEST(SlotTextTest, WritesTheStartOfEachHalfHour) {
  EXPECT_EQ(SlotStartText(1), "00:00");
  EXPECT_EQ(SlotStartText(2), "00:30");
  // Slot 20 starts at 19 * 30 = 570 minutes, 09:30.
  EXPECT_EQ(SlotStartText(20), "09:30");
  EXPECT_EQ(SlotStartText(41), "20:00");
  EXPECT_EQ(SlotStartText(48), "23:30");
  EXPECT_EQ(SlotOf(Thursday(18, 30)).slot, 38);
  // 18:29 still falls in slot 37, which covers 18:00 to 18:29; 18:30 opens slot 38.
  EXPECT_EQ(SlotOf(Thursday(18, 29)).slot, 37);
  EXPECT_EQ(SlotOf(Thursday(18, 29)).day, kThursday);
}

}  // namespace
}  // namespace zvk
