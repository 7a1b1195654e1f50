/*
 * Supplies the keyboard side of the screens. WaitForInput polls with a growing pause until a key
 * waits, checking the carrier, charging a minute whenever the clock's minute text changes and
 * ending the run when none are left. ChoiceMenu runs a LightbarMenu over the items SetMenuItem
 * stored in door.prompts.items, so those items must be set before each call. The menu records
 * where each item's text starts, reads keys through WaitForInput and ReadMenuKey, and redraws only
 * the items a move touches.
 */
#include "door/screens/prompts.h"

#include <algorithm>
#include <optional>

#include "console/console.h"
#include "console/line_operations.h"
#include "console/windows.h"
#include "door/screens/screens.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "shared/dates.h"

namespace zvk {
namespace {

constexpr std::uint8_t kEnter = 0x0D;
constexpr std::uint8_t kEscape = 0x1B;
// Slices of a menu's wait between looks at the carrier and the clock: about
// a second, so a lost carrier and a new minute are seen at once.
constexpr int kLongestBackOff = 16;
// How long the item lit by a hot key stays visible before the menu returns.
constexpr platform::Millis kHotKeyPause = 250;
constexpr int kCarrierLineRow = 24;
constexpr int kHighlightText = 3;
constexpr int kHighlightBackground = 4;
constexpr int kItemWidth = 40;
constexpr int kRedrawWidth = 80;

std::uint8_t Upper(std::uint8_t key) {
  return key >= 'a' && key <= 'z' ? static_cast<std::uint8_t>(key - 'a' + 'A') : key;
}

// Counts one minute of the caller's time, shown on the status line (the
// window and the cursor are kept); true when it was counted.
bool CountMinute(Door& door) {
  // Any change of the clock text since the stored stamp counts as a new minute; storing it keeps
  // later rounds in that minute from counting again.
  const std::string now = TimeText(door.io.clock);
  if (now == door.prompts.minuteStamp) {
    return false;
  }
  door.prompts.minuteStamp = now;
  // May reach zero or below; WaitForInput ends the run right after this call.
  door.minutesLeft -= 1;
  RefreshStatusMinutes(door);
  SetBackground(door, 0);
  return true;
}

[[noreturn]] void OutOfTime(Door& door) {
  RecordEnding(door, RunOutcome::Simple(RunEnd::kTimeLimit));
  door.io.screen.SetWindow({});
  door.io.screen.ClearWindow();
  DoorExit(door);
}

// The next key of a menu, from either side, or nothing when none is there
// after all.
std::optional<console::ConsoleKey> ReadMenuKey(Door& door) {
  if (!door.io.console.ConsoleKeyWaiting()) {
    return std::nullopt;
  }
  // Checked between the wait and the take, so no key is taken from a line whose carrier is gone.
  EndIfCarrierLost(door);
  return door.io.console.TakeKey(true, true);
}

// One menu run: selected_ is the 1-based lit item, and each item's stored position is its text's
// row (vertical) or column (horizontal).
class LightbarMenu {
 public:
  // A count of 0 or less gives one item; a count above 15 gives 15.
  LightbarMenu(Door& door, int count, bool vertical)
      : door_(door), count_(std::clamp(count, 1, kMaxMenuItems)), vertical_(vertical) {}

  // A horizontal menu is erased from its first column to the line end once chosen; a vertical one
  // stays on screen.
  int Run() {
    Draw();
    int result = Choose();
    SetBackground(door_, 0);
    if (!vertical_) {
      door_.io.console.ConsoleGotoXY(x0_, row0_);
      door_.io.console.ConsoleClearEol();
    }
    return result;
  }

 private:
  MenuItem& Item(int index) { return door_.prompts.items[static_cast<std::size_t>(index)]; }

  // Example, horizontal from column 1 with "Begin Verification" and "Return To Menu": item 1's
  // text is recorded at column 2, ")" falls at 20, then a space, "(" at 22 and item 2's text at
  // 23.
  void Draw() {
    console::Console& console = door_.io.console;
    console.ConsoleClearEol();
    x0_ = door_.io.screen.WhereX();
    row0_ = door_.io.screen.WhereY();
    for (int index = 1; index <= count_; ++index) {
      if (index > 1) {
        if (vertical_) {
          console.ConsoleGotoXY(x0_, door_.io.screen.WhereY() + 1);
        } else {
          PrintText(door_, " ");
        }
      }
      StyledPrint(door_, "(", 1);
      Item(index).position = vertical_ ? door_.io.screen.WhereY() : door_.io.screen.WhereX();
      if (index == 1) {
        Highlight();
        PrintText(door_, Item(index).text);
        StyledPrint(door_, ")", 1);
        SetBackground(door_, 0);
      } else {
        StyledPrint(door_, Item(index).text, kItemWidth);
        StyledPrint(door_, ")", 1);
      }
    }
    if (vertical_) {
      console.ConsoleGotoXY(x0_, Item(1).position);
    } else {
      console.ConsoleGotoXY(Item(1).position, row0_);
    }
  }

