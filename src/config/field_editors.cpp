/*
 * Provides the console editing pieces: the help line on the last row, a one-line editor, a number
 * editor built on it, value displays and a message box. EditLine draws through LineField and reads
 * keys from session.keys, where a 0 announces an extended key whose scan code comes from a second
 * ReadKey and is applied by MoveOrDelete. Edits go to a copy that is written back to the caller's
 * text only on Enter. EditNumber reads the edited text with ReadNumber and narrows it with
 * ApplyNumberRule. MessageBox narrows the screen window to the box's inside; CloseMessageBoxOnKey
 * resets the window and restores a saved screen image.
 */
#include "config/field_editors.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace zvk::config {

using console::kBlack;
using console::kBlue;
using console::kLightBlue;
using console::kLightCyan;
using console::kWhite;
using console::WinMakeAttr;

namespace {

constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kCtrlY = 25;
// The help line is the screen's last row.
constexpr int kHelpRow = platform::kScreenRows;

void FullScreenWindow(platform::Screen& screen) {
  screen.SetWindow({});
}

void WriteHelpText(ConfigSession& session, std::string_view text) {
  platform::Screen& screen = session.screen;
  FullScreenWindow(screen);
  const std::uint8_t attribute = WinMakeAttr(kLightCyan, kBlack);
  screen.SetTextAttribute(attribute);
  // The whole row is blanked first so no part of a longer earlier help text stays.
  screen.WriteRun(1, kHelpRow, ' ', attribute, platform::kScreenColumns);
  text = text.substr(0, platform::kScreenColumns);
  const int length = static_cast<int>(text.size());
  // Written cell by cell: a text reaching the last column must not scroll.
  int column = 1 + (length < platform::kScreenColumns ? 40 - length / 2 : 0);
  for (char c : text) {
    screen.SetCell(column++, kHelpRow, {static_cast<std::uint8_t>(c), attribute});
  }
  // After an 80-character text the column is 81, so the cursor is held at column 80.
  screen.SetCursorPosition(std::min(column, platform::kScreenColumns), kHelpRow);
}

bool IgnoredControl(std::uint8_t key) {
  // Codes 0, 8 and 25 never reach this test, because EditLine handles them before it; codes not
  // listed here are inserted as typed text.
  return (key >= 1 && key <= 7) || (key >= 9 && key <= 12) || (key >= 14 && key <= 24) || key == 26;
}

// The field on screen: text from the start column, fill characters after it up
// to the maximum length, the cursor at the insertion point.
class LineField {
 public:
  // The field starts at the cursor's position when it is built. The current background nibble is
  // kept and only the foreground comes from the colours: with attribute 0x1F and textColour 11 the
  // text attribute is 0x1B.
  LineField(platform::Screen& screen, std::uint8_t fill, int maxLength, int textColour,
            int fillColour)
      : screen_(screen),
        column_(screen.CursorColumn()),
        row_(screen.CursorRow()),
        fill_(fill),
        maxLength_(maxLength) {
    const std::uint8_t background = screen.TextAttribute() & 0xF0;
    textAttribute_ = static_cast<std::uint8_t>(background | (textColour & 0x0F));
    fillAttribute_ = static_cast<std::uint8_t>(background | (fillColour & 0x0F));
  }

  // Redraws from 1-based position from to the end of the field. Cells an
  // over-long text held before are filled too, so no stale character stays.
  void DrawFrom(const std::string& text, int from) {
    // Position p is 1-based, so it shows text[p - 1]. The end covers the longest of the text, the
    // field and what the last draw covered, so a text that was longer than maxLength is
    // overwritten with fill when it shrinks.
    const int length = static_cast<int>(text.size());
    const int end = std::max({length, maxLength_, shownCells_});
    for (int p = from; p <= end; ++p) {
      const Cell cell = p <= length ? Cell{static_cast<std::uint8_t>(text[p - 1]), textAttribute_}
                                    : Cell{fill_, fillAttribute_};
      screen_.SetCell(column_ + p - 1, row_, cell);
    }
    shownCells_ = std::max(length, maxLength_);
  }
  void PlaceCursor(int position) { screen_.SetCursorPosition(column_ + position - 1, row_); }

