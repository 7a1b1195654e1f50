// The utility's small building blocks: the help line on row 25, the line and
// number editors, the value displays of the editor windows and the message
// window.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "config/config_session.h"

namespace zvk::config {

inline constexpr std::uint8_t kShadeFill = 0xB0;  // "░"
inline constexpr std::uint8_t kDotFill = 0xFA;    // "·"

// Shows text centred on row 25 (40 - length / 2 spaces first when it is
// shorter than 80) in LightCyan on Black and shows the cursor. The window
// becomes the whole screen.
void HelpLine(ConfigSession& session, std::string_view text);
// HelpLine for lists that do not edit: the cursor stays hidden.
void ListHelpLine(ConfigSession& session, std::string_view text);

// Edits text in a field that starts at the cursor, on the current background:
// maxLength fill characters in fillColour, the text over them in textColour.
// Left, Right, Home and End move, Del and Backspace delete, Ctrl-Y clears,
// every other character is inserted while the text is shorter than maxLength.
// Enter stores the edited text and returns true; Esc leaves text as it was and
// returns false. The background is Black afterwards.
bool EditLine(ConfigSession& session, std::string& text, std::uint8_t fill, int maxLength,
              int textColour, int fillColour);

// How an edited number is stored in its field.
enum class NumberRule {
  kByte,        // the low 8 bits
  kCappedWord,  // anything above 65355 becomes 65355
  kWord,        // the 16-bit word unchanged
};
inline constexpr std::uint16_t kCappedWordLimit = 65355;

// Reads typed text as a number: leading spaces, an optional sign, then decimal
// digits or "$" and hexadecimal digits; anything else reads as 0. The result
// is taken modulo 65536 ("-1" is 65535, "70000" is 4464).
std::uint16_t ReadNumber(std::string_view text);
std::uint16_t ApplyNumberRule(std::uint16_t value, NumberRule rule);

// Edits value in a 5-character field at the cursor (White text, LightCyan
// fill). An empty field or Esc leaves it unchanged; otherwise the text is read
// with ReadNumber and stored by rule. True when the value was stored.
bool EditNumber(ConfigSession& session, std::uint16_t& value, std::uint8_t fill, NumberRule rule);

// text at (column, row) in LightCyan on Blue, then "░" in LightBlue on Blue up
// to width cells.
void ShowFieldValue(ConfigSession& session, std::string_view text, int column, int row, int width);

// A shadowed box on rows 12-16, columns 5-76, with the title (when not empty)
// in its top edge; the window becomes its inside (rows 13-15, columns 6-75),
// cleared White on Black.
void MessageBox(ConfigSession& session, std::string_view title);
// Waits, pulsing, for any key (an extended key whole), then closes the message
// box: the window back to the full screen and underBox's image restored.
void CloseMessageBoxOnKey(ConfigSession& session, const platform::ScreenImage& underBox);

// value followed by "·" up to width characters (never cut).
std::string PaddedValue(std::string_view value, int width);
// "YES" or "NO".
std::string_view YesNo(bool on);

}  // namespace zvk::config
