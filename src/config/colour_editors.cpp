// Colors > Online Screens, Callback Screen and Default Settings.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "config/colour_lists.h"
#include "config/editors.h"
#include "config/field_editors.h"
#include "config/menu_system.h"

namespace zvk::config {

using console::kBlack;
using console::kBlue;
using console::kLightCyan;
using console::kWhite;
using console::WinMakeAttr;

namespace {

// One menu line. index is the 1-based element passed to the table's getter and setter, and kind
// picks which colour list the picker offers.
struct ColourItem {
  std::string_view text;
  std::string_view help;
  int index;  // into the table the list edits
  ColourKind kind;
};

// Member-function pointers let one list routine read and write either the online or the call-back
// colour array of the record.
struct ColourTable {
  std::uint16_t (ConfigRecord::*get)(int) const;
  void (ConfigRecord::*set)(int, std::uint16_t);
};

constexpr ColourTable kOnlineTable{&ConfigRecord::OnlineColors, &ConfigRecord::SetOnlineColors};
constexpr ColourTable kCallbackTable{&ConfigRecord::CallbackColors,
                                     &ConfigRecord::SetCallbackColors};

// Item kinds follow the same order as the "FFFBFFFFF" string given to the OnlineColors key, and
// the call-back items follow "BBBBBF", so the menu and the text export treat each element alike.
constexpr ColourItem kOnlineItems[] = {
    {"Lines (Light)", "Colour of light header lines", 1, ColourKind::kForeground},
    {"Lines (Dark)", "Colour of dark header lines", 2, ColourKind::kForeground},
    {"Header Text", "Colour of header text", 3, ColourKind::kForeground},
    {"Header Background", "Colour of header background", 4, ColourKind::kBackground},
    {"Punctuation", "Colour of punctuation", 5, ColourKind::kForeground},
    {"Numbers", "Colour of numbers", 6, ColourKind::kForeground},
    {"Uppercase Letters", "Colour of uppercase characters", 7, ColourKind::kForeground},
    {"Lowercase Letters", "Colour of lowercase characters", 8, ColourKind::kForeground},
    {"Highbit ASCii", "Colour of highbit ASCii characters", 9, ColourKind::kForeground},
};

constexpr ColourItem kCallbackItems[] = {
    {"Screen Background", "Dialing screen background colour", 1, ColourKind::kBackground},
    {"Dial Window", "Main callback information window colour", 2, ColourKind::kBackground},
    {"Screen Header", "Top-of-Screen header colour", 3, ColourKind::kBackground},
    {"Help Window", "Hot-keys window colour", 4, ColourKind::kBackground},
    {"Status Windows", "Local/L-D caller status window colour", 5, ColourKind::kBackground},
    {"Foreground Colour", "Main text foreground colour", 6, ColourKind::kForeground},
};

// top, bottom, left and right go to DrawMenuBox, and place goes to MenuPullDown.
struct ColourList {
  int top, bottom, left, right;  // the box
  ListPlace place;
  ColourTable table;
  std::span<const ColourItem> items;
};

void SetPaletteEntry(ConfigSession& session, platform::Rgb colour) {
  // Only the palette entry TextWindows::kPulseEntry is changed.
  session.windows.WinSetPalette(console::TextWindows::kPulseEntry, colour.red, colour.green,
                                colour.blue);
}

void DrawPickerInformation(ConfigSession& session) {
  session.windows.WinDrawShadowedBox(8, 39, 10, 29, WinMakeAttr(kBlue, kBlack),
                                     WinMakeAttr(kWhite, kBlack));
  // The two ranges match ColourFits: foregrounds 1 to 15, backgrounds 0 to 7.
  constexpr std::string_view kLines[] = {"",
                                         "  Foreground range: 01-15",
                                         "  Background range: 00-07",
                                         "",
                                         "  Cursors to move UP/DN",
                                         "  ENTER to accept colour",
                                         "  ESC to abort changes"};
  int row = 9;
  for (std::string_view line : kLines) {
    session.windows.WinWriteAt(row++, 40, WinMakeAttr(kLightCyan, kBlack), line);
  }
}

// The swatch box: one "██" per colour of the list, from its first row on.
int DrawSwatches(ConfigSession& session, ColourKind kind) {
  const int count = ColourListLength(kind);
  // Foreground swatches start on row 6 and background swatches on row 9. PickColour gives the pick
  // list the same first row, so each name lines up with its swatch.
  const int firstRow = kind == ColourKind::kForeground ? 6 : 9;
  session.windows.WinDrawShadowedBox(firstRow - 1, 14, count + 2, 19, WinMakeAttr(kBlue, kBlack),
                                     WinMakeAttr(kWhite, kBlack));
  for (int position = 1; position <= count; ++position) {
    // Each line's swatch is drawn in the colour number of its position, as two full-block cells at
    // columns 16 and 17.
    const std::uint8_t swatch = WinMakeAttr(position, kBlack);
    session.screen.SetCell(16, firstRow + position - 1, {0xDB, swatch});
    session.screen.SetCell(17, firstRow + position - 1, {0xDB, swatch});
  }
  return firstRow;
}

void PickColour(ConfigSession& session, const ColourTable& table, const ColourItem& item) {
  HelpLine(session,
           "[" + std::string(item.text) + "] Select color you wish to use with cursor keys");
  session.screen.SetWindow({});
  // While picking, the pulse palette entry holds the session's saved colour. It is set back to the
  // windows' pulse colour once the pick is over.
  SetPaletteEntry(session, session.savedPulseEntry);
  DrawPickerInformation(session);
  const int firstRow = DrawSwatches(session, item.kind);
  const std::vector<std::string> names = ColourNames(item.kind);
  // PickerPosition turns the stored number into a line, so an out-of-range value still opens the
  // list on a valid line.
  const int start = PickerPosition(item.kind, (session.record.*table.get)(item.index));
  session.windows.WinHideCursor();
  const int chosen =
      session.windows.WinPickList(start, names, 19, firstRow, 19, 12, WinMakeAttr(kWhite, kBlack),
                                  WinMakeAttr(kLightCyan, kBlue));
  if (chosen != 0) {
    (session.record.*table.set)(item.index, ColourOfPosition(item.kind, chosen));
  }
  session.screen.SetTextAttribute(WinMakeAttr(kWhite, kBlack));
  // Brings back the screen RunColourList saved just before this pick, which removes the help box,
  // swatches and list.
  session.windows.WinRestoreScreen(session.popup);
  SetPaletteEntry(session, session.windows.PulseColour());
}

void RunColourList(ConfigSession& session, const ColourList& list) {
  DrawMenuBox(session, list.top, list.bottom, list.left, list.right);
  std::vector<MenuItem> menu;
  for (const ColourItem& item : list.items) {
    menu.push_back({std::string(item.text), std::string(item.help)});
  }
  int current = 1;
  while (true) {
    // The screen is saved on every pass, so PickColour's restore always returns to the menu as it
    // stood right before that pick.
    session.windows.WinSaveScreen(session.popup);
    session.windows.WinHideCursor();
    const int chosen = MenuPullDown(session, current, menu, list.place, true);
    session.windows.WinShowCursor();
    // 0 ends the list. Any other choice n is 1-based and edits items[n - 1].
    if (chosen == 0) {
      return;
    }
    PickColour(session, list.table, list.items[static_cast<std::size_t>(chosen - 1)]);
  }
}

}  // namespace

void RunOnlineScreenColours(ConfigSession& session) {
  // The online box is three rows taller than the call-back box, 16 against 13, for its three extra
  // items.
  RunColourList(session, {6, 16, 28, 48, {30, 7, 30, 17}, kOnlineTable, kOnlineItems});
}

void RunCallbackScreenColours(ConfigSession& session) {
  RunColourList(session, {6, 13, 28, 48, {30, 7, 30, 17}, kCallbackTable, kCallbackItems});
}

void RunDefaultColours(ConfigSession& session) {
  // A fresh default record is built only to read its colours from.
  const ConfigRecord defaults = ConfigRecord::Defaults("");
  // Copies 9 online and 6 call-back colours, the same counts as kOnlineItems and kCallbackItems.
  // No other setting is touched.
  for (int i = 1; i <= 9; ++i) {
    session.record.SetOnlineColors(i, defaults.OnlineColors(i));
  }
  for (int i = 1; i <= 6; ++i) {
    session.record.SetCallbackColors(i, defaults.CallbackColors(i));
  }
  HelpLine(session, "Default color settings now being used - Press a key");
  MessageBox(session, "");
  session.screen.NewLine();
  session.windows.WinWriteClassColored(
      "  Colors have now been reset to their original installation settings", false);
  session.windows.WinHideCursor();
  session.windows.WinPulseWait();
  // A 0 byte is followed by a scan code. It is read here so it is not left over for the next
  // screen.
  if (session.keys.ReadKey() == 0) {
    session.keys.ReadKey();  // the rest of an extended key
  }
  session.screen.SetWindow({});
}

// Returns one help text per colour element, in menu order, from the online or the call-back list.
std::vector<std::string> ColourEntryHelp(bool online) {
  std::vector<std::string> lines;
  for (const ColourItem& item : online ? std::span<const ColourItem>(kOnlineItems)
                                       : std::span<const ColourItem>(kCallbackItems)) {
    lines.emplace_back(item.help);
  }
  return lines;
}

}  // namespace zvk::config
