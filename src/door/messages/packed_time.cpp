/*
 * Converts the clock's local time to the DOS packed form, and turns packed values into the display
 * texts and Unix seconds the bases store. Unpack splits the word into fields for each formatter.
 */
#include "door/messages/packed_time.h"

#include "door/messages/text_helpers.h"
#include "shared/dates.h"

namespace zvk {
namespace {

struct Unpacked {
  int year;
  int month;
  int day;
  int hour;
  int minute;
  int second;
};

Unpacked Unpack(std::uint32_t packed) {
  // Example: time word 0x6B2F gives hour 0x6B2F >> 11 = 13, minute (0x6B2F >> 5) & 0x3F = 25 and
  // second (0x6B2F & 0x1F) × 2 = 30.
  const std::uint32_t date = packed >> 16;
  const std::uint32_t time = packed & 0xFFFF;
  return {static_cast<int>(1980 + (date >> 9)), static_cast<int>((date >> 5) & 0x0F),
          static_cast<int>(date & 0x1F),        static_cast<int>(time >> 11),
          static_cast<int>((time >> 5) & 0x3F), static_cast<int>((time & 0x1F) * 2)};
}

std::string TwoDigits(int value) {
  return PadLeft(std::to_string(value), '0', 2);
}

}  // namespace

std::uint32_t NowPacked(platform::Clock& clock) {
  const platform::LocalTime now = clock.Now();
  const auto date = static_cast<std::uint32_t>((now.year - 1980) << 9 | now.month << 5 | now.day);
  // Halving the seconds drops odd ones, so a clock at 13:25:31 packs and reads back as 13:25:30.
  const auto time = static_cast<std::uint32_t>(now.hour << 11 | now.minute << 5 | now.second / 2);
  return date << 16 | time;
}

std::string FormatPackedDate(std::uint32_t packed) {
  const Unpacked value = Unpack(packed);
  const std::string year = std::to_string(value.year);
  // substr(2, 2) keeps the last two digits of the year, which has four digits for every year 1980
  // to 2107 the seven year bits can hold.
  return TwoDigits(value.month) + "-" + TwoDigits(value.day) + "-" + year.substr(2, 2);
}

std::string FormatPackedTime(std::uint32_t packed) {
  const Unpacked value = Unpack(packed);
  return TwoDigits(value.hour) + ":" + TwoDigits(value.minute) + ":" + TwoDigits(value.second);
}

std::uint32_t PackedToUnix(std::uint32_t packed) {
  const Unpacked value = Unpack(packed);
  const DateTimeRecord record{
      static_cast<std::int16_t>(value.year),   static_cast<std::int16_t>(value.month),
      static_cast<std::int16_t>(value.day),    static_cast<std::int16_t>(value.hour),
      static_cast<std::int16_t>(value.minute), static_cast<std::int16_t>(value.second)};
  return static_cast<std::uint32_t>(SecondsOf(record));
}

}  // namespace zvk
