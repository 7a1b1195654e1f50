// The output side of the door's screens: plain and class-coloured text, the
// colours, the shimmering rule, the screen reset with the SysOp's status line,
// and the page header every screen starts with. Everything reaches the caller
// and the local screen through the console; the status line is local only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "door/startup/door_context.h"
#include "platform/clock.h"

namespace zvk {

// Character classes of the styled output (the values StyleState holds).
enum CharacterClass : int {
  kNoClass = 0,  // space, control characters, 127, 255
  kPunctuation = 1,
  kDigit = 2,
  kUpperCase = 3,
  kLowerCase = 4,
  kHighCharacter = 5,  // 128-254
};

CharacterClass ClassOf(std::uint8_t character);

// The colour word of ColourSlots slot (1-17).
std::uint16_t ColourSlot(const Door& door, int slot);

// Slots of the door's colour table.
namespace colour_slot {
inline constexpr int kLightLines = 1;
inline constexpr int kDarkLines = 2;
inline constexpr int kHeaderText = 3;
inline constexpr int kHeaderBackground = 4;
}  // namespace colour_slot

// The text as it is, ANSI sequences included, with no line end / one line end.
void PrintText(Door& door, std::string_view text);
void PrintLine(Door& door, std::string_view text);

void SetColour(Door& door, std::uint16_t attribute);
void SetForeground(Door& door, int colour);
void SetBackground(Door& door, int colour);

// At most width characters of the text, each in the colour of its class
// (slots 5-9); characters without a class keep the colour before them. A text
// holding an ESC is printed whole and uncoloured instead, less every ESC[2J.
void StyledPrint(Door& door, std::string_view text, int width);

// count x "─", shimmering at random between the light and dark line colours.
void HorizontalRule(Door& door, int count);

// Clears both screens and draws the SysOp's status line on local row 25; the
// local window is then rows 1-24, the cursor at its top-left.
void ScreenReset(Door& door);
// Rewrites the status line's minutes left (after the menu wait counted one).
void RefreshStatusMinutes(Door& door);

// Hours without a leading zero, ":", minutes, "a" or "p": 0:05a, 12:30p, 1:07p.
std::string TimeText12(const platform::LocalTime& time);
std::string TimeText12(platform::Clock& clock);

}  // namespace zvk
