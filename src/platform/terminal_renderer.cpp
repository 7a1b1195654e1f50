#include "platform/terminal_renderer.h"

#include <poll.h>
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
// The way back to the normal screen. The terminal's palette is never changed
// (changed palette entries are drawn as direct colours), so none is reset.
constexpr std::string_view kLeave =
    "\x1b[0m"
    "\x1b[0 q"  // the terminal's own cursor style
    "\x1b[?7h"
    "\x1b[?25h"
    "\x1b[?1049l";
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

// A 6-bit DAC component as an 8-bit one.
int Component8(std::uint8_t component) {
  return component * 255 / 63;
}

std::string LowerCase(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return text;
}

}  // namespace

ColourDepth ColourDepthOf(const Environment& environment) {
  const std::string colourTerm = LowerCase(environment.Get("COLORTERM").value_or(""));
  if (colourTerm == "truecolor" || colourTerm == "24bit") {
    return ColourDepth::kDirect24;
  }
  const std::string term = environment.Get("TERM").value_or("");
  return term.ends_with("-direct") ? ColourDepth::kDirect24 : ColourDepth::kAnsi16;
}

TerminalRenderer::TerminalRenderer(const Screen& screen, int fd, Clock& clock, ColourDepth depth)
    : screen_(screen), fd_(fd), clock_(clock), depth_(depth) {}

TerminalRenderer::~TerminalRenderer() {
  Leave();
}

void TerminalRenderer::Enter() {
  if (entered_) {
    return;
  }
  entered_ = true;
  ForgetShownState();
  WriteAll(std::string(kEnter));
}

void TerminalRenderer::Redraw() {
  if (!entered_) {
    return;
  }
  ForgetShownState();
  WriteAll(std::string(kEnter));
}

std::string_view TerminalRenderer::LeaveSequence() {
  return kLeave;
}

std::string_view TerminalRenderer::EnterSequence() {
  return kEnter;
}

// After kEnter the terminal is blank, with the cursor hidden and in its own
// style.
void TerminalRenderer::ForgetShownState() {
  fullRedraw_ = true;
  shownCursorVisible_ = false;
  shownCursorStyle_ = 0;
  shownCursorColumn_ = 0;
  shownCursorRow_ = 0;
  shownBells_ = screen_.BellCount();
}

void TerminalRenderer::Leave() {
  if (!entered_) {
    return;
  }
  entered_ = false;
  WriteAll(std::string(kLeave));
}

void TerminalRenderer::Refresh() {
  const std::string update = TakeUpdate();
  if (!update.empty()) {
    WriteAll(update);
  }
}

std::string TerminalRenderer::TakeUpdate() {
  std::string out;
  if (!entered_ ||
      (!fullRedraw_ && !paletteDeferred_ && screen_.Generation() == shownGeneration_)) {
    return out;
  }
  if (screen_.BlinkMode() != shownBlinkMode_) {
    fullRedraw_ = true;
    shownBlinkMode_ = screen_.BlinkMode();
  }
  terminalAttribute_ = -1;
  terminalColumn_ = -1;
  terminalRow_ = -1;
  NotePaletteChanges();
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

bool TerminalRenderer::PaletteDiffers() const {
  for (int i = 0; i < kPaletteSize; ++i) {
    if (screen_.Palette(i) != shownPalette_[i]) {
      return true;
    }
  }
  return false;
}

// Palette changes count only where they are drawn (24-bit colour), and at
// most once per kPaletteInterval: a pulse that steps faster is shown at that
// rate, its last step always reaching the terminal.
void TerminalRenderer::NotePaletteChanges() {
  paletteChanged_.fill(false);
  paletteDeferred_ = false;
  if (depth_ != ColourDepth::kDirect24 || !PaletteDiffers()) {
    return;
  }
  const Millis now = clock_.Monotonic();
  if (!fullRedraw_ && paletteEverShown_ && now - paletteShownAt_ < kPaletteInterval) {
    paletteDeferred_ = true;
    return;
  }
  paletteEverShown_ = true;
  paletteShownAt_ = now;
  for (int i = 0; i < kPaletteSize; ++i) {
    const Rgb colour = screen_.Palette(i);
    paletteChanged_[i] = colour != shownPalette_[i];
    shownPalette_[i] = colour;
  }
}

bool TerminalRenderer::UsesChangedColour(std::uint8_t attribute) const {
  const int background = screen_.BlinkMode() ? (attribute >> 4) & 7 : attribute >> 4;
  return paletteChanged_[attribute & 0x0F] || paletteChanged_[background];
}

void TerminalRenderer::AppendCells(std::string& out) {
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell cell = screen_.CellAt(column, row);
      Cell& shown = shownCells_[(row - 1) * kScreenColumns + (column - 1)];
      if (!fullRedraw_ && cell == shown && !UsesChangedColour(cell.attribute)) {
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

// A palette entry the program changed (the utility's pulsing entry 5) is drawn
// as a direct colour where the terminal has them, so the terminal's own
// palette is never touched; the others keep the terminal's colours.
void TerminalRenderer::AppendColour(std::string& out, int pcColour, bool isBackground) {
  const Rgb colour = screen_.Palette(pcColour);
  if (depth_ == ColourDepth::kDirect24 && colour != DefaultPaletteEntry(pcColour)) {
    out += isBackground ? "48;2;" : "38;2;";
    AppendNumber(out, Component8(colour.red));
    out += ';';
    AppendNumber(out, Component8(colour.green));
    out += ';';
    AppendNumber(out, Component8(colour.blue));
    return;
  }
  const int base = isBackground ? 40 : 30;
  AppendNumber(out, (pcColour < 8 ? base : base + 60) + (AnsiColour(pcColour) & 7));
}

void TerminalRenderer::AppendAttribute(std::string& out, std::uint8_t attribute) {
  terminalAttribute_ = attribute;
  out += "\x1b[0;";
  AppendColour(out, attribute & 0x0F, false);
  out += ';';
  if (screen_.BlinkMode()) {
    AppendColour(out, (attribute >> 4) & 7, true);
    if ((attribute & 0x80) != 0) {
      out += ";5";
    }
  } else {
    AppendColour(out, attribute >> 4, true);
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