  int Choose() {
    while (true) {
      WaitForInput(door_);
      const std::optional<console::ConsoleKey> read = ReadMenuKey(door_);
      if (!read) {
        continue;
      }
      const std::uint8_t key = read->code;
      if (read->extended) {
        if (key == (vertical_ ? 'P' : 'M')) {
          // Wraps: with three items, forward from 3 gives 3 % 3 + 1 = 1, and back from 1 gives
          // count_. Other extended keys are ignored.
          Move(selected_ % count_ + 1);
        } else if (key == (vertical_ ? 'H' : 'K')) {
          Move(selected_ == 1 ? count_ : selected_ - 1);
        }
      } else if (key == kEnter) {
        return selected_;
      } else if (key == kEscape) {
        return 0;
      } else if (const int match = HotKeyItem(key); match != 0) {
        Select(match);
        door_.io.console.Pause(kHotKeyPause);
        return selected_;
      }
    }
  }

  // The last item whose hot key is the key, without regard to case; 0 if none.
  int HotKeyItem(std::uint8_t key) {
    int match = 0;
    for (int index = 1; index <= count_; ++index) {
      if (Upper(static_cast<std::uint8_t>(Item(index).hotKey)) == Upper(key)) {
        match = index;
      }
    }
    return match;
  }

  void Move(int next) { Select(next); }

  // Redraws the selected item plain and the next one highlighted; the cursor
  // ends at the start of the next one.
  void Select(int next) {
    // Old item first: when next equals selected_, as after the lit item's own hot key, it is
    // redrawn plain and then lit again.
    GoToItem(selected_);
    StyledPrint(door_, Item(selected_).text, kRedrawWidth);
    GoToItem(next);
    Highlight();
    PrintText(door_, Item(next).text);
    GoToItem(next);
    selected_ = next;
  }

  void GoToItem(int index) {
    if (vertical_) {
      door_.io.console.ConsoleGotoXY(x0_ + 1, Item(index).position);
    } else {
      door_.io.console.ConsoleGotoXY(Item(index).position, row0_);
    }
  }

  void Highlight() {
    SetColour(door_, ColourSlot(door_, kHighlightText));
    SetBackground(door_, ColourSlot(door_, kHighlightBackground));
  }

  Door& door_;
  int count_;
  bool vertical_;
  int x0_ = 1;
  int row0_ = 1;
  int selected_ = 1;
};

}  // namespace

// Port 0 means local, where the carrier is not checked.
void EndIfCarrierLost(Door& door) {
  const int port = door.caller.linePort;
  if (port == 0 || door.io.line.ModemCarrier(port)) {
    return;
  }
  platform::Screen& screen = door.io.screen;
  screen.SetCursorPosition(1, kCarrierLineRow);
  screen.ClearToEndOfLine();
  door.io.windows.WinWriteClassColored("Carrier LOST! Message Aborted!", false);
  door.io.console.WaitSeconds(1);
  screen.ClearWindow();
  RecordEnding(door, RunOutcome::Simple(RunEnd::kLostCarrier));
  DoorExit(door);
}

void WaitForInput(Door& door) {
  bool counted = false;
  // Per round 1, 2, 4, 8 and 16 slices are released, then 16 each time, so an early key is seen
  // quickly.
  int backOff = 1;
  door.io.console.BeginKeyWait();
  while (true) {
    EndIfCarrierLost(door);
    for (int slice = 0; slice < backOff; ++slice) {
      door.io.console.ReleaseSlice();
    }
    backOff = std::min(backOff * 2, kLongestBackOff);
    // CountMinute comes first so the short-circuit never skips it; counted remembers any minute
    // charged during this wait.
    counted = CountMinute(door) || counted;
    if (door.minutesLeft <= 0) {
      OutOfTime(door);
    }
    door.io.console.EndIfTimeUpOrIdle();
    if (door.io.console.ConsoleKeyWaiting()) {
      break;
    }
  }
  // A charged minute rewrote the status line and reset the background, so the colour is restored
  // once here, after the key arrived.
  if (counted) {
    SetBackground(door, 0);
    // The colour slot numbered like the class last styled: slots 1-5.
    if (door.prompts.styleState != kNoClass) {
      SetColour(door, ColourSlot(door, door.prompts.styleState));
    }
  }
}

void SetMenuItem(Door& door, int index, std::string_view text, char hotKey) {
  // at() throws std::out_of_range for an index past the array; text is cut to 255 characters.
  MenuItem& item = door.prompts.items.at(static_cast<std::size_t>(index));
  item.text = std::string(text.substr(0, 255));
  item.hotKey = hotKey;
}

int ChoiceMenu(Door& door, int count, bool vertical) {
  return LightbarMenu(door, count, vertical).Run();
}

}  // namespace zvk
