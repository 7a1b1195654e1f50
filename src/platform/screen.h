// The local PC text screen: 80x25 cells of (CP437 character, attribute), drawn
// on the way the Turbo Pascal Crt unit and the video BIOS drew on colour text
// memory. Text output works inside a window with Crt's cursor rules; cell
// operations address the whole screen like the BIOS calls did. Nothing here
// talks to a terminal: a renderer shows the model when a SysOp is watching.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace zvk::platform {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;
// Bytes of a saved screen: (character, attribute) per cell, row by row, as in
// video memory at B800:0000.
inline constexpr std::size_t kScreenImageSize = 2 * kScreenColumns * kScreenRows;
using ScreenImage = std::array<std::uint8_t, kScreenImageSize>;

// Attribute byte: bits 0-3 foreground, bits 4-6 background, bit 7 blink (or
// bright background when blink mode is off).
inline constexpr std::uint8_t kDefaultAttribute = 0x07;

struct Cell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = kDefaultAttribute;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// A palette entry as the VGA DAC holds it: 6 bits per component (0..63).
struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr int kPaletteSize = 16;
// The VGA's text-mode colours 0..15 (black, blue, ..., brown, ..., white).
Rgb DefaultPaletteEntry(int index);

// Window corners on the screen, 1-based and inclusive.
struct TextWindow {
  int left = 1;
  int top = 1;
  int right = kScreenColumns;
  int bottom = kScreenRows;
  friend bool operator==(const TextWindow&, const TextWindow&) = default;
};

// Cursor scan lines; a start line with bit 5 (20h) set hides the cursor.
struct CursorShape {
  std::uint8_t start = 6;
  std::uint8_t end = 7;
  bool Hidden() const { return (start & 0x20) != 0; }
  friend bool operator==(const CursorShape&, const CursorShape&) = default;
};

class Screen {
 public:
  Screen();

  // --- Window and cursor (Crt: Window, GotoXY, WhereX, WhereY) ---
  // Sets the window and puts the cursor at its top-left corner. Corners that do
  // not form a window on the screen are ignored, as Crt ignored them.
  void SetWindow(const TextWindow& window);
  const TextWindow& Window() const { return window_; }
  // Cursor relative to the window (1,1 = its top-left). A position outside the
  // window is ignored.
  void GotoXY(int x, int y);
  int WhereX() const { return cursorColumn_ - window_.left + 1; }
  int WhereY() const { return cursorRow_ - window_.top + 1; }
  // Cursor in screen coordinates (BIOS style), clamped to the screen.
  void SetCursorPosition(int column, int row);
  int CursorColumn() const { return cursorColumn_; }
  int CursorRow() const { return cursorRow_; }

  void SetCursorShape(CursorShape shape);
  CursorShape GetCursorShape() const { return cursorShape_; }

  // --- Text output (Crt: TextAttr, Write, WriteLn, ClrScr, ClrEol) ---
  std::uint8_t TextAttribute() const { return textAttribute_; }
  void SetTextAttribute(std::uint8_t attribute) { textAttribute_ = attribute; }
  // Writes CP437 bytes at the cursor with the text attribute. CR goes to the
  // window's left edge, LF one row down, BS one column left without erasing
  // (never past the left edge), BEL rings the bell; every other byte is drawn
  // as its glyph. Passing the right edge wraps; passing the bottom scrolls the
  // window up, the new row filled with spaces in the text attribute.
  void Write(std::string_view text);
  void WriteChar(std::uint8_t character);
  void NewLine();  // CR LF, as WriteLn ends a line
  // Fills the window with spaces in the text attribute; cursor to its top-left.
  void ClearWindow();
  // Fills from the cursor to the window's right edge; the cursor stays.
  void ClearToEndOfLine();
  // How many times BEL was written.
  std::uint64_t BellCount() const { return bells_; }

  // --- Cells (BIOS style, screen coordinates, window ignored) ---
  // Positions outside the screen read as a blank cell and are not written.
  Cell CellAt(int column, int row) const;
  void SetCell(int column, int row, Cell cell);
  // Writes count copies of the character with the attribute from (column, row)
  // on, continuing on the next rows and stopping at the screen's end; the
  // cursor does not move (BIOS function 09h).
  void WriteRun(int column, int row, std::uint8_t character, std::uint8_t attribute, int count);

  // --- Whole screen ---
  ScreenImage SaveImage() const;
  void RestoreImage(const ScreenImage& image);

  // --- Display hardware ---
  Rgb Palette(int index) const;            // index outside 0..15 reads black
  void SetPalette(int index, Rgb colour);  // components are cut to 6 bits
  // On: attribute bit 7 blinks. Off: bit 7 selects bright backgrounds 8..15.
  bool BlinkMode() const { return blinkMode_; }
  void SetBlinkMode(bool on);

  // Changes on every visible change (cells, cursor, shape, palette, blink
  // mode): a renderer with nothing new to show can skip its refresh.
  std::uint64_t Generation() const { return generation_; }

 private:
  static int Index(int column, int row) { return (row - 1) * kScreenColumns + (column - 1); }
  void Put(int column, int row, Cell cell);
  void AdvanceRow();
  void ScrollWindowUp();
  void FillRow(int row, int fromColumn, int toColumn, Cell cell);
  void Touch() { ++generation_; }

  std::array<Cell, kScreenColumns * kScreenRows> cells_{};
  std::array<Rgb, kPaletteSize> palette_{};
  TextWindow window_{};
  int cursorColumn_ = 1;
  int cursorRow_ = 1;
  CursorShape cursorShape_{};
  std::uint8_t textAttribute_ = kDefaultAttribute;
  bool blinkMode_ = true;
  std::uint64_t bells_ = 0;
  std::uint64_t generation_ = 0;
};

}  // namespace zvk::platform
