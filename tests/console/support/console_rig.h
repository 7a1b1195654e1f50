// A console wired to the simulated modem line, a real local screen model and
// the real keyboard decoder (fed by the test), all on one fake clock.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "console/console.h"
#include "console/support/simulated_modem.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/screen.h"

namespace zvk::test {

struct ConsoleRig {
  platform::FakeClock clock;
  SimulatedModemLine line{clock};
  platform::Screen screen;
  platform::Keyboard keyboard{clock, -1};
  console::Console console{line, screen, keyboard, clock};

  ConsoleRig() { console.ConsoleStartup(); }

  // Opened as the door opens it: a caller at 2400 bps on port 1.
  void OpenRemote(std::int32_t timeLeft = 3600) { console.ConsoleOpen(1, 2400, timeLeft); }
  // Local mode: line rate 0, port 0.
  void OpenLocal(std::int32_t timeLeft = 3600) { console.ConsoleOpen(0, 0, timeLeft); }

  // The SysOp presses keys (terminal bytes) at a time from now.
  void LocalKeysAt(platform::Millis delay, std::string bytes) {
    clock.Schedule(delay, [this, bytes = std::move(bytes)] { keyboard.Feed(bytes); });
  }

  // The CP437 characters of a local screen row, trailing blanks removed.
  std::string LocalRow(int row) const;
  std::uint8_t LocalAttribute(int column, int row) const;
};

// Runs a piece of the door: the exit code when it ended the program.
std::optional<int> ProgramEndOf(const std::function<void()>& run);

}  // namespace zvk::test