 private:
  using Cell = platform::Cell;
  platform::Screen& screen_;
  int column_;
  int row_;
  std::uint8_t fill_;
  int maxLength_;
  int shownCells_ = 0;
  std::uint8_t textAttribute_ = 0;
  std::uint8_t fillAttribute_ = 0;
};

// Applies one extended key; returns the new insertion point.
int MoveOrDelete(std::uint8_t scanCode, std::string& text, int position, LineField& field) {
  const int length = static_cast<int>(text.size());
  switch (scanCode) {
    case platform::scan::kLeft:
      // Positions run from 1 to length + 1; Right stops one past the last character, where typing
      // appends.
      return position > 1 ? position - 1 : position;
    case platform::scan::kRight:
      return position <= length ? position + 1 : position;
    case platform::scan::kHome:
      return 1;
    case platform::scan::kEnd:
      return length + 1;
    case platform::scan::kDelete:
      // Delete removes the character under the cursor and leaves the cursor in place; at length +
      // 1 there is nothing to remove.
      if (position <= length) {
        text.erase(static_cast<std::size_t>(position - 1), 1);
        field.DrawFrom(text, position);
      }
      return position;
    default:
      return position;
  }
}

bool ValidDigits(std::string_view digits, int base) {
  // An empty digit string fails, so "$", "-" or "+" alone reads as 0, and so does any trailing
  // space.
  return !digits.empty() && std::all_of(digits.begin(), digits.end(), [base](char c) {
    return base == 16 ? std::isxdigit(static_cast<unsigned char>(c)) != 0
                      : std::isdigit(static_cast<unsigned char>(c)) != 0;
  });
}

}  // namespace

void HelpLine(ConfigSession& session, std::string_view text) {
  WriteHelpText(session, text);
  session.windows.WinShowCursor();
}

void ListHelpLine(ConfigSession& session, std::string_view text) {
  WriteHelpText(session, text);
  session.windows.WinHideCursor();
}

bool EditLine(ConfigSession& session, std::string& text, std::uint8_t fill, int maxLength,
              int textColour, int fillColour) {
  platform::Screen& screen = session.screen;
  LineField field(screen, fill, maxLength, textColour, fillColour);
  std::string edited = text;
  field.DrawFrom(edited, 1);
  // Editing starts with the insertion point after the last character.
  int position = static_cast<int>(edited.size()) + 1;
  bool stored = false;
  while (true) {
    field.PlaceCursor(position);
    session.windows.WinPulseWait();
    const std::uint8_t key = session.keys.ReadKey();
    if (key == platform::kKeyEnter || key == platform::kKeyEscape) {
      stored = key == platform::kKeyEnter;
      break;
    }
    if (key == 0) {
      // Scan codes MoveOrDelete does not know leave the text and position unchanged.
      position = MoveOrDelete(session.keys.ReadKey(), edited, position, field);
    } else if (key == kBackspace) {
      if (position > 1) {
        --position;
        edited.erase(static_cast<std::size_t>(position - 1), 1);
        field.DrawFrom(edited, position);
      }
    } else if (key == kCtrlY) {
      edited.clear();
      position = 1;
      field.DrawFrom(edited, 1);
    } else if (!IgnoredControl(key) && static_cast<int>(edited.size()) < maxLength) {
      edited.insert(static_cast<std::size_t>(position - 1), 1, static_cast<char>(key));
      field.DrawFrom(edited, position);
      ++position;
    }
  }
  if (stored) {
    text = edited;
  }
  // Clears the background nibble and keeps the foreground of the attribute in effect.
  screen.SetTextAttribute(screen.TextAttribute() & 0x0F);
  return stored;
}

