// The DOS packed date and time (date in the high word: years since 1980,
// month, day; time in the low word: hours, minutes, seconds / 2) and the texts
// and counts the message bases store.
#pragma once

#include <cstdint>
#include <string>

#include "platform/clock.h"

namespace zvk {

// The clock's local date and time, packed.
std::uint32_t NowPacked(platform::Clock& clock);
// "MM-DD-YY".
std::string FormatPackedDate(std::uint32_t packed);
// "HH:MM:SS".
std::string FormatPackedTime(std::uint32_t packed);
// Seconds since 1970-01-01 00:00:00 of the packed local date and time.
std::uint32_t PackedToUnix(std::uint32_t packed);

}  // namespace zvk
