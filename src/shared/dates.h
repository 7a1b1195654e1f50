// Date and time texts of the door's screens, log and records, and the
// day-number calendar used to compute future dates. The time is taken from a
// platform::LocalTime, or read from a platform::Clock.
#pragma once

#include <cstdint>
#include <string>

#include "platform/clock.h"

namespace zvk {

// A date and time of day, every part 16-bit.
struct DateTimeRecord {
  std::int16_t year = 1970;
  std::int16_t month = 1;
  std::int16_t day = 1;
  std::int16_t hour = 0;
  std::int16_t minute = 0;
  std::int16_t second = 0;
  bool operator==(const DateTimeRecord&) const = default;
};

struct CalendarDate {
  int year = 1970;
  int month = 1;
  int day = 1;
  bool operator==(const CalendarDate&) const = default;
};

// Short date forms: 1 MM-DD-YY, 2 DD-MM-YY, 3 YY-MM-DD, 4 DD-Mon-YY.
enum class DateForm { kMonthDayYear = 1, kDayMonthYear = 2, kYearMonthDay = 3, kDayMonthName = 4 };

// HH:MM, 24-hour.
std::string TimeText(const platform::LocalTime& time);
std::string TimeText(platform::Clock& clock);
// HH:MM:SS.
std::string TimeTextSec(const platform::LocalTime& time);
std::string TimeTextSec(platform::Clock& clock);
// MM-DD-YYYY.
std::string DateText(const platform::LocalTime& time);
std::string DateText(platform::Clock& clock);
// The date in the given form with a two-digit year (characters 3-4 of the
// four-digit year); an unknown form gives MM-DD-YY, the form the door uses.
std::string ShortDate(const platform::LocalTime& time, DateForm form);
std::string ShortDate(platform::Clock& clock, DateForm form);
// The date days days after time, as MM-DD-YY.
std::string DateAfterDays(const platform::LocalTime& time, int days);
std::string DateAfterDays(platform::Clock& clock, int days);

// The Julian day number of a date: 1970-01-01 is 2440588.
std::int32_t DayNumber(int year, int month, int day);
CalendarDate DateOfDayNumber(std::int32_t dayNumber);
// Seconds since 1970-01-01 00:00, and back. 64-bit, so dates after 2038 work.
std::int64_t SecondsOf(const DateTimeRecord& record);
DateTimeRecord RecordOfSeconds(std::int64_t seconds);
DateTimeRecord RecordOfLocalTime(const platform::LocalTime& time);

}  // namespace zvk
