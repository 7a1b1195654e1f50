// Text windows on the local screen, shared by the door and the configuration
// utility: half-block boxes, shadows and highlight bars made by recolouring
// cells, text at a position with a one-off colour, a vertical pick list, the
// cursor, whole-screen save and restore, the palette with a pulsing attention
// colour, and the blink/bright-background switch. Nothing here reaches the
// caller.
//
// Cell operations (WinColorRect, WinFillRow, WinDrawBox) take screen
// coordinates, as the video BIOS did; text operations (WinWriteAt, the pick
// list's items, WinWriteClassColored) go through the screen's text output in
// its current window. Callers set the window to the whole screen before
// drawing boxes, so both agree.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/screen.h"

namespace zvk::console {

// Colour numbers of the PC text screen.
enum PcColour : std::uint8_t {
  kBlack = 0,
  kBlue = 1,
  kGreen = 2,
  kCyan = 3,
  kRed = 4,
  kMagenta = 5,
  kBrown = 6,
  kLightGray = 7,
  kDarkGray = 8,
  kLightBlue = 9,
  kLightGreen = 10,
  kLightCyan = 11,
  kLightRed = 12,
  kLightMagenta = 13,
  kYellow = 14,
  kWhite = 15,
};

// background x 16 + foreground.
std::uint8_t WinMakeAttr(int foreground, int background);

// Removes leading and then trailing spaces.
void TrimSpaces(std::string& text);

// The text-window layer's state (video mode, page, width, the pulse) and the
// things it draws on and waits with.
class TextWindows {
 public:
  // The video mode the layer reports: colour text, 80 columns.
  static constexpr int kTextMode = 3;
  // About one PC clock tick (18.2 per second).
  static constexpr platform::Millis kTickMillis = 55;
  // The palette entry that pulses while waiting for a key.
  static constexpr int kPulseEntry = 5;

  TextWindows(platform::Screen& screen, platform::Clock& clock, platform::KeySource& keys);

  platform::Screen& Screen() { return screen_; }

  // Every cell keeps its character and gets the attribute.
  void WinColorRect(int top, int left, int height, int width, std::uint8_t attribute);
  // On each of height rows from row, count copies of the character from column
  // on. The cursor does not move.
  void WinFillRow(int row, int column, int height, int count, std::uint8_t character,
                  std::uint8_t attribute);
  // Writes text at (column, row) of the current window with the attribute; the
  // text attribute is restored afterwards.
  void WinWriteAt(int row, int column, std::uint8_t attribute, std::string_view text);
  // Half-block frame, optionally filled with spaces in fillAttribute. Draws
  // nothing below 2x2; never scrolls, even in the screen's last cell. The
  // cursor ends at the window's top-left corner.
  void WinDrawBox(int top, int left, int height, int width, std::uint8_t frameAttribute,
                  std::uint8_t fillAttribute, bool fill);
  // The same box, filled, over its shadow: the cells one row down and two
  // columns right are first recoloured dark gray on black, so only the strip
  // right of and below the box stays dark.
  void WinDrawShadowedBox(int top, int left, int height, int width, std::uint8_t frameAttribute,
                          std::uint8_t fillAttribute);
  // Items written at (textColumn, firstRow + i - 1); a bar barWidth cells wide
  // from barColumn marks the current item. Up and Down move it (wrapping), Enter
  // or Space choose. Returns the chosen index 1..items.size(), or 0 on Esc.
  int WinPickList(int current, std::span<const std::string> items, int textColumn, int firstRow,
                  int barColumn, int barWidth, std::uint8_t normalAttribute,
                  std::uint8_t barAttribute);

  void WinHideCursor();
  // Scan lines 6-7, the colour text mode's underline.
  void WinShowCursor();
  // Kind 1 block (0-7), 2 underline (6-7), 3 hidden, 4 lower half (4-7);
  // other kinds change nothing.
  void SetCursorShape(int kind);

  // Always the 80-column colour text mode; records page 0 and 80 columns.
  int WinVideoMode();
  int ActivePage() const { return activePage_; }
  int ScreenWidth() const { return screenWidth_; }

  platform::Rgb WinGetPalette(int index) const;
  void WinSetPalette(int index, int red, int green, int blue);

  // Waits for the next clock tick or a key; every second call returns at once.
  void WinTickWait();
  // Returns when a key is waiting, without reading it, pulsing palette entry 5
  // between dim and bright red-blue meanwhile. The pulse carries on from where
  // the last call left it.
  void WinPulseWait();
  // Where the pulse starts from (the utility uses palette entry 1's colour).
  void SetPulseColour(platform::Rgb colour);
  platform::Rgb PulseColour() const { return pulse_; }

  void WinSaveScreen(platform::ScreenImage& buffer) const;
  void WinRestoreScreen(const platform::ScreenImage& buffer);
  // On: attribute bit 7 blinks. Off: it selects bright backgrounds.
  void WinSetBlink(bool on);
  bool WinBlink() const;

  // Writes text at the cursor, colouring each character by its class:
  // punctuation light blue, digits light cyan, capitals light gray, small
  // letters white, 128-254 blue. Spaces, control characters, 127 and 255 keep
  // the colour before them. With blinking, each colour blinks. The background
  // is kept.
  void WinWriteClassColored(std::string_view text, bool blinking);

 private:
  void PaintPickLine(int row, int barColumn, int barWidth, std::uint8_t attribute);
  void SetTextColour(int colour);
  void StepPulse(int redStep, int blueStep);

  platform::Screen& screen_;
  platform::Clock& clock_;
  platform::KeySource& keys_;
  int activePage_ = 0;
  int screenWidth_ = platform::kScreenColumns;
  platform::Rgb pulse_;
  bool rising_ = true;
  bool falling_ = false;
  bool tickSkip_ = false;
};

// Sets the blink mode for a scope and puts the one before it back when the
// scope ends, on every way out.
class ScopedBlinkMode {
 public:
  ScopedBlinkMode(TextWindows& windows, bool on) : windows_(windows), before_(windows.WinBlink()) {
    windows_.WinSetBlink(on);
  }
  ~ScopedBlinkMode() { windows_.WinSetBlink(before_); }
  ScopedBlinkMode(const ScopedBlinkMode&) = delete;
  ScopedBlinkMode& operator=(const ScopedBlinkMode&) = delete;

 private:
  TextWindows& windows_;
  bool before_;
};

}  // namespace zvk::console
