/*
 * Draws text windows on the local screen by recolouring and writing cells through
 * platform::Screen, reads keys for a pick list, and pulses one palette entry while waiting for a
 * key. WinColorRect and WinFillRow are the building blocks: WinDrawBox composes its frame from
 * them, and WinDrawShadowedBox recolours the shadow first and then draws the box over it. The
 * pulse state (pulse_, rising_, falling_) lasts across WinPulseWait calls. StepPulse paces each
 * step with WinTickWait, whose skip flag alternates between calls.
 */
#include "console/windows.h"

#include <algorithm>

namespace zvk::console {

namespace {

constexpr std::uint8_t kFullBlock = 0xDB;  // █
constexpr std::uint8_t kUpperHalf = 0xDF;  // ▀
constexpr std::uint8_t kLowerHalf = 0xDC;  // ▄
constexpr std::uint8_t kLeftHalf = 0xDD;   // ▌
constexpr std::uint8_t kRightHalf = 0xDE;  // ▐
constexpr std::uint8_t kHiddenCursor = 0x20;

constexpr std::uint8_t kEnter = 0x0D;
constexpr std::uint8_t kSpace = 0x20;

constexpr std::uint8_t kPulseRedTop = 60;
constexpr std::uint8_t kPulseRedBottom = 1;
constexpr std::uint8_t kPulseBlueTop = 55;
constexpr std::uint8_t kPulseBlueBottom = 1;

// The colour of a character's class, or -1 for the characters that keep the
// colour before them.
int ClassColour(std::uint8_t c) {
  // Space, control characters, DEL and 255 return -1, so WinWriteClassColored keeps the previous
  // colour for them; this test comes first so that 255 never reaches the 128-and-up case.
  if (c <= 32 || c == 127 || c == 255) {
    return -1;
  }
  if (c >= '0' && c <= '9') {
    return kLightCyan;
  }
  if (c >= 'A' && c <= 'Z') {
    return kLightGray;
  }
  if (c >= 'a' && c <= 'z') {
    return kWhite;
  }
  if (c >= 128) {
    return kBlue;
  }
  // What remains is printable ASCII outside letters and digits, such as '!' (33) or '~' (126).
  return kLightBlue;  // the punctuation between and around them
}

}  // namespace

std::uint8_t WinMakeAttr(int foreground, int background) {
  // Example: white (15) on blue (1) gives 1 * 16 + 15 = 31.
  return static_cast<std::uint8_t>(background * 16 + foreground);
}

void TrimSpaces(std::string& text) {
  const auto first = text.find_first_not_of(' ');
  // An empty or all-space string ends up empty; otherwise a non-space exists, so the trailing
  // search below always finds one. Example: "  ab " becomes "ab".
  if (first == std::string::npos) {
    text.clear();
    return;
  }
  text.erase(0, first);
  text.erase(text.find_last_not_of(' ') + 1);
}

TextWindows::TextWindows(platform::Screen& screen, platform::Clock& clock,
                         platform::KeySource& keys)
    : screen_(screen), clock_(clock), keys_(keys), pulse_(screen.Palette(kPulseEntry)) {
  WinVideoMode();
}

void TextWindows::WinColorRect(int top, int left, int height, int width, std::uint8_t attribute) {
  // Covers rows top..top+height-1 and columns left..left+width-1; a height or width of 0 or less
  // recolours nothing.
  for (int row = top; row < top + height; ++row) {
    for (int column = left; column < left + width; ++column) {
      platform::Cell cell = screen_.CellAt(column, row);
      cell.attribute = attribute;
      screen_.SetCell(column, row, cell);
    }
  }
}

void TextWindows::WinFillRow(int row, int column, int height, int count, std::uint8_t character,
                             std::uint8_t attribute) {
  for (int r = row; r < row + height; ++r) {
    screen_.WriteRun(column, r, character, attribute, count);
  }
}

void TextWindows::WinWriteAt(int row, int column, std::uint8_t attribute, std::string_view text) {
  // The caller's text attribute is put back, so later text output keeps its colour.
  const std::uint8_t saved = screen_.TextAttribute();
  screen_.SetTextAttribute(attribute);
  screen_.GotoXY(column, row);
  screen_.Write(text);
  screen_.SetTextAttribute(saved);
}

void TextWindows::WinDrawBox(int top, int left, int height, int width, std::uint8_t frameAttribute,
                             std::uint8_t fillAttribute, bool fill) {
  // At exactly 2x2 only the four corners appear, because width - 2 and height - 2 are both 0.
  if (height < 2 || width < 2) {
    return;
  }
  // Example: top 5, left 10, height 4, width 20 gives bottom 8 and right 29.
  const int bottom = top + height - 1;
  const int right = left + width - 1;
  // The corners are single cells written in place, so the screen's last cell
  // can be one without the text writer scrolling the screen.
  for (const auto& [row, column] :
       {std::pair{top, left}, {top, right}, {bottom, left}, {bottom, right}}) {
    screen_.SetCell(column, row, {kFullBlock, frameAttribute});
  }
  WinFillRow(top, left + 1, 1, width - 2, kUpperHalf, frameAttribute);
  WinFillRow(bottom, left + 1, 1, width - 2, kLowerHalf, frameAttribute);
  WinFillRow(top + 1, left, height - 2, 1, kLeftHalf, frameAttribute);
  WinFillRow(top + 1, right, height - 2, 1, kRightHalf, frameAttribute);
  if (fill) {
    WinFillRow(top + 1, left + 1, height - 2, width - 2, ' ', fillAttribute);
  }
  screen_.GotoXY(1, 1);
}

void TextWindows::WinDrawShadowedBox(int top, int left, int height, int width,
                                     std::uint8_t frameAttribute, std::uint8_t fillAttribute) {
  // Example: a 4x20 box at row 5, column 10 darkens rows 6-9, columns 12-31; the box then covers
  // rows 5-8, columns 10-29, leaving columns 30-31 and row 9 dark.
  WinColorRect(top + 1, left + 2, height, width, WinMakeAttr(kDarkGray, kBlack));
  WinDrawBox(top, left, height, width, frameAttribute, fillAttribute, true);
}

void TextWindows::PaintPickLine(int row, int barColumn, int barWidth, std::uint8_t attribute) {
  WinColorRect(row, barColumn, 1, barWidth, attribute);
}

int TextWindows::WinPickList(int current, std::span<const std::string> items, int textColumn,
                             int firstRow, int barColumn, int barWidth,
                             std::uint8_t normalAttribute, std::uint8_t barAttribute) {
  const int count = static_cast<int>(items.size());
  // An empty list returns 0, as Esc does, without drawing anything or reading a key.
  if (count == 0) {
    return 0;
  }
  for (int i = 0; i < count; ++i) {
    WinWriteAt(firstRow + i, textColumn, normalAttribute, items[i]);
  }
  // An out-of-range start is pulled into range: 0 becomes 1, and 9 with five items becomes 5.
  current = std::clamp(current, 1, count);
  PaintPickLine(firstRow + current - 1, barColumn, barWidth, barAttribute);
  while (true) {
    const std::uint8_t key = keys_.ReadKey();
    if (key == kEnter || key == kSpace) {
      return current;
    }
    if (key == platform::kKeyEscape) {
      return 0;
    }
    // Other non-zero keys are ignored; a 0 introduces an extended key, whose scan code is the next
    // byte read.
    if (key != 0) {
      continue;
    }
    const std::uint8_t scanCode = keys_.ReadKey();
    int next = current;
    if (scanCode == platform::scan::kUp) {
      next = current == 1 ? count : current - 1;
    } else if (scanCode == platform::scan::kDown) {
      next = current == count ? 1 : current + 1;
    } else {
      continue;
    }
    // Only the attributes are repainted, so the item text stays and just the bar moves.
    PaintPickLine(firstRow + current - 1, barColumn, barWidth, normalAttribute);
    current = next;
    PaintPickLine(firstRow + current - 1, barColumn, barWidth, barAttribute);
  }
}

void TextWindows::WinHideCursor() {
  screen_.SetCursorShape({kHiddenCursor, screen_.GetCursorShape().end});
}

void TextWindows::WinShowCursor() {
  // Modes 0-3 use scan lines 6-7; the layer only ever runs in mode 3.
  WinVideoMode();
  // WinVideoMode runs first so the page and width are reset before the shape is set.
  screen_.SetCursorShape({6, 7});
}

void TextWindows::SetCursorShape(int kind) {
  switch (kind) {
    case 1:
      screen_.SetCursorShape({0, 7});
      break;
    case 2:
      screen_.SetCursorShape({6, 7});
      break;
    case 3:
      WinHideCursor();
      break;
    case 4:
      screen_.SetCursorShape({4, 7});
      break;
    default:
      break;
  }
}

int TextWindows::WinVideoMode() {
  activePage_ = 0;
  screenWidth_ = platform::kScreenColumns;
  return kTextMode;
}

platform::Rgb TextWindows::WinGetPalette(int index) const {
  return screen_.Palette(index);
}

void TextWindows::WinSetPalette(int index, int red, int green, int blue) {
  screen_.SetPalette(index, {static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
                             static_cast<std::uint8_t>(blue)});
}

void TextWindows::WinTickWait() {
  tickSkip_ = !tickSkip_;
  if (tickSkip_) {
    return;
  }
  const platform::Millis now = clock_.Monotonic();
  // Rounds up to the next multiple of 55 ms: at 1000 ms, 1000 / 55 = 18, so nextTick is 19 * 55 =
  // 1045 and the wait is 45 ms; at exactly 1045 it waits a full 55.
  const platform::Millis nextTick = (now / kTickMillis + 1) * kTickMillis;
  platform::InputSource* sources[] = {&keys_};
  // The keyboard is the only source, so a key press ends the wait early.
  clock_.WaitForInput(sources, nextTick - now);
}

void TextWindows::SetPulseColour(platform::Rgb colour) {
  pulse_ = colour;
}

void TextWindows::StepPulse(int redStep, int blueStep) {
  // Each channel moves only while short of its bound in the direction of travel: rising, red
  // climbs by 1 up to 60 while blue drops to 1 and then stays.
  if (redStep > 0 ? pulse_.red < kPulseRedTop : pulse_.red > kPulseRedBottom) {
    pulse_.red = static_cast<std::uint8_t>(pulse_.red + redStep);
  }
  if (blueStep > 0 ? pulse_.blue < kPulseBlueTop : pulse_.blue > kPulseBlueBottom) {
    pulse_.blue = static_cast<std::uint8_t>(pulse_.blue + blueStep);
  }
  // The entry is written on every step; because WinTickWait skips every second call, two steps
  // take about one tick.
  screen_.SetPalette(kPulseEntry, pulse_);
  WinTickWait();
}

void TextWindows::WinPulseWait() {
  do {
    if (rising_) {
      do {
        StepPulse(+1, -1);
      } while (pulse_.red != kPulseRedTop && !keys_.KeyPressed());
      // The direction flips only when the end was reached without a key, so after a key press the
      // next call goes on in the same direction.
      if (!keys_.KeyPressed()) {
        rising_ = false;
        falling_ = true;
      }
    }
    if (falling_) {
      do {
        StepPulse(-1, +1);
      } while (pulse_.red != kPulseRedBottom && !keys_.KeyPressed());
      if (!keys_.KeyPressed()) {
        falling_ = false;
        rising_ = true;
      }
    }
  } while (!keys_.KeyPressed());
}

void TextWindows::WinSaveScreen(platform::ScreenImage& buffer) const {
  buffer = screen_.SaveImage();
}

void TextWindows::WinRestoreScreen(const platform::ScreenImage& buffer) {
  screen_.RestoreImage(buffer);
}

void TextWindows::WinSetBlink(bool on) {
  screen_.SetBlinkMode(on);
}

bool TextWindows::WinBlink() const {
  return screen_.BlinkMode();
}

void TextWindows::SetTextColour(int colour) {
  screen_.SetTextAttribute(
      static_cast<std::uint8_t>((screen_.TextAttribute() & 0x70) | (colour & 0x8F)));
}

void TextWindows::WinWriteClassColored(std::string_view text, bool blinking) {
  // Starting at -1 makes the first classed character set its colour; any spaces before it use the
  // attribute already in effect.
  int previous = -1;
  for (char c : text) {
    const auto character = static_cast<std::uint8_t>(c);
    const int colour = ClassColour(character);
    if (colour >= 0 && colour != previous) {
      SetTextColour(colour + (blinking ? 128 : 0));
      previous = colour;
    }
    screen_.WriteChar(character);
  }
}

}  // namespace zvk::console
