// Draws a small local screen on its terminal (standard output) through the
// renderer: a shaded background, a shadowed half-block box, coloured text and a
// box-drawing line. Waits for one key on standard input, leaves the terminal as
// it found it and prints the key's code on the normal screen.
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/terminal_renderer.h"

namespace {

using zvk::platform::Cell;
using zvk::platform::Screen;

constexpr std::uint8_t kShade = 0xB0;  // ░
constexpr std::uint8_t kLine = 0xC4;   // ─

void Recolour(Screen& screen, int top, int left, int height, int width, std::uint8_t attribute) {
  for (int row = top; row < top + height; ++row) {
    for (int column = left; column < left + width; ++column) {
      Cell cell = screen.CellAt(column, row);
      cell.attribute = attribute;
      screen.SetCell(column, row, cell);
    }
  }
}

void DrawBox(Screen& screen, int top, int left, int height, int width) {
  const std::uint8_t frame = 0x01;
  const int bottom = top + height - 1;
  const int right = left + width - 1;
  screen.WriteRun(left, top, 0xDF, frame, width);
  screen.WriteRun(left, bottom, 0xDC, frame, width);
  for (int row = top; row <= bottom; ++row) {
    screen.SetCell(left, row, {0xDD, frame});
    screen.SetCell(right, row, {0xDE, frame});
    if (row > top && row < bottom) {
      screen.WriteRun(left + 1, row, ' ', 0x0F, width - 2);
    }
  }
  for (int column : {left, right}) {
    screen.SetCell(column, top, {0xDB, frame});
    screen.SetCell(column, bottom, {0xDB, frame});
  }
}

void WriteAt(Screen& screen, int column, int row, std::uint8_t attribute, const char* text) {
  screen.SetTextAttribute(attribute);
  screen.GotoXY(column, row);
  screen.Write(text);
}

void Draw(Screen& screen) {
  screen.WriteRun(1, 1, kShade, 0x17, 80 * 25);
  Recolour(screen, 6, 12, 8, 40, 0x08);  // the shadow, under the box
  DrawBox(screen, 5, 10, 8, 40);
  WriteAt(screen, 13, 6, 0x0E, "Screen demo");
  screen.WriteRun(13, 7, kLine, 0x0B, 20);
  WriteAt(screen, 13, 9, 0x0C, "Press a key");
  WriteAt(screen, 13, 10, 0x4F, "White on red");
  screen.SetCursorShape({0x20, 7});
}

}  // namespace

int main() {
  auto clock = zvk::platform::MakeSystemClock();
  Screen screen;
  Draw(screen);
  int key = -1;
  {
    zvk::platform::TerminalRawMode raw(STDIN_FILENO);
    zvk::platform::Keyboard keyboard(*clock, STDIN_FILENO);
    zvk::platform::TerminalRenderer renderer(screen, STDOUT_FILENO, *clock,
                                             zvk::platform::ColourDepth::kAnsi16);
    renderer.Enter();
    renderer.Refresh();
    key = keyboard.ReadKey();
  }
  std::printf("demo key 0x%02X\n", key);
  return 0;
}
