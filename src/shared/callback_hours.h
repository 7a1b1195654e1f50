// The long-distance call-back hours: a week of half-hour slots in the
// configuration. Day 1 is Sunday through 7 Saturday; slot s (1-48) is the half
// hour that begins (s - 1) * 30 minutes after midnight.
#pragma once

#include <string>
#include <string_view>

#include "platform/clock.h"
#include "shared/config_record.h"

namespace zvk {

struct HourSlot {
  int day = 1;   // 1 Sunday .. 7 Saturday
  int slot = 1;  // 1 = 00:00-00:29 .. 48 = 23:30-23:59
};

// The day and half hour a local time falls in.
HourSlot SlotOf(const platform::LocalTime& time);

// The start time of a slot as HH:MM: slot 37 gives "18:00", slot 4 "01:30".
std::string SlotStartText(int slot);

// True when call-backs are enabled in the clock's current half hour of today.
bool CallbackHourAllowed(const ConfigRecord& config, platform::Clock& clock);

// Replaces every "@Y" by the start and then every "@Z" by the end of the next
// window of enabled slots today that begins after the current half hour. The
// end is the start of the first disabled slot after the window. With no such
// window both codes become empty texts; a window that runs to midnight ends
// at "24:00" (another day's slots are never looked at).
std::string ExpandCallbackWindow(std::string_view text, const ConfigRecord& config,
                                 platform::Clock& clock);

}  // namespace zvk
