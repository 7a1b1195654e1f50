// Manager > LD Calling Hours: the week as 7 rows of 48 half-hour slots.
#include <cstdint>
#include <string>

#include "config/callback_hours_grid.h"
#include "config/editors.h"
#include "config/field_editors.h"

namespace zvk::config {

using console::kBlack;
using console::kBlue;
using console::kLightCyan;
using console::kLightGray;
using console::kWhite;
using console::WinMakeAttr;

namespace {

constexpr std::uint8_t kSlotOn = 0xFE;   // "■"
constexpr std::uint8_t kSlotOff = 0xF9;  // "∙"
constexpr std::uint8_t kTab = 9;
constexpr std::uint8_t kSpace = ' ';

// Reads the record's byte each time, so after a toggle only that one cell needs redrawing. Marked
// slots show white on black and the rest light gray.
void DrawMark(ConfigSession& session, const HoursCursor& at) {
  const bool on = CallbackHourMarked(session.record, at.day, at.slot);
  session.screen.SetCell(SlotColumn(at.slot), DayRow(at.day),
                         {on ? kSlotOn : kSlotOff,
                          on ? WinMakeAttr(kWhite, kBlack) : WinMakeAttr(kLightGray, kBlack)});
}

void DrawGrid(ConfigSession& session) {
  // The saved background goes down first. The frame picture and every one of the 7 × 48 marks are
  // then painted over it.
  session.screen.RestoreImage(session.background);
  session.screen.SetWindow({});
  const auto picture = CallbackHoursPicture();
  for (int row = 0; row < kHoursPictureRows; ++row) {
    for (int column = 0; column < platform::kScreenColumns; ++column) {
      // The picture's column index starts at 0 while PictureBuilder stored column c at index c -
      // 1, so column + 1 puts each cell back where it was built.
      session.screen.SetCell(
          column + 1, kHoursPictureTop + row,
          picture[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)]);
    }
  }
  HelpLine(session, "Use SPACE/ENTER to toggle CallHours, Cursors to move, ESC to exit");
  for (int day = 1; day <= kHoursDays; ++day) {
    for (int slot = 1; slot <= kHoursSlots; ++slot) {
      DrawMark(session, {day, slot});
    }
  }
}

void Toggle(ConfigSession& session, const HoursCursor& at) {
  // The record is changed before the redraw, so DrawMark shows the new value.
  ToggleCallbackHour(session.record, at.day, at.slot);
  DrawMark(session, at);
}

}  // namespace

// Loops until Escape, with HoursCursor starting on day 1, slot 1. Space toggles and steps right,
// Enter toggles in place, and Tab jumps two slots. A 0 byte means an extended key whose scan code
// comes next, and any other key is ignored.
void RunCallbackHoursEditor(ConfigSession& session) {
  DrawGrid(session);
  HoursCursor at;
  while (true) {
    session.screen.SetCursorPosition(SlotColumn(at.slot), DayRow(at.day));
    session.windows.WinShowCursor();
    session.windows.WinPulseWait();
    const std::uint8_t key = session.keys.ReadKey();
    if (key == platform::kKeyEscape) {
      break;
    }
    if (key == kSpace) {
      Toggle(session, at);
      MoveHoursCursor(at, HoursMove::kNext);
    } else if (key == platform::kKeyEnter) {
      Toggle(session, at);
    } else if (key == kTab) {
      MoveHoursCursor(at, HoursMove::kNextHour);
    } else if (key == 0) {
      // The second byte is read even when it maps to no move, so it is never taken as a key on the
      // next pass.
      if (const auto move = HoursMoveOfScanCode(session.keys.ReadKey())) {
        MoveHoursCursor(at, *move);
      }
    }
  }
  // Escape leaves with the cursor hidden.
  session.windows.WinHideCursor();
}

}  // namespace zvk::config
