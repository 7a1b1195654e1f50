/*
 * Runs a libvterm terminal as the caller's screen, so tests can assert what the caller sees. Feed
 * keeps a partial escape at the end of the input for the next call and rewrites ESC[s and ESC[u.
 * Write counts bells and turns each CP437 byte into UTF-8 for vterm. Row, Text, ByteAt, ColourAt
 * and the cursor getters turn 1-based positions into vterm's 0-based ones. They map cells back
 * into PC terms: a CP437 byte, or colours 0-15 on 0-7.
 */
#include "console/support/caller_terminal.h"

#include <vterm.h>

#include <array>

#include "platform/cp437.h"

namespace zvk::test {
namespace {

// PC colour numbers of the ANSI colours 0-7.
constexpr std::array<int, 8> kPcColourOfAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

// Turns 1-based (column, row) into vterm's 0-based position, which puts the row first.
VTermScreenCell CellAt(VTermScreen* screen, int column, int row) {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen, VTermPos{row - 1, column - 1}, &cell);
  return cell;
}

}  // namespace

CallerTerminal::CallerTerminal() : terminal_(vterm_new(kRows, kColumns)) {
  // UTF-8 mode has to match Write, which sends every byte converted to UTF-8.
  vterm_set_utf8(terminal_, 1);
  screen_ = vterm_obtain_screen(terminal_);
  vterm_screen_reset(screen_, 1);
}

CallerTerminal::~CallerTerminal() {
  vterm_free(terminal_);
}

void CallerTerminal::Feed(std::string_view bytes) {
  pending_.append(bytes);
  std::string ready;
  std::size_t position = 0;
  while (position < pending_.size()) {
    const char c = pending_[position];
    if (c != '\x1B') {
      ready.push_back(c);
      ++position;
      continue;
    }
    const std::string_view rest = std::string_view(pending_).substr(position);
    // Only a lone ESC or ESC[ at the very end is held back. For example, Feed("A\x1B") writes "A"
    // and keeps ESC, and a later Feed("[s") completes it as ESC 7.
    if (rest == "\x1B" || rest == "\x1B[") {
      break;  // wait for the rest of a possible ESC[s / ESC[u
    }
    if (rest.starts_with("\x1B[s") || rest.starts_with("\x1B[u")) {
      // rest[2] is 's' or 'u' and chooses between ESC 7 (save) and ESC 8 (restore).
      ready += rest[2] == 's' ? "\x1B"
                                "7"
                              : "\x1B"
                                "8";
      position += 3;
    } else {
      // Any other escape goes through byte by byte, so vterm parses it unchanged.
      ready.push_back(c);
      ++position;
    }
  }
  // Only the held tail stays in pending_. Everything scanned has been moved to ready.
  pending_.erase(0, position);
  Write(ready);
}

void CallerTerminal::Write(std::string_view bytes) {
  std::string utf8;
  for (const char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    // A bell is counted and still passed on to vterm.
    if (byte == 0x07) {
      ++bells_;
    }
    platform::AppendUtf8(utf8, platform::Cp437ToUnicode(byte));
  }
  vterm_input_write(terminal_, utf8.data(), utf8.size());
}

std::string CallerTerminal::Row(int row) const {
  std::string text;
  for (int column = 1; column <= kColumns; ++column) {
    const VTermScreenCell cell = CellAt(screen_, column, row);
    // An empty cell reads as a space, so the trimming below removes it like any blank.
    platform::AppendUtf8(text, cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]));
  }
  while (!text.empty() && text.back() == ' ') {
    text.pop_back();
  }
  return text;
}

std::string CallerTerminal::Text() const {
  std::string text;
  std::size_t used = 0;
  for (int row = 1; row <= kRows; ++row) {
    // used is set after each non-empty row, so trailing empty rows are cut off but empty rows
    // between text keep their line feeds.
    text += Row(row) + "\n";
    if (!Row(row).empty()) {
      used = text.size();
    }
  }
  text.resize(used);
  return text;
}

std::uint8_t CallerTerminal::ByteAt(int column, int row) const {
  const VTermScreenCell cell = CellAt(screen_, column, row);
  const char32_t shown = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
  // Searches all 256 CP437 codes for the one that displays as the cell's character and takes the
  // first match. A character with no CP437 form gives '?'.
  for (int byte = 0; byte < 256; ++byte) {
    if (platform::Cp437ToUnicode(static_cast<std::uint8_t>(byte)) == shown) {
      return static_cast<std::uint8_t>(byte);
    }
  }
  return '?';
}

CallerColour CallerTerminal::ColourAt(int column, int row) const {
  const VTermScreenCell cell = CellAt(screen_, column, row);
  CallerColour colour;
  if (VTERM_COLOR_IS_INDEXED(&cell.fg) && !VTERM_COLOR_IS_DEFAULT_FG(&cell.fg)) {
    const int index = cell.fg.indexed.idx;
    // Indexes 8-15 are the bright colours. For example, ANSI 9 maps to PC 4 plus 8, giving 12. A
    // default foreground keeps the initial 7.
    colour.foreground = kPcColourOfAnsi[index % 8] + (index >= 8 ? 8 : 0);
  }
  if (cell.attrs.bold) {
    // Bold sets the bright bit even on a default foreground, turning 7 into 15.
    colour.foreground |= 8;
  }
  if (VTERM_COLOR_IS_INDEXED(&cell.bg) && !VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) {
    // Only the low eight colours are mapped for the background, so it stays within 0-7.
    colour.background = kPcColourOfAnsi[cell.bg.indexed.idx % 8];
  }
  colour.blink = cell.attrs.blink != 0;
  return colour;
}

int CallerTerminal::CursorColumn() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(terminal_), &position);
  // vterm counts from 0, and the caller's screen is read from 1.
  return position.col + 1;
}

int CallerTerminal::CursorRow() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(terminal_), &position);
  return position.row + 1;
}

}  // namespace zvk::test
