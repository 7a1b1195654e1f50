// Display files and door texts rendered by the console's local ANSI
// interpreter: whatever the bytes, the cursor stays on the screen and the
// state stays within its ranges.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "console/console.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/line.h"
#include "platform/screen.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zvk::platform::FakeClock clock;
  const auto line = zvk::platform::MakeNoLine();
  zvk::platform::Screen screen;
  zvk::platform::Keyboard keyboard(clock, -1);
  zvk::console::Console console(*line, screen, keyboard, clock);
  console.ConsoleStartup();
  console.ConsoleOpen(0, 0, 60);
  console.ConsoleWriteAnsi(std::string_view(reinterpret_cast<const char*>(data), size), 1);

  const auto& state = console.State();
  if (screen.CursorColumn() < 1 || screen.CursorColumn() > zvk::platform::kScreenColumns ||
      screen.CursorRow() < 1 || screen.CursorRow() > zvk::platform::kScreenRows ||
      state.ConsoleSavedX < 1 || state.ConsoleSavedX > zvk::platform::kScreenColumns ||
      state.ConsoleSavedY < 1 || state.ConsoleSavedY > zvk::platform::kScreenRows) {
    std::abort();
  }
  return 0;
}
