/*
 * Formats times and dates as zero-padded texts and converts between calendar dates, day numbers
 * and seconds since 1970. Each Clock overload calls Now() once and passes the result to its
 * LocalTime form, so all fields of one text come from the same instant. DateAfterDays turns the
 * fields into seconds, adds whole days and turns the result back, with DayNumber and
 * DateOfDayNumber as inverse steps.
 */
#include "shared/dates.h"

#include <array>
#include <string_view>

#include "shared/text_helpers.h"

namespace zvk {
namespace {

constexpr std::int32_t kUnixEpochDayNumber = 2440588;
constexpr std::int64_t kSecondsPerDay = 86400;

// Characters 3-4 of the four-digit year: 1996 gives "96", 2003 gives "03".
std::string TwoDigitYear(int year) {
  const std::string text = IntToStr(year);
  // A year of two digits or fewer comes back whole: year 5 gives "5".
  return text.size() > 2 ? text.substr(2, 2) : text;
}

std::string MonthName(int month) {
  constexpr std::array<std::string_view, 12> kNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // A month outside 1-12 is shown as its padded number, so the table is never indexed out of
  // range.
  return month >= 1 && month <= 12 ? std::string(kNames[month - 1]) : ZeroPad2(month);
}

std::int64_t FloorDiv(std::int64_t value, std::int64_t divisor) {
  const std::int64_t quotient = value / divisor;
  // Division truncates toward zero, so a negative value with a remainder is moved down one: -1
  // over 86400 gives -1, not 0.
  return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

}  // namespace

std::string TimeText(const platform::LocalTime& time) {
  return ZeroPad2(time.hour) + ":" + ZeroPad2(time.minute);
}
std::string TimeText(platform::Clock& clock) {
  return TimeText(clock.Now());
}

std::string TimeTextSec(const platform::LocalTime& time) {
  return TimeText(time) + ":" + ZeroPad2(time.second);
}
std::string TimeTextSec(platform::Clock& clock) {
  return TimeTextSec(clock.Now());
}

std::string DateText(const platform::LocalTime& time) {
  return ZeroPad2(time.month) + "-" + ZeroPad2(time.day) + "-" + IntToStr(time.year);
}
std::string DateText(platform::Clock& clock) {
  return DateText(clock.Now());
}

std::string ShortDate(const platform::LocalTime& time, DateForm form) {
  const std::string day = ZeroPad2(time.day);
  const std::string month = ZeroPad2(time.month);
  const std::string year = TwoDigitYear(time.year);
  switch (form) {
    case DateForm::kDayMonthYear:
      return day + "-" + month + "-" + year;
    case DateForm::kYearMonthDay:
      return year + "-" + month + "-" + day;
    case DateForm::kDayMonthName:
      return day + "-" + MonthName(time.month) + "-" + year;
    case DateForm::kMonthDayYear:
      break;
  }
  // kMonthDayYear and any value outside the enum fall out of the switch to here.
  return month + "-" + day + "-" + year;
}
std::string ShortDate(platform::Clock& clock, DateForm form) {
  return ShortDate(clock.Now(), form);
}

std::string DateAfterDays(const platform::LocalTime& time, int days) {
  // The time of day is carried through unchanged, so only the date moves; days is widened to 64
  // bits before the multiplication.
  const DateTimeRecord later =
      RecordOfSeconds(SecondsOf(RecordOfLocalTime(time)) + days * kSecondsPerDay);
  platform::LocalTime laterTime;
  laterTime.year = later.year;
  laterTime.month = later.month;
  laterTime.day = later.day;
  return ShortDate(laterTime, DateForm::kMonthDayYear);
}
std::string DateAfterDays(platform::Clock& clock, int days) {
  return DateAfterDays(clock.Now(), days);
}

std::int32_t DayNumber(int year, int month, int day) {
  // Counting the year from March puts the leap day last; January and February become months 13 and
  // 14 of the year before.
  if (month <= 2) {
    year -= 1;
    month += 12;
  }
  const std::int32_t m = month - 3;
  const std::int32_t century = year / 100;
  const std::int32_t yearOfCentury = year % 100;
  // For 1970-01-01: year 1969, m 10, century 19 and year of century 69 give 693960 + 25202 + 306 +
  // 1 + 1721119 = 2440588.
  return (146097 * century) / 4 + (1461 * yearOfCentury) / 4 + (153 * m + 2) / 5 + day + 1721119;
}

CalendarDate DateOfDayNumber(std::int32_t dayNumber) {
  // Inverse of DayNumber: 2440588 gives century 19, year of century 69, then m 10 and day 1, so
  // 1969 month 13, which becomes January 1970.
  std::int32_t j = 4 * (dayNumber - 1721119) - 1;
  const std::int32_t century = j / 146097;
  std::int32_t d = (j % 146097) / 4;
  j = 4 * d + 3;
  const std::int32_t yearOfCentury = j / 1461;
  d = ((j % 1461) + 4) / 4;
  const std::int32_t m = (5 * d - 3) / 153;
  CalendarDate date;
  date.day = ((5 * d - 3) % 153 + 5) / 5;
  date.year = 100 * century + yearOfCentury;
  // m 0-9 are March to December; 10 and 11 are January and February of the next year.
  if (m < 10) {
    date.month = m + 3;
  } else {
    date.month = m - 9;
    date.year += 1;
  }
  return date;
}

std::int64_t SecondsOf(const DateTimeRecord& record) {
  const std::int64_t days = DayNumber(record.year, record.month, record.day) - kUnixEpochDayNumber;
  // The fields are counted as given, with no time zone applied.
  return days * kSecondsPerDay + record.hour * 3600 + record.minute * 60 + record.second;
}

DateTimeRecord RecordOfSeconds(std::int64_t seconds) {
  const std::int64_t days = FloorDiv(seconds, kSecondsPerDay);
  // With FloorDiv, rest is always 0 to 86399, even for seconds before 1970.
  const std::int64_t rest = seconds - days * kSecondsPerDay;
  const CalendarDate date = DateOfDayNumber(static_cast<std::int32_t>(days + kUnixEpochDayNumber));
  DateTimeRecord record;
  record.year = static_cast<std::int16_t>(date.year);
  record.month = static_cast<std::int16_t>(date.month);
  record.day = static_cast<std::int16_t>(date.day);
  record.hour = static_cast<std::int16_t>(rest / 3600);
  record.minute = static_cast<std::int16_t>(rest % 3600 / 60);
  record.second = static_cast<std::int16_t>(rest % 60);
  return record;
}

DateTimeRecord RecordOfLocalTime(const platform::LocalTime& time) {
  DateTimeRecord record;
  record.year = static_cast<std::int16_t>(time.year);
  record.month = static_cast<std::int16_t>(time.month);
  record.day = static_cast<std::int16_t>(time.day);
  record.hour = static_cast<std::int16_t>(time.hour);
  record.minute = static_cast<std::int16_t>(time.minute);
  record.second = static_cast<std::int16_t>(time.second);
  return record;
}

}  // namespace zvk
