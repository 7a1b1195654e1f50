/*
 * Tests the date text helpers, which format either a clock's current time or a given LocalTime.
 * Also tests the calendar conversions between dates, day numbers and seconds. Reference values
 * come from a local Gregorian leap rule, so the conversions can be checked day by day over two
 * centuries.
 */
#include "shared/dates.h"

#include <gtest/gtest.h>

namespace zvk {
namespace {

platform::LocalTime At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  platform::LocalTime time;
  time.year = year;
  time.month = month;
  time.day = day;
  time.hour = hour;
  time.minute = minute;
  time.second = second;
  return time;
}

bool IsLeap(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysIn(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // February has 29 days only in leap years; month must be 1 to 12 to index the table.
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

TEST(Dates, TimeAndDateTexts) {
  platform::FakeClock clock(At(1996, 3, 14, 9, 5, 7));
  EXPECT_EQ(TimeText(clock), "09:05");
  EXPECT_EQ(TimeTextSec(clock), "09:05:07");
  EXPECT_EQ(DateText(clock), "03-14-1996");
  EXPECT_EQ(TimeTextSec(At(2003, 12, 1, 23, 59, 59)), "23:59:59");
  EXPECT_EQ(DateText(At(2003, 12, 1)), "12-01-2003");
}

TEST(Dates, ShortDateForms) {
  platform::FakeClock clock(At(1996, 3, 14));
  EXPECT_EQ(ShortDate(clock, DateForm::kMonthDayYear), "03-14-96");
  EXPECT_EQ(ShortDate(clock, DateForm::kDayMonthYear), "14-03-96");
  EXPECT_EQ(ShortDate(clock, DateForm::kYearMonthDay), "96-03-14");
  EXPECT_EQ(ShortDate(clock, DateForm::kDayMonthName), "14-Mar-96");
  // A form value outside the enum falls back to month-day-year.
  EXPECT_EQ(ShortDate(clock, static_cast<DateForm>(9)), "03-14-96");
  EXPECT_EQ(ShortDate(At(2003, 1, 5), DateForm::kMonthDayYear), "01-05-03");
  EXPECT_EQ(ShortDate(At(2003, 12, 5), DateForm::kDayMonthName), "05-Dec-03");
}

TEST(Dates, DateAfterDaysCountsFromTheClock) {
  platform::FakeClock clock(At(1996, 12, 31, 23, 59, 59));
  EXPECT_EQ(DateAfterDays(clock, 0), "12-31-96");
  EXPECT_EQ(DateAfterDays(clock, 1), "01-01-97");
  clock.SetNow(At(1996, 3, 14, 12));
  EXPECT_EQ(DateAfterDays(clock, 30), "04-13-96");
  EXPECT_EQ(DateAfterDays(At(2000, 2, 28), 1), "02-29-00");
  // 1900 is not a leap year, so 28 February plus one day is 1 March.
  EXPECT_EQ(DateAfterDays(At(1900, 2, 28), 1), "03-01-00");
  // The result lies past the point where seconds since 1970 exceed a signed 32-bit value.
  EXPECT_EQ(DateAfterDays(At(2038, 1, 19), 365), "01-19-39");
}

TEST(Calendar, DayNumberIsTheJulianDayNumber) {
  EXPECT_EQ(DayNumber(1970, 1, 1), 2440588);
  EXPECT_EQ(DayNumber(2000, 1, 1), 2451545);
  // 2000 is a leap year, so 28 February and 1 March are two days apart.
  EXPECT_EQ(DayNumber(2000, 3, 1) - DayNumber(2000, 2, 28), 2);
  EXPECT_EQ(DayNumber(1900, 3, 1) - DayNumber(1900, 2, 28), 1);
}

TEST(Calendar, DayNumbersAreConsecutiveAndInvertedFrom1900To2099) {
  std::int32_t expected = DayNumber(1900, 1, 1);
  for (int year = 1900; year <= 2099; ++year) {
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= DaysIn(year, month); ++day) {
        ASSERT_EQ(DayNumber(year, month, day), expected) << year << "-" << month << "-" << day;
        ASSERT_EQ(DateOfDayNumber(expected), (CalendarDate{year, month, day})) << expected;
        ++expected;
      }
    }
  }
}

TEST(Calendar, SecondsAndRecordsRoundTrip) {
  EXPECT_EQ(SecondsOf({1970, 1, 1, 0, 0, 0}), 0);
  EXPECT_EQ(SecondsOf({1996, 3, 14, 9, 5, 7}), 826794307);
  // This is 2^31 seconds, so the result needs more than 32 signed bits.
  EXPECT_EQ(SecondsOf({2038, 1, 19, 3, 14, 8}), 2147483648LL);
  EXPECT_EQ(RecordOfSeconds(826794307), (DateTimeRecord{1996, 3, 14, 9, 5, 7}));
  // Negative seconds fall back to earlier times, giving the last second of 1969.
  EXPECT_EQ(RecordOfSeconds(-1), (DateTimeRecord{1969, 12, 31, 23, 59, 59}));
  // Steps of 37 days plus 3671 seconds run from about 70 years before 1970 to 130 years after.
  // This way the checked times vary in day, hour, minute and second, and include negative values.
  for (std::int64_t seconds = -86400LL * 365 * 70; seconds < 86400LL * 365 * 130;
       seconds += 86400 * 37 + 3671) {
    ASSERT_EQ(SecondsOf(RecordOfSeconds(seconds)), seconds);
  }
}

}  // namespace
}  // namespace zvk
