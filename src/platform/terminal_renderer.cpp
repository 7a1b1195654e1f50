#include "platform/terminal_renderer.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>

#include "platform/cp437.h"

namespace zvk::platform {

namespace {

constexpr std::string_view kEnter =
    "\x1b[?1049h"  // alternate screen
    "\x1b[?25l"    // cursor hidden while drawing
    "\x1b[?7l"     // no auto-wrap: the last column never moves to the next row
    "\x1b[0m\x1b[H\x1b[2J";
// The palette reset, then the rest of the way back: Leave sends the reset only
// when a palette entry was changed; a signal handler sends it all.
constexpr std::string_view kFullLeave =
    "\x1b]104\x1b\\"
    "\x1b[0m"
    "\x1b[0 q"  // the terminal's own cursor style
    "\x1b[?7h"
    "\x1b[?25h"
    "\x1b[?1049l";
constexpr std::size_t kResetPaletteLength = 7;  // OSC 104 and its terminator
constexpr std::string_view kResetPalette = kFullLeave.substr(0, kResetPaletteLength);
constexpr std::string_view kLeave = kFullLeave.substr(kResetPaletteLength);
constexpr std::string_view kHideCursor = "\x1b[?25l";
constexpr std::string_view kShowCursor = "\x1b[?25h";

// PC colour numbers (blue = 1, red = 4) to the terminal's ANSI order (red = 1,
// blue = 4) for the low three bits.
constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int AnsiColour(int pcColour) {
  return kAnsiOfPc[pcColour & 7] + ((pcColour & 8) != 0 ? 8 : 0);
}

// DECSCUSR styles: 1 blinking block, 3 blinking underline (the PC cursor blinks).
int CursorStyle(CursorShape shape) {
  const int height = (shape.end & 0x1F) - (shape.start & 0x1F) + 1;
  return height >= 3 ? 1 : 3;
}

void AppendNumber(std::string& out, int value) {
  out += std::to_string(value);
}

void AppendHex2(std::string& out, int value) {
  constexpr char kDigits[] = "0123456789abcdef";
  out += kDigits[(value >> 4) & 15];
  out += kDigits[value & 15];
}

bool SameDevice(int a, int b) {
  struct stat sa {};
  struct stat sb {};
  if (fstat(a, &sa) != 0 || fstat(b, &sb) != 0) {
    return false;
  }
  if (S_ISCHR(sa.st_mode) && S_ISCHR(sb.st_mode) && sa.st_rdev == sb.st_rdev) {
    return true;
  }
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

bool IsSeparateTerminal(int fd, int lineFd) {
  if (fd < 0 || !isatty(fd)) {
    return false;
  }
  return lineFd < 0 || !SameDevice(fd, lineFd);
}

TerminalRenderer::TerminalRenderer(const Screen& screen, int fd) : screen_(screen), fd_(fd) {}

TerminalRenderer::~TerminalRenderer() {
  Leave();
}

void TerminalRenderer::Enter() {
  if (entered_) {
    return;
  }
  entered_ = true;
  fullRedraw_ = true;
  shownCursorVisible_ = false;
  shownCursorStyle_ = 0;
  shownCursorColumn_ = 0;
  shownCursorRow_ = 0;
  shownBells_ = screen_.BellCount();
  WriteAll(std::string(kEnter));
}

void TerminalRenderer::Leave() {
  if (!entered_) {
    return;
  }
  entered_ = false;
  std::string out(kLeave);
  if (std::find(paletteSent_.begin(), paletteSent_.end(), true) != paletteSent_.end()) {
    out.insert(0, kResetPalette);
    paletteSent_.fill(false);
  }
  WriteAll(out);
}

std::string_view TerminalRenderer::FullLeaveSequence() {
  return kFullLeave;
}

void TerminalRenderer::Refresh() {
  const std::string update = TakeUpdate();
  if (!update.empty()) {
    WriteAll(update);
  }
}

std::string TerminalRenderer::TakeUpdate() {
  std::string out;
  if (!entered_ || (!fullRedraw_ && screen_.Generation() == shownGeneration_)) {
    return out;
  }
  if (screen_.BlinkMode() != shownBlinkMode_) {
    fullRedraw_ = true;
    shownBlinkMode_ = screen_.BlinkMode();
  }
  terminalAttribute_ = -1;
  terminalColumn_ = -1;
  terminalRow_ = -1;
  AppendPalette(out);
  AppendCells(out);
  if (screen_.BellCount() != shownBells_) {
    shownBells_ = screen_.BellCount();
    out += '\a';
  }
  if (!out.empty() && shownCursorVisible_) {
    out.insert(0, kHideCursor);
    shownCursorVisible_ = false;
  }
  AppendCursor(out);
  fullRedraw_ = false;
  shownGeneration_ = screen_.Generation();
  return out;
}

void TerminalRenderer::AppendPalette(std::string& out) {
  for (int i = 0; i < kPaletteSize; ++i) {
    const Rgb colour = screen_.Palette(i);
    if (!fullRedraw_ && colour == shownPalette_[i]) {
      continue;
    }
    shownPalette_[i] = colour;
    if (colour == DefaultPaletteEntry(i)) {
      // Back to the terminal's own colour rather than the VGA's exact value.
      if (paletteSent_[i]) {
        out += "\x1b]104;";
        AppendNumber(out, AnsiColour(i));
        out += "\x1b\\";
        paletteSent_[i] = false;
      }
      continue;
    }
    paletteSent_[i] = true;
    out += "\x1b]4;";
    AppendNumber(out, AnsiColour(i));
    out += ";rgb:";
    AppendHex2(out, colour.red * 255 / 63);
    out += '/';
    AppendHex2(out, colour.green * 255 / 63);
    out += '/';
    AppendHex2(out, colour.blue * 255 / 63);
    out += "\x1b\\";
  }
}

void TerminalRenderer::AppendCells(std::string& out) {
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell cell = screen_.CellAt(column, row);
      Cell& shown = shownCells_[(row - 1) * kScreenColumns + (column - 1)];
      if (!fullRedraw_ && cell == shown) {
        continue;
      }
      shown = cell;
      if (row != terminalRow_ || column != terminalColumn_) {
        out += "\x1b[";
        AppendNumber(out, row);
        out += ';';
        AppendNumber(out, column);
        out += 'H';
      }
      if (cell.attribute != terminalAttribute_) {
        AppendAttribute(out, cell.attribute);
      }
      out += Cp437GlyphUtf8(cell.character);
      terminalRow_ = row;
      terminalColumn_ = column < kScreenColumns ? column + 1 : -1;
    }
  }
}

void TerminalRenderer::AppendAttribute(std::string& out, std::uint8_t attribute) {
  terminalAttribute_ = attribute;
  const int foreground = attribute & 0x0F;
  out += "\x1b[0;";
  AppendNumber(out, (foreground < 8 ? 30 : 90) + (AnsiColour(foreground) & 7));
  out += ';';
  if (screen_.BlinkMode()) {
    AppendNumber(out, 40 + AnsiColour((attribute >> 4) & 7));
    if ((attribute & 0x80) != 0) {
      out += ";5";
    }
  } else {
    const int background = attribute >> 4;
    AppendNumber(out, (background < 8 ? 40 : 100) + (AnsiColour(background) & 7));
  }
  out += 'm';
}

void TerminalRenderer::AppendCursor(std::string& out) {
  const CursorShape shape = screen_.GetCursorShape();
  const bool visible = !shape.Hidden();
  const int column = screen_.CursorColumn();
  const int row = screen_.CursorRow();
  const bool moved = column != shownCursorColumn_ || row != shownCursorRow_;
  if (!visible) {
    if (shownCursorVisible_) {
      out += kHideCursor;
      shownCursorVisible_ = false;
    }
    return;
  }
  const int style = CursorStyle(shape);
  if (style != shownCursorStyle_) {
    out += "\x1b[";
    AppendNumber(out, style);
    out += " q";
    shownCursorStyle_ = style;
  }
  if (moved || !out.empty()) {
    out += "\x1b[";
    AppendNumber(out, row);
    out += ';';
    AppendNumber(out, column);
    out += 'H';
    shownCursorColumn_ = column;
    shownCursorRow_ = row;
  }
  if (!shownCursorVisible_) {
    out += kShowCursor;
    shownCursorVisible_ = true;
  }
}

void TerminalRenderer::WriteAll(const std::string& bytes) {
  std::size_t done = 0;
  while (fd_ >= 0 && done < bytes.size()) {
    const ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{fd_, POLLOUT, 0};
      poll(&p, 1, 100);
    } else if (n < 0 && errno != EINTR) {
      fd_ = -1;  // the terminal is gone: keep running without a local view
    }
  }
}

}  // namespace zvk::platform
