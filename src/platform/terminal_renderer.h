// Shows the local screen model on the SysOp's terminal: CP437 glyphs as UTF-8,
// the 16 PC colours as the terminal's 16 ANSI colours, the cursor and its
// visibility. Only cells that differ from what the terminal last showed are
// sent, in one write per refresh. Program bytes never reach the terminal raw:
// every cell goes out as its printable glyph, so nothing a caller types can
// drive the SysOp's terminal.
//
// A palette entry the program changed (the utility's pulsing title colour) is
// drawn as a direct 24-bit colour where the terminal has them, repainting only
// the cells of that colour and at most once per kPaletteInterval; elsewhere it
// keeps its 16-colour form and costs nothing. The terminal's own palette is
// never touched.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/screen.h"

namespace zvk::platform {

enum class ColourDepth {
  kAnsi16,    // the 16 ANSI colours only
  kDirect24,  // 24-bit colour as well
};

// 24-bit colour when COLORTERM says so ("truecolor", "24bit") or TERM names a
// direct-colour terminal type ("xterm-direct"); the 16 ANSI colours otherwise.
ColourDepth ColourDepthOf(const Environment& environment);

class TerminalRenderer {
 public:
  // The shortest time between two repaints for palette changes alone.
  static constexpr Millis kPaletteInterval = 100;

  // Draws screen on fd (the renderer writes only; the keyboard reads); times
  // are read from clock.
  TerminalRenderer(const Screen& screen, int fd, Clock& clock, ColourDepth depth);
  // Leaves the terminal as it was found.
  ~TerminalRenderer();
  TerminalRenderer(const TerminalRenderer&) = delete;
  TerminalRenderer& operator=(const TerminalRenderer&) = delete;

  // Switches to the alternate screen, hides the cursor and clears; the next
  // Refresh draws every cell.
  void Enter();
  // Back to the normal screen with default colours, palette and cursor.
  void Leave();
  // The bytes Leave sends, for a signal handler that hands the terminal back
  // before the process stops.
  static std::string_view LeaveSequence();
  // The bytes Enter sends, for taking the terminal again after a stop.
  static std::string_view EnterSequence();
  // Sets the terminal's modes again and clears it; the next Refresh draws
  // every cell (after a resize, a stop, or Ctrl-L).
  void Redraw();

  // Sends what changed since the last refresh (nothing when nothing did).
  // Called before every wait for input.
  void Refresh();

  // The bytes Refresh would send, marking them as shown (for Refresh, and for
  // tests that inspect the stream).
  std::string TakeUpdate();

 private:
  struct Shown;
  void ForgetShownState();
  bool PaletteDiffers() const;
  void AppendCells(std::string& out);
  void NotePaletteChanges();
  bool UsesChangedColour(std::uint8_t attribute) const;
  void AppendColour(std::string& out, int pcColour, bool isBackground);
  void AppendCursor(std::string& out);
  void AppendAttribute(std::string& out, std::uint8_t attribute);
  void WriteAll(const std::string& bytes);

  const Screen& screen_;
  int fd_;
  Clock& clock_;
  ColourDepth depth_;
  bool entered_ = false;
  bool fullRedraw_ = true;
  std::uint64_t shownGeneration_ = 0;
  std::uint64_t shownBells_ = 0;
  std::array<Cell, kScreenColumns * kScreenRows> shownCells_{};
  std::array<Rgb, kPaletteSize> shownPalette_{};
  bool shownBlinkMode_ = true;
  std::array<bool, kPaletteSize> paletteChanged_{};  // since the last update
  bool paletteDeferred_ = false;                     // a palette change waits for kPaletteInterval
  Millis paletteShownAt_ = 0;
  bool paletteEverShown_ = false;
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
