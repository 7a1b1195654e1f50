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
  const std::string now = TimeText(door.io.clock);
  if (now == door.prompts.minuteStamp) {
    return false;
  }
  door.prompts.minuteStamp = now;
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

bool InputWaiting(Door& door) {
  return door.io.keyboard.KeyPressed() || door.io.line.ModemDataWaiting(door.caller.linePort);
}

// A caller's key, read with the local keyboard left out.
std::uint8_t RemoteKey(Door& door) {
  console::ConsoleSwitches& switches = door.io.console.Switches();
  const bool local = switches.ConsoleLocalKeyboard;
  switches.ConsoleLocalKeyboard = false;
  const std::uint8_t key = door.io.console.ConsoleReadKey();
  switches.ConsoleLocalKeyboard = local;
  return key;
}

// A key a menu reads: a character, or the second code of a PC extended key
// (the caller's ANSI arrows ESC [ A-D become the PC arrows' H, P, M, K).
struct MenuKey {
  std::uint8_t key = 0;
  bool extended = false;
};

// The caller's ANSI arrows as the PC arrows' second codes; nothing for any
// other letter.
std::optional<std::uint8_t> ArrowCode(std::uint8_t letter) {
  switch (Upper(letter)) {
    case 'A':
      return 'H';
    case 'B':
      return 'P';
    case 'C':
      return 'M';
    case 'D':
      return 'K';
    default:
      return std::nullopt;
  }
}

// The next key of a menu, or nothing when none is there after all.
std::optional<MenuKey> ReadMenuKey(Door& door) {
  if (door.io.keyboard.KeyPressed()) {
    CheckCarrier(door);
    const std::uint8_t key = door.io.keyboard.ReadKey();
    if (key == 0) {
      CheckCarrier(door);
      return MenuKey{door.io.keyboard.ReadKey(), true};
    }
    return MenuKey{key, false};
  }
  if (!door.io.line.ModemDataWaiting(door.caller.linePort)) {
    return std::nullopt;
  }
  CheckCarrier(door);
  std::uint8_t key = RemoteKey(door);
  if (key == kEscape) {
    key = RemoteKey(door);
    if (key == '[') {
      const std::uint8_t letter = RemoteKey(door);
      if (const std::optional<std::uint8_t> arrow = ArrowCode(letter)) {
        return MenuKey{*arrow, true};
      }
      return MenuKey{letter, false};
    }
  }
  return MenuKey{key, false};
}

class LightbarMenu {
 public:
  LightbarMenu(Door& door, int count, bool vertical)
      : door_(door), count_(std::clamp(count, 1, kMaxMenuItems)), vertical_(vertical) {}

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
      const std::optional<MenuKey> read = ReadMenuKey(door_);
      if (!read) {
        continue;
      }
      const std::uint8_t key = read->key;
      if (read->extended) {
        if (key == (vertical_ ? 'P' : 'M')) {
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

void CheckCarrier(Door& door) {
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
  int backOff = 1;
  door.io.console.BeginKeyWait();
  while (true) {
    CheckCarrier(door);
    for (int slice = 0; slice < backOff; ++slice) {
      door.io.console.ReleaseSlice();
    }
    backOff = std::min(backOff * 2, kLongestBackOff);
    counted = CountMinute(door) || counted;
    if (door.minutesLeft <= 0) {
      OutOfTime(door);
    }
    door.io.console.CheckTimeLimits();
    if (InputWaiting(door)) {
      break;
    }
  }
  if (counted) {
    SetBackground(door, 0);
    // The colour slot numbered like the class last styled: slots 1-5.
    if (door.prompts.styleState != kNoClass) {
      SetColour(door, ColourSlot(door, door.prompts.styleState));
    }
  }
}

void SetMenuItem(Door& door, int index, std::string_view text, char hotKey) {
  MenuItem& item = door.prompts.items.at(static_cast<std::size_t>(index));
  item.text = std::string(text.substr(0, 255));
  item.hotKey = hotKey;
}

int ChoiceMenu(Door& door, int count, bool vertical) {
  return LightbarMenu(door, count, vertical).Run();
}

}  // namespace zvk