std::uint16_t ReadNumber(std::string_view text) {
  const std::size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) {
    return 0;
  }
  text.remove_prefix(start);
  bool negative = false;
  if (text.front() == '+' || text.front() == '-') {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (!text.empty() && text.front() == '$') {
    base = 16;
    text.remove_prefix(1);
  }
  if (!ValidDigits(text, base)) {
    return 0;
  }
  std::uint32_t value = 0;
  for (char c : text) {
    const auto digit =
        static_cast<std::uint32_t>(std::isdigit(static_cast<unsigned char>(c))
                                       ? c - '0'
                                       : std::toupper(static_cast<unsigned char>(c)) - 'A' + 10);
    // Masking at each step keeps the value below 65536, so the 32-bit product never overflows:
    // "70000" ends as 70000 & 0xFFFF = 4464.
    value = (value * static_cast<std::uint32_t>(base) + digit) & 0xFFFF;
  }
  // A minus sign gives the 16-bit two's complement: "-1" reads 1 and returns 0x10000 - 1 = 65535,
  // and "-0" stays 0.
  return static_cast<std::uint16_t>(negative ? (0x10000 - value) & 0xFFFF : value);
}

std::uint16_t ApplyNumberRule(std::uint16_t value, NumberRule rule) {
  switch (rule) {
    case NumberRule::kByte:
      // For example 300 is stored as 44.
      return value & 0xFF;
    case NumberRule::kCappedWord:
      return std::min(value, kCappedWordLimit);
    case NumberRule::kWord:
      return value;
  }
  return value;
}

bool EditNumber(ConfigSession& session, std::uint16_t& value, std::uint8_t fill, NumberRule rule) {
  // The field starts with the current value in decimal; five characters are room for "65535" or
  // "$FFFF".
  std::string buffer = std::to_string(value);
  if (!EditLine(session, buffer, fill, 5, kWhite, kLightCyan) || buffer.empty()) {
    return false;
  }
  value = ApplyNumberRule(ReadNumber(buffer), rule);
  return true;
}

void ShowFieldValue(ConfigSession& session, std::string_view text, int column, int row, int width) {
  session.windows.WinWriteAt(row, column, WinMakeAttr(kLightCyan, kBlue), text);
  const int length = static_cast<int>(text.size());
  if (length < width) {
    // For text "12" and width 5 the value takes columns column to column + 1 and three fill cells
    // follow.
    session.windows.WinFillRow(row, column + length, 1, width - length, kShadeFill,
                               WinMakeAttr(kLightBlue, kBlue));
  }
}

void MessageBox(ConfigSession& session, std::string_view title) {
  platform::Screen& screen = session.screen;
  FullScreenWindow(screen);
  session.windows.WinDrawShadowedBox(12, 5, 5, 72, WinMakeAttr(kBlue, kBlack),
                                     WinMakeAttr(kWhite, kBlack));
  if (!title.empty()) {
    screen.SetTextAttribute(WinMakeAttr(kWhite, kBlack));
    session.windows.WinWriteAt(12, 7, WinMakeAttr(kBlue, kBlack), "\xDD");
    session.windows.WinWriteClassColored(title, false);
    session.windows.WinWriteAt(12, 7 + 1 + static_cast<int>(title.size()),
                               WinMakeAttr(kBlue, kBlack), "\xDE");
  }
  // Later writes go inside the box, rows 13 to 15 and columns 6 to 75.
  screen.SetWindow({.left = 6, .top = 13, .right = 75, .bottom = 15});
  screen.SetTextAttribute(WinMakeAttr(kWhite, kBlack));
  screen.ClearWindow();
}

void CloseMessageBoxOnKey(ConfigSession& session, const platform::ScreenImage& underBox) {
  session.windows.WinHideCursor();
  session.windows.WinPulseWait();
  if (session.keys.ReadKey() == 0) {
    // Reading the scan code here keeps it from being taken as the next keypress.
    session.keys.ReadKey();  // an extended key's scan code
  }
  session.screen.SetWindow({});
  session.windows.WinRestoreScreen(underBox);
}

std::string PaddedValue(std::string_view value, int width) {
  std::string padded(value);
  if (static_cast<int>(padded.size()) < width) {
    // For width 5, "AB" becomes "AB" and three dot characters; a value of width or more comes back
    // as it is.
    padded.append(static_cast<std::size_t>(width) - padded.size(), static_cast<char>(kDotFill));
  }
  return padded;
}

std::string_view YesNo(bool on) {
  return on ? "YES" : "NO";
}

}  // namespace zvk::config
