// Access > User Settings: the grid of what a verified caller is given.
#include <cstdint>
#include <string>

#include "config/editors.h"
#include "config/field_editors.h"
#include "config/menu_system.h"
#include "config/user_settings_items.h"

namespace zvk::config {

using console::kBlack;
using console::kBlue;
using console::kCyan;
using console::kLightCyan;
using console::kLightRed;
using console::kWhite;
using console::kYellow;
using console::WinMakeAttr;

namespace {

// Draws the grid's box and its fixed labels once; DrawItems later writes only the values over
// them, on each key.
void DrawLabels(ConfigSession& session) {
  DrawMenuBox(session, 5, 21, 6, 75);
  platform::Screen& screen = session.screen;
  screen.SetWindow({.left = 7, .top = 7, .right = 74, .bottom = 20});
  screen.SetTextAttribute(WinMakeAttr(kLightCyan, kBlack));
  constexpr std::string_view kLines[] = {
      "                           Local         LD Caller     LD Caller",
      "                           Verified      AutoUpgrade   Verified",
      "",
      "   New Security Level    :",
      "              A Flags    :",
      "              B Flags    :",
      "              C Flags    :",
      "              D Flags    :",
      "   Update Security/Flags :",
      "   Subscription Days     :",
      "   User Group            :",
      "   HangUp After Upgrade  :",
      "   Exemption Level       :"};
  int row = 1;
  for (std::string_view line : kLines) {
    screen.GotoXY(1, row++);
    screen.Write(line);
  }
  // Puts back the empty window that RunUserSettings starts with, before any value is written.
  screen.SetWindow({});
}

// The door leaves a caller's level as it is where a column updates security
// with a level of 0: "not set" stands over such a level, and the row under the
// grid says what it means.
void DrawLevelWarning(ConfigSession& session) {
  // Set when any column keeps its callers' level; it decides whether the row under the grid
  // carries the warning.
  bool any = false;
  for (const UserItem& item : UserItems()) {
    if (item.kind == UserItemKind::kSecurity) {
      const bool keeps = session.record.KeepsSecurityLevel(item.column);
      any = any || keeps;
      // Written one row above the security row; the seven spaces wipe an earlier "not set" once
      // that column's level is changed.
      session.windows.WinWriteAt(item.row - 1, item.screenColumn, WinMakeAttr(kLightRed, kBlack),
                                 keeps ? "not set" : "       ");
    }
  }
  constexpr int kBoxInside = 68;  // columns 7-74
  std::string warning =
      any ? "   New Security Level 0 is not set: those callers keep their level" : "";
  // Padding to the box's inner width lets an empty warning blank out one drawn on an earlier pass.
  warning.resize(kBoxInside, ' ');
  session.windows.WinWriteAt(20, 7, WinMakeAttr(kYellow, kBlack), warning);
}

// Repaints every value on each pass of the key loop, then the help for the current item and its
// highlight across the item's width. current is 1-based, hence the index current - 1.
void DrawItems(ConfigSession& session, int current) {
  DrawLevelWarning(session);
  for (const UserItem& item : UserItems()) {
    session.windows.WinWriteAt(item.row, item.screenColumn, WinMakeAttr(kWhite, kBlack),
                               UserItemText(session.record, item));
  }
  const UserItem& item = UserItems()[static_cast<std::size_t>(current - 1)];
  ListHelpLine(session, UserItemHelp(item));
  session.windows.WinColorRect(item.row, item.screenColumn, 1, item.width,
                               WinMakeAttr(kLightCyan, kBlue));
}

// Edits one item in place with the cursor on it: a toggle flips at once, a flag string is edited
// as an 8-character line, any other item as a number under its kind's rule. A cancelled edit
// leaves the record as it was.
void ActOn(ConfigSession& session, const UserItem& item) {
  session.screen.SetCursorPosition(item.screenColumn, item.row);
  session.screen.SetTextAttribute(WinMakeAttr(kLightCyan, kCyan));
  session.windows.WinShowCursor();
  ConfigRecord& record = session.record;
  if (IsToggle(item)) {
    ToggleUserItem(record, item);
  } else if (item.kind == UserItemKind::kFlags) {
    std::string flags = record.GridFlags(item.column, item.flagSet);
    if (EditLine(session, flags, kDotFill, 8, kWhite, kLightCyan)) {
      record.SetGridFlags(item.column, item.flagSet, flags);
    }
    // Runs even after a cancelled edit, so all four flag strings of the column are upper-cased and
    // dot-padded to 8 whenever one of them is visited.
    NormaliseFlagStrings(record, item.column);
  } else {
    std::uint16_t value = UserItemNumber(record, item);
    if (EditNumber(session, value, kDotFill, UserItemRule(item))) {
      SetUserItemNumber(record, item, value);
    }
  }
  session.screen.SetTextAttribute(WinMakeAttr(kWhite, kBlack));
  session.windows.WinHideCursor();
}

}  // namespace

// The grid's key loop, left only by Esc; keys with no meaning here are ignored.
void RunUserSettings(ConfigSession& session) {
  session.screen.SetWindow({});
  session.windows.WinHideCursor();
  DrawLabels(session);
  int current = 1;
  while (true) {
    DrawItems(session, current);
    const std::uint8_t key = session.keys.ReadKey();
    if (key == platform::kKeyEscape) {
      return;
    }
    if (key == platform::kKeyEnter || key == ' ') {
      ActOn(session, UserItems()[static_cast<std::size_t>(current - 1)]);
    } else if (key == 0) {
      const std::uint8_t scanCode = session.keys.ReadKey();
      if (scanCode == platform::scan::kDown) {
        // Down wraps after the last item: with 28 items, 28 % 28 + 1 gives 1, and 5 gives 6.
        current = current % kUserItemCount + 1;
      } else if (scanCode == platform::scan::kUp) {
        current = current == 1 ? kUserItemCount : current - 1;
      }
    }
  }
}

}  // namespace zvk::config
