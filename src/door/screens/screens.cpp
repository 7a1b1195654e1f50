/*
 * Writes the screens' output. Text, colours and clears go through the console to both screens. The
 * status line on local row 25 is drawn straight on platform::Screen instead. ScreenReset therefore
 * draws that line before narrowing the window to rows 1-24, and RefreshStatusMinutes saves and
 * restores window, cursor and attribute around its write. StyledPrint colours text by character
 * class and keeps the class last coloured in door.prompts.styleState, which the menu wait reads to
 * restore the colour.
 */
#include "door/screens/screens.h"

#include <algorithm>
#include <cstdio>
#include <random>

#include "console/console.h"
#include "platform/screen.h"

namespace zvk {
namespace {

constexpr char kEscape = '\x1B';
// StyledPrint removes this clear-screen sequence from text that carries its own escapes.
constexpr std::string_view kClearScreen = "\x1B[2J";
constexpr char kRuleGlyph[] = "\xC4";
constexpr int kWhite = 15;
constexpr int kStatusRow = 25;
constexpr int kLastTextRow = 24;
constexpr std::size_t kLongestStatusName = 60;  // CallerName's longest; never reaches column 80
// A class's colour is in slot 4 + class (punctuation 5 .. high characters 9).
constexpr int kClassSlotBase = 4;

// The Crt unit's TextColor and TextBackground: a foreground (with the blink
// bit of a colour above 15) or a background changed in the local attribute.
std::uint8_t WithForeground(std::uint8_t attribute, int colour) {
  return static_cast<std::uint8_t>((attribute & 0x70) | (colour & 0x8F));
}
// Keeps foreground and blink, and puts the colour's low three bits in bits 4-6: 0x0F with colour 4
// gives 0x4F; colour 9 acts as 1.
std::uint8_t WithBackground(std::uint8_t attribute, int colour) {
  return static_cast<std::uint8_t>((attribute & 0x8F) | ((colour & 0x07) << 4));
}

void WriteLocalAt(platform::Screen& screen, int column, int foreground, std::string_view text) {
  screen.GotoXY(column, kStatusRow);
  screen.SetTextAttribute(WithForeground(screen.TextAttribute(), foreground));
  screen.Write(text);
}

int StatusBackground(const Door& door) {
  const int slot = ColourSlot(door, colour_slot::kHeaderBackground);
  // A zero slot falls back to background 7.
  return slot < 1 ? 7 : slot;
}

std::string MinutesField(int minutes) {
  char text[16];
  // Five places, zero-padded: 42 minutes show as 00042 in columns 74-78.
  std::snprintf(text, sizeof text, "%05d", minutes);
  return text;
}

void DrawStatusLine(Door& door) {
  platform::Screen& screen = door.io.screen;
  // The header background value plus 8: a slot value of 1 gives foreground 9.
  const int bright = ColourSlot(door, colour_slot::kHeaderBackground) + 8;
  screen.GotoXY(1, kStatusRow);
  screen.SetTextAttribute(WithBackground(screen.TextAttribute(), StatusBackground(door)));
  screen.ClearToEndOfLine();
  const std::string& name = door.caller.callerName;
  WriteLocalAt(screen, 2, ColourSlot(door, colour_slot::kHeaderText),
               name.substr(0, kLongestStatusName));
  WriteLocalAt(screen, 55, bright, door.caller.ansiCaller ? "ANSi" : "ASCii");
  const bool local = door.caller.linePort == 0 || door.caller.localMode;
  WriteLocalAt(screen, 61, bright, local ? "Local" : std::to_string(door.caller.lineRate));
  WriteLocalAt(screen, 71, kWhite, "TL");
  WriteLocalAt(screen, 73, bright, "=");
  WriteLocalAt(screen, 74, kWhite, MinutesField(door.minutesLeft));
}

std::string WithoutClearScreen(std::string_view text) {
  std::string result(text);
  // The search resumes where the erased text was, so back-to-back sequences are both removed.
  for (std::size_t at = result.find(kClearScreen); at != std::string::npos;
       at = result.find(kClearScreen, at)) {
    result.erase(at, kClearScreen.size());
  }
  return result;
}

}  // namespace

CharacterClass ClassOf(std::uint8_t c) {
  if (c >= '0' && c <= '9') {
    return kDigit;
  }
  if (c >= 'A' && c <= 'Z') {
    return kUpperCase;
  }
  if (c >= 'a' && c <= 'z') {
    return kLowerCase;
  }
  if (c >= 128 && c <= 254) {
    return kHighCharacter;
  }
  if ((c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) ||
      (c >= 123 && c <= 126)) {
    return kPunctuation;
  }
  return kNoClass;
}

std::uint16_t ColourSlot(const Door& door, int slot) {
  return door.caller.colourSlots.at(static_cast<std::size_t>(slot));
}

void PrintText(Door& door, std::string_view text) {
  door.io.console.ConsoleWriteAnsi(text, 0);
}

void PrintLine(Door& door, std::string_view text) {
  door.io.console.ConsoleWriteAnsi(text, 1);
}

void SetColour(Door& door, std::uint16_t attribute) {
  door.io.console.ConsoleSetColor(static_cast<std::uint8_t>(attribute));
}

void SetForeground(Door& door, int colour) {
  door.io.console.ConsoleSetFore(colour);
}

void SetBackground(Door& door, int colour) {
  door.io.console.ConsoleSetBack(colour);
}

void StyledPrint(Door& door, std::string_view text, int width) {
  // Reset first, so the first classed character always sets its colour even when the last print
  // ended in that class.
  door.prompts.styleState = kNoClass;
  if (text.find(kEscape) != std::string_view::npos) {
    PrintText(door, WithoutClearScreen(text));
    return;
  }
  // A negative width shows nothing. Example: "Ab1" at width 2 prints A in slot 7 and b in slot 8;
  // the 1 is dropped.
  const std::size_t shown = std::min(text.size(), static_cast<std::size_t>(std::max(width, 0)));
  for (const char c : text.substr(0, shown)) {
    const CharacterClass kind = ClassOf(static_cast<std::uint8_t>(c));
    if (kind != kNoClass && kind != door.prompts.styleState) {
      SetColour(door, ColourSlot(door, kClassSlotBase + kind));
      door.prompts.styleState = kind;
    }
    PrintText(door, std::string_view(&c, 1));
  }
}

void HorizontalRule(Door& door, int count) {
  std::uniform_int_distribution<int> percent(1, 99);
  SetColour(door, ColourSlot(door, colour_slot::kLightLines));
  for (int position = 1; position <= count; ++position) {
    // Only even positions roll: each takes the dark colour when the roll of 1-99 is below 65, 64
    // chances in 99, and the odd position after it keeps that colour; position 1 is always light.
    if (position % 2 == 0) {
      const bool dark = percent(door.random) < 65;
      SetColour(door, ColourSlot(door, dark ? colour_slot::kDarkLines : colour_slot::kLightLines));
    }
    PrintText(door, kRuleGlyph);
  }
}

void ScreenReset(Door& door) {
  platform::Screen& screen = door.io.screen;
  // The window is reset before clearing, and the status line is drawn before rows 1-24 become the
  // window, since row 25 lies outside that window.
  screen.SetWindow({});
  SetBackground(door, 0);
  SetForeground(door, kWhite);
  door.io.console.ConsoleClearScreen();
  DrawStatusLine(door);
  screen.SetTextAttribute(WithBackground(screen.TextAttribute(), 0));
  screen.SetWindow({1, 1, platform::kScreenColumns, kLastTextRow});
}

void RefreshStatusMinutes(Door& door) {
  platform::Screen& screen = door.io.screen;
  // Saved because it is called mid-wait, with a menu's window, cursor and colour in use.
  const platform::TextWindow window = screen.Window();
  const int column = screen.CursorColumn();
  const int row = screen.CursorRow();
  const std::uint8_t attribute = screen.TextAttribute();
  screen.SetWindow({});
  screen.SetTextAttribute(WithBackground(attribute, StatusBackground(door)));
  WriteLocalAt(screen, 74, kWhite, MinutesField(door.minutesLeft));
  screen.SetWindow(window);
  screen.SetCursorPosition(column, row);
  screen.SetTextAttribute(attribute);
}

std::string TimeText12(const platform::LocalTime& time) {
  // Only hour 12 maps to 12; hour 0 stays 0. Example: 13:07 gives 1:07p, and 0:05 gives 0:05a.
  const int hour = time.hour % 12 == 0 && time.hour != 0 ? 12 : time.hour % 12;
  char text[16];
  std::snprintf(text, sizeof text, "%d:%02d%c", hour, time.minute, time.hour < 12 ? 'a' : 'p');
  return text;
}

std::string TimeText12(platform::Clock& clock) {
  return TimeText12(clock.Now());
}

}  // namespace zvk
