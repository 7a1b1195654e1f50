// Shows the local screen model on the SysOp's terminal: CP437 glyphs as UTF-8,
// the 16 PC colours as SGR colours (a palette entry the program changed as a
// direct 24-bit colour), the cursor and its visibility. Only cells
// that differ from what the terminal last showed are sent, in one write per
// refresh. Program bytes never reach the terminal raw: every cell goes out as
// its printable glyph, so nothing a caller types can drive the SysOp's terminal.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/screen.h"

namespace zvk::platform {

class TerminalRenderer {
 public:
  // Draws screen on fd (the renderer writes only; the keyboard reads).
  TerminalRenderer(const Screen& screen, int fd);
  // Leaves the terminal as it was found.
  ~TerminalRenderer();
  TerminalRenderer(const TerminalRenderer&) = delete;
  TerminalRenderer& operator=(const TerminalRenderer&) = delete;

  // Switches to the alternate screen, hides the cursor and clears; the next
  // Refresh draws every cell.
  void Enter();
  // Back to the normal screen with default colours, palette and cursor.
  void Leave();

  // Sends what changed since the last refresh (nothing when nothing did).
  // Called before every wait for input.
  void Refresh();

  // The bytes Refresh would send, marking them as shown (for Refresh, and for
  // tests that inspect the stream).
  std::string TakeUpdate();

 private:
  struct Shown;
  void AppendCells(std::string& out);
  void NotePaletteChanges();
  bool UsesChangedColour(std::uint8_t attribute) const;
  void AppendColour(std::string& out, int pcColour, bool isBackground);
  void AppendCursor(std::string& out);
  void AppendAttribute(std::string& out, std::uint8_t attribute);
  void WriteAll(const std::string& bytes);

  const Screen& screen_;
  int fd_;
  bool entered_ = false;
  bool fullRedraw_ = true;
  std::uint64_t shownGeneration_ = 0;
  std::uint64_t shownBells_ = 0;
  std::array<Cell, kScreenColumns * kScreenRows> shownCells_{};
  std::array<Rgb, kPaletteSize> shownPalette_{};
  bool shownBlinkMode_ = true;
  std::array<bool, kPaletteSize> paletteChanged_{};  // since the last update
  int shownCursorColumn_ = 0;
  int shownCursorRow_ = 0;
  bool shownCursorVisible_ = false;
  int shownCursorStyle_ = 0;
  // The terminal's current attribute and cursor while an update is built; -1
  // when unknown.
  int terminalAttribute_ = -1;
  int terminalColumn_ = -1;
  int terminalRow_ = -1;
};

}  // namespace zvk::platform
