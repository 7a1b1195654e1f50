// The call-back hours grid's model: where each day and half-hour slot sits on
// the screen, how the cursor moves, the toggle rule and the frame picture.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/screen.h"
#include "shared/config_record.h"

namespace zvk::config {

inline constexpr int kHoursDays = 7;
inline constexpr int kHoursSlots = 48;
inline constexpr int kHoursPictureTop = 4;
inline constexpr int kHoursPictureRows = 20;

// Day 1..7 (Sunday..Saturday) is on row 2d + 7.
int DayRow(int day);
// Hour h's halves are columns 7 + 3h and 8 + 3h; 9 + 3h separates the hours.
int SlotColumn(int slot);

struct HoursCursor {
  int day = 1;
  int slot = 1;
};

enum class HoursMove {
  kNext,      // Right, and Space after its toggle
  kPrevious,  // Left
  kNextHour,  // Tab: two slots on, when both exist
  kFirst,     // Home
  kLast,      // End
  kDown,      // the same slot on the next day
  kUp,        // and on the day before
};

// Moves stay within the grid: a move past its edge changes nothing.
void MoveHoursCursor(HoursCursor& cursor, HoursMove move);
// The move an extended key makes, if any.
std::optional<HoursMove> HoursMoveOfScanCode(std::uint8_t scanCode);

// A slot shows as on when its byte is not 0, as the door counts it.
bool CallbackHourMarked(const ConfigRecord& record, int day, int slot);
// A byte of 1 becomes 0; any other value becomes 1.
void ToggleCallbackHour(ConfigRecord& record, int day, int slot);

// Rows 4-23 of the screen: the double-line frame, the title, the hour and day
// labels and the rules between them; the slot cells are left blank.
using HoursPicture =
    std::array<std::array<platform::Cell, platform::kScreenColumns>, kHoursPictureRows>;
HoursPicture CallbackHoursPicture();

}  // namespace zvk::config
