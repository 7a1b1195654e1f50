// The caller's terminal: a real terminal emulator (libvterm, 80x25) fed with
// what reaches the caller, so a test asserts what the caller's screen shows.
// The bytes are CP437 and are shown as such (converted to UTF-8 on the way
// in); ESC[s and ESC[u, which ANSI-BBS terminals read as save and restore
// cursor and libvterm as margin commands, are handed over as ESC 7 and ESC 8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

namespace zvk::test {

// A cell's colours in PC terms: colour numbers 0-15 and 0-7, as the door's
// attribute byte splits them (bold shows as the bright foreground).
struct CallerColour {
  int foreground = 7;
  int background = 0;
  bool blink = false;
  std::uint8_t Attribute() const {
    return static_cast<std::uint8_t>(background * 16 + foreground + (blink ? 128 : 0));
  }
};

class CallerTerminal {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;

  CallerTerminal();
  ~CallerTerminal();
  CallerTerminal(const CallerTerminal&) = delete;
  CallerTerminal& operator=(const CallerTerminal&) = delete;

  // Bytes as they reach the caller (a sequence may be split across calls).
  void Feed(std::string_view bytes);

  // The text of a row (1-based) in UTF-8, trailing blanks removed.
  std::string Row(int row) const;
  // Every row, each followed by a line feed, trailing empty rows removed.
  std::string Text() const;
  // The CP437 byte shown at (column, row), when it has one; '?' otherwise.
  std::uint8_t ByteAt(int column, int row) const;
  CallerColour ColourAt(int column, int row) const;
  int CursorColumn() const;
  int CursorRow() const;
  // How many bell characters arrived.
  int Bells() const { return bells_; }

 private:
  void Write(std::string_view bytes);

  VTerm* terminal_;
  VTermScreen* screen_;
  std::string pending_;  // the start of a sequence not complete yet
  int bells_ = 0;
};

}  // namespace zvk::test
