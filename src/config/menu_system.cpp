/*
 * Draws the menu bar and runs the highlight-bar lists that every menu is built from, plus the save
 * prompt. MenuBar paints row 2 from session.currentBarMenu. MenuPullDown writes a list's items,
 * moves a bar over them and returns the chosen item. In a top-level list, Left and Right change
 * currentBarMenu and return 0, so the caller can redraw the bar and open the neighbouring menu.
 * Esc in a top-level list opens SavePrompt, which either restores the screen and returns or hands
 * over to ExitScreen.
 */
#include "config/menu_system.h"

#include <array>
#include <cctype>
#include <string_view>

#include "config/field_editors.h"
#include "config/utility_lifecycle.h"

namespace zvk::config {

using console::kBlack;
using console::kBlue;
using console::kCyan;
using console::kLightCyan;
using console::kWhite;
using console::WinMakeAttr;

namespace {

constexpr int kBarRow = 2;
// Menu number n (1-based, as in currentBarMenu) has the title kBarTitles[n - 1].
constexpr std::array<std::string_view, kBarMenuCount> kBarTitles = {"System", "Manager", "Toggles",
                                                                    "Colors", "Modem",   "Access"};
// Each title is followed by this gap, so the titles start at columns 1, 12, 24, 36, 47 and 57.
constexpr std::string_view kTitleGap = "     ";

// Only recolours the item's row (item is 1-based) and leaves its text alone. With ListBarAttribute
// this draws the bar; with ListNormalAttribute it erases it.
void PaintBar(ConfigSession& session, const ListPlace& place, int item, std::uint8_t attribute) {
  session.windows.WinColorRect(place.firstRow + item - 1, place.barColumn, 1, place.barWidth,
                               attribute);
}

// Handles one step past either end of a 1-based range: 0 becomes count and count + 1 becomes 1.
// Any larger value also becomes 1, so with count 3, 5 gives 1.
int Wrap(int value, int count) {
  return value < 1 ? count : (value > count ? 1 : value);
}

}  // namespace

std::uint8_t ListNormalAttribute() {
  return WinMakeAttr(kWhite, kBlack);
}

std::uint8_t ListBarAttribute() {
  return WinMakeAttr(kLightCyan, kBlue);
}

void DrawMenuBox(ConfigSession& session, int top, int bottom, int left, int right) {
  session.screen.SetWindow({});
  session.windows.WinDrawShadowedBox(top, left, bottom - top + 1, right - left + 1,
                                     WinMakeAttr(kBlue, kBlack), WinMakeAttr(kWhite, kBlack));
}

void MenuBar(ConfigSession& session) {
  const std::uint8_t normal = WinMakeAttr(kWhite, kBlue);
  // The whole row is filled first so the gaps between titles and the columns past the last title
  // carry the bar colour.
  session.windows.WinFillRow(kBarRow, 1, 1, platform::kScreenColumns, ' ', normal);
  int column = 1;
  for (int menu = 1; menu <= kBarMenuCount; ++menu) {
    const std::string_view title = kBarTitles[static_cast<std::size_t>(menu - 1)];
    const std::uint8_t attribute =
        menu == session.currentBarMenu ? WinMakeAttr(kLightCyan, kCyan) : normal;
    session.windows.WinWriteAt(kBarRow, column, attribute, title);
    column += static_cast<int>(title.size() + kTitleGap.size());
  }
}

int MenuPullDown(ConfigSession& session, int& current, std::span<const MenuItem> items,
                 const ListPlace& place, bool nested) {
  const int count = static_cast<int>(items.size());
  // current must be in range before it indexes items. A caller passing 0 starts on the last item.
  current = Wrap(current, count);
  session.screen.SetWindow({});
  for (int i = 0; i < count; ++i) {
    session.windows.WinWriteAt(place.firstRow + i, place.textColumn, ListNormalAttribute(),
                               items[static_cast<std::size_t>(i)].text);
  }
  // The help line and the bar are redrawn together whenever current changes.
  const auto showCurrent = [&] {
    ListHelpLine(session, items[static_cast<std::size_t>(current - 1)].help);
    PaintBar(session, place, current, ListBarAttribute());
  };
  showCurrent();
  while (true) {
    session.windows.WinPulseWait();
    const std::uint8_t key = session.keys.ReadKey();
    if (key == platform::kKeyEnter || key == ' ') {
      return current;
    }
    if (key == platform::kKeyEscape) {
      if (nested) {
        return 0;
      }
      SavePrompt(session);
      continue;
    }
    // A zero byte announces an extended key whose scan code is the next byte. Any other unlisted
    // key is ignored.
    if (key != 0) {
      continue;
    }
    const std::uint8_t scanCode = session.keys.ReadKey();
    if (scanCode == platform::scan::kUp || scanCode == platform::scan::kDown) {
      // The old bar is erased before current moves, otherwise two rows would stay highlighted.
      PaintBar(session, place, current, ListNormalAttribute());
      current = Wrap(current + (scanCode == platform::scan::kUp ? -1 : 1), count);
      showCurrent();
    } else if (!nested &&
               (scanCode == platform::scan::kLeft || scanCode == platform::scan::kRight)) {
      // Left on menu 1 gives menu 6. The list returns 0 so the caller redraws the bar and opens
      // the new menu.
      session.currentBarMenu = Wrap(
          session.currentBarMenu + (scanCode == platform::scan::kLeft ? -1 : 1), kBarMenuCount);
      return 0;
    }
  }
}

void SavePrompt(ConfigSession& session) {
  platform::Screen& screen = session.screen;
  // The cursor is saved so that every path that returns, instead of exiting, can put it back.
  const int savedColumn = screen.CursorColumn();
  const int savedRow = screen.CursorRow();
  session.windows.WinSaveScreen(session.popup);
  DrawMenuBox(session, 10, 12, 27, 52);
  // The text window is limited to the box's inner row, so the prompt is written inside the frame.
  screen.SetWindow({.left = 28, .top = 11, .right = 52, .bottom = 11});
  screen.SetTextAttribute(WinMakeAttr(kWhite, kBlack));
  session.windows.WinWriteClassColored(" Save Changes? (Y/n) ", false);
  screen.SetTextAttribute(WinMakeAttr(kLightCyan, kBlue));
  // Writes one cell in the input colour and backs over it, which leaves the cursor on that cell
  // for the answer.
  screen.Write("\xB0\b");
  session.windows.WinShowCursor();
  int key = 0;
  do {
    session.windows.WinPulseWait();
    // Upper-casing lets lower-case y and n count as answers.
    key = std::toupper(session.keys.ReadKey());
    if (key == 0) {
      session.keys.ReadKey();  // an extended key's scan code
    }
  } while (key != 'Y' && key != 'N' && key != platform::kKeyEnter && key != platform::kKeyEscape);
  screen.SetWindow({});
  session.windows.WinHideCursor();
  if (key == platform::kKeyEscape) {
    session.windows.WinRestoreScreen(session.popup);
    screen.SetCursorPosition(savedColumn, savedRow);
    return;
  }
  // Y and Enter both save, and N skips the save. A failed save restores the screen and returns,
  // and the edits stay in the session.
  if (key != 'N' && !SaveRecordOrSay(session)) {
    session.windows.WinRestoreScreen(session.popup);
    screen.SetCursorPosition(savedColumn, savedRow);
    return;
  }
  // Reached on N, or on Y or Enter after a successful save.
  ExitScreen(session);
}

}  // namespace zvk::config
