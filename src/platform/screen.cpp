/*
 * Keeps the 80x25 text screen as a row-major array of cells, with a clip window, a cursor held in
 * screen coordinates, a 16-entry palette and a bell count. Text output goes through WriteChar,
 * which stays inside the window and moves the cursor. The cell calls address the whole screen and
 * leave the cursor alone. Each visible change ends in Touch, so a renderer compares Generation to
 * decide whether to redraw.
 */
#include "platform/screen.h"

#include <algorithm>

namespace zvk::platform {

namespace {

constexpr std::uint8_t kBell = 0x07;
constexpr std::uint8_t kBackspace = 0x08;
constexpr std::uint8_t kLineFeed = 0x0A;
constexpr std::uint8_t kCarriageReturn = 0x0D;

// Components stay in 0..63, the same range SetPalette keeps to; the constructor copies this table
// as the starting palette.
constexpr std::array<Rgb, kPaletteSize> kVgaTextColours{{
    {0, 0, 0},     // black
    {0, 0, 42},    // blue
    {0, 42, 0},    // green
    {0, 42, 42},   // cyan
    {42, 0, 0},    // red
    {42, 0, 42},   // magenta
    {42, 21, 0},   // brown
    {42, 42, 42},  // light gray
    {21, 21, 21},  // dark gray
    {21, 21, 63},  // light blue
    {21, 63, 21},  // light green
    {21, 63, 63},  // light cyan
    {63, 21, 21},  // light red
    {63, 21, 63},  // light magenta
    {63, 63, 21},  // yellow
    {63, 63, 63},  // white
}};

// CellAt, SetCell and WriteRun check here first, because Index does no range check of its own.
bool OnScreen(int column, int row) {
  return column >= 1 && column <= kScreenColumns && row >= 1 && row <= kScreenRows;
}

}  // namespace

// An index outside 0..15 gives a default Rgb, all zero, which is black.
Rgb DefaultPaletteEntry(int index) {
  if (index < 0 || index >= kPaletteSize) {
    return {};
  }
  return kVgaTextColours[index];
}

Screen::Screen() : palette_(kVgaTextColours) {}

// A rejected window leaves the window, the cursor and the generation unchanged. Example: left 10
// with right 5 is ignored, while 1,1,80,25 is accepted and puts the cursor at (1,1).
void Screen::SetWindow(const TextWindow& window) {
  if (window.left < 1 || window.top < 1 || window.left > window.right ||
      window.top > window.bottom || window.right > kScreenColumns || window.bottom > kScreenRows) {
    return;
  }
  window_ = window;
  cursorColumn_ = window.left;
  cursorRow_ = window.top;
  Touch();
}

// Example: with window left 11 and top 6, GotoXY(3, 2) gives column 13, row 7. Only the lower
// bounds need checking on x and y, since column and row can then never fall left of or above the
// window.
void Screen::GotoXY(int x, int y) {
  const int column = window_.left + x - 1;
  const int row = window_.top + y - 1;
  if (x < 1 || y < 1 || column > window_.right || row > window_.bottom) {
    return;
  }
  cursorColumn_ = column;
  cursorRow_ = row;
  Touch();
}

// Unlike GotoXY, this ignores the window and clamps: (0, 30) becomes (1, 25), so the cursor may
// sit outside the window.
void Screen::SetCursorPosition(int column, int row) {
  cursorColumn_ = std::clamp(column, 1, kScreenColumns);
  cursorRow_ = std::clamp(row, 1, kScreenRows);
  Touch();
}

void Screen::SetCursorShape(CursorShape shape) {
  cursorShape_ = shape;
  Touch();
}

void Screen::Write(std::string_view text) {
  for (char c : text) {
    WriteChar(static_cast<std::uint8_t>(c));
  }
}

void Screen::WriteChar(std::uint8_t character) {
  switch (character) {
    case kBell:
      ++bells_;
      Touch();
      return;
    case kBackspace:
      if (cursorColumn_ > window_.left) {
        --cursorColumn_;
        Touch();
      }
      return;
    case kLineFeed:
      AdvanceRow();
      return;
    case kCarriageReturn:
      cursorColumn_ = window_.left;
      Touch();
      return;
    default:
      break;
  }
  // The cell is drawn before the cursor moves. With window right 80, a byte at column 80 sends the
  // cursor to the left edge and one row down, scrolling when it is already on the bottom row.
  Put(cursorColumn_, cursorRow_, {character, textAttribute_});
  if (++cursorColumn_ > window_.right) {
    cursorColumn_ = window_.left;
    AdvanceRow();
  }
  Touch();
}

void Screen::NewLine() {
  WriteChar(kCarriageReturn);
  WriteChar(kLineFeed);
}

void Screen::AdvanceRow() {
  if (cursorRow_ < window_.bottom) {
    ++cursorRow_;
  } else {
    ScrollWindowUp();
  }
  Touch();
}

// Rows are copied top to bottom, so each source row is read before it is overwritten. Only the
// window's columns move; the cells beside the window stay.
void Screen::ScrollWindowUp() {
  for (int row = window_.top; row < window_.bottom; ++row) {
    for (int column = window_.left; column <= window_.right; ++column) {
      cells_[Index(column, row)] = cells_[Index(column, row + 1)];
    }
  }
  FillRow(window_.bottom, window_.left, window_.right, {' ', textAttribute_});
}

void Screen::ClearWindow() {
  for (int row = window_.top; row <= window_.bottom; ++row) {
    FillRow(row, window_.left, window_.right, {' ', textAttribute_});
  }
  cursorColumn_ = window_.left;
  cursorRow_ = window_.top;
  Touch();
}

// With the cursor right of the window's right edge, the fill loop runs zero times and nothing is
// cleared.
void Screen::ClearToEndOfLine() {
  FillRow(cursorRow_, cursorColumn_, window_.right, {' ', textAttribute_});
  Touch();
}

void Screen::FillRow(int row, int fromColumn, int toColumn, Cell cell) {
  for (int column = fromColumn; column <= toColumn; ++column) {
    cells_[Index(column, row)] = cell;
  }
}

Cell Screen::CellAt(int column, int row) const {
  if (!OnScreen(column, row)) {
    return {};
  }
  return cells_[Index(column, row)];
}

void Screen::SetCell(int column, int row, Cell cell) {
  if (OnScreen(column, row)) {
    Put(column, row, cell);
    Touch();
  }
}

// Put does not call Touch, so callers that change several cells advance the generation once.
void Screen::Put(int column, int row, Cell cell) {
  cells_[Index(column, row)] = cell;
}

void Screen::WriteRun(int column, int row, std::uint8_t character, std::uint8_t attribute,
                      int count) {
  if (!OnScreen(column, row) || count <= 0) {
    return;
  }
  const int first = Index(column, row);
  // The run carries on into the next rows because cells_ is row-major, and it is capped at the
  // array's end. Example: from (79, 25), a count of 5 fills only 2 cells.
  const int last = std::min(first + count, kScreenColumns * kScreenRows);
  std::fill(cells_.begin() + first, cells_.begin() + last, Cell{character, attribute});
  Touch();
}

// Cell i goes to bytes 2i (character) and 2i+1 (attribute); RestoreImage reads the same layout
// back. The cursor, window and palette are not saved.
ScreenImage Screen::SaveImage() const {
  ScreenImage image{};
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    image[2 * i] = cells_[i].character;
    image[2 * i + 1] = cells_[i].attribute;
  }
  return image;
}

void Screen::RestoreImage(const ScreenImage& image) {
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    cells_[i] = {image[2 * i], image[2 * i + 1]};
  }
  Touch();
}

Rgb Screen::Palette(int index) const {
  if (index < 0 || index >= kPaletteSize) {
    return {};
  }
  return palette_[index];
}

void Screen::SetPalette(int index, Rgb colour) {
  if (index < 0 || index >= kPaletteSize) {
    return;
  }
  // Example: a red of 255 is stored as 63, and 64 becomes 0.
  palette_[index] = {static_cast<std::uint8_t>(colour.red & 0x3F),
                     static_cast<std::uint8_t>(colour.green & 0x3F),
                     static_cast<std::uint8_t>(colour.blue & 0x3F)};
  Touch();
}

void Screen::SetBlinkMode(bool on) {
  blinkMode_ = on;
  Touch();
}

}  // namespace zvk::platform
