// Arbitrary bytes through the local screen and the SysOp's keyboard: text
// written to the screen (in a window chosen by the first bytes) must never
// reach the terminal as a control byte, and the keyboard must turn any input
// into well-formed PC keys (0 always followed by a known scan code).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/terminal_renderer.h"

namespace {

// The scan codes of Alt with a letter, a digit, "-", "=", Backspace or Enter.
bool AltScanCode(std::uint8_t code) {
  return code == 0x0E || (code >= 0x10 && code <= 0x19) || code == 0x1C ||
         (code >= 0x1E && code <= 0x26) || (code >= 0x2C && code <= 0x32) ||
         (code >= 0x78 && code <= 0x83);
}

bool KnownScanCode(std::uint8_t code) {
  using namespace zvk::platform::scan;
  switch (code) {
    case kUp:
    case kDown:
    case kLeft:
    case kRight:
    case kHome:
    case kEnd:
    case kPageUp:
    case kPageDown:
    case kInsert:
    case kDelete:
      return true;
    default:
      return (code >= kF1 && code <= kF10) || AltScanCode(code);
  }
}

void CheckScreen(std::string_view text, const std::uint8_t* window) {
  zvk::platform::Screen screen;
  screen.SetWindow(
      {1 + window[0] % 80, 1 + window[1] % 25, 1 + window[2] % 80, 1 + window[3] % 25});
  static const std::unique_ptr<zvk::platform::Clock> clock = zvk::platform::MakeSystemClock();
  // Both colour depths: the 24-bit one also draws palette changes.
  const auto depth = window[3] % 2 == 0 ? zvk::platform::ColourDepth::kAnsi16
                                        : zvk::platform::ColourDepth::kDirect24;
  zvk::platform::TerminalRenderer renderer(screen, -1, *clock, depth);
  renderer.Enter();
  renderer.TakeUpdate();
  screen.Write(text);
  const std::string update = renderer.TakeUpdate();
  for (unsigned char c : update) {
    if (c < 0x20 && c != 0x1B && c != 0x07) {
      std::abort();
    }
  }
  if (screen.CursorColumn() < screen.Window().left ||
      screen.CursorColumn() > screen.Window().right || screen.CursorRow() < screen.Window().top ||
      screen.CursorRow() > screen.Window().bottom) {
    std::abort();
  }
}

void CheckKeyboard(std::string_view bytes) {
  zvk::platform::FakeClock clock;
  zvk::platform::Keyboard keyboard(clock, -1);
  keyboard.Feed(bytes);
  while (keyboard.KeyPressed()) {
    if (keyboard.ReadKey() == 0 && (!keyboard.KeyPressed() || !KnownScanCode(keyboard.ReadKey()))) {
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) {
    return 0;
  }
  const std::string_view rest(reinterpret_cast<const char*>(data + 4), size - 4);
  CheckScreen(rest, data);
  CheckKeyboard(rest);
  return 0;
}
