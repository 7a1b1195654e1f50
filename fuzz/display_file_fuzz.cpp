// Random display files through the display-file interpreter, on a door built
// on the fake platform in local mode with a key always waiting (Enter): every
// file shows to its end or to a page pause, and the local cursor stays on the
// screen. The first byte is the page length.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "console/console.h"
#include "console/line_operations.h"
#include "console/windows.h"
#include "door/screens/display_file.h"
#include "door/startup/door_context.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/keyboard.h"
#include "platform/line.h"
#include "platform/screen.h"
#include "scratch_file.h"
#include "shared/config_record.h"

namespace {

// The SysOp holds Enter down.
class EnterKeys final : public zvk::platform::KeySource {
 public:
  // Both keys are fixed: KeyPressed always answers true and ReadKey always gives '\r'. So any page
  // pause or key wait in the display-file interpreter gets Enter at once, and no input can leave
  // the run blocked.
  bool KeyPressed() override { return true; }
  std::uint8_t ReadKey() override { return '\r'; }
};

// The path comes from the shared helper, which makes it once per process, so each input overwrites
// the same file.
std::string ScratchFile() {
  return zvk::fuzz::ScratchFile("display-file");
}

// Sets up the caller values a display file can draw on. door.minutesLeft is set to match
// caller.minutesLeft. colourSlots 1 to 17 are copied from door.config.ColourSlot, and index 0 is
// left untouched.
void FillCaller(zvk::Door& door) {
  zvk::StartupValues& values = door.SetUpValues();
  values.config = zvk::ConfigRecord::Defaults("C:\\ZARVIK\\");
  values.config.SetCallbackHours(5, 40, true);
  zvk::CallerValues& caller = values.caller;
  caller.callerName = "John Smith";
  caller.callerFirstName = "John";
  caller.callerLocation = "Springfield, Il";
  caller.callerSecurity = 10;
  caller.minutesLeft = 60;
  door.minutesLeft = caller.minutesLeft;
  caller.displayExtension = "ANS";
  for (int slot = 1; slot <= 17; ++slot) {
    caller.colourSlots[static_cast<std::size_t>(slot)] = door.config.ColourSlot(slot);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An empty input has no page-length byte, so it is skipped.
  if (size < 1) {
    return 0;
  }
  const std::string path = ScratchFile();
  // The file receives every byte after the first, because data[0] is passed to DisplayFile as the
  // page length.
  zvk::fuzz::WriteScratchFile(path, data + 1, size - 1);

  zvk::platform::FakeClock clock;
  const auto line = zvk::platform::MakeNoLine();
  zvk::platform::Screen screen;
  EnterKeys keys;
  zvk::console::Console console(*line, screen, keys, clock);
  zvk::console::LineOperations lineOperations(*line, console);
  zvk::console::TextWindows windows(screen, clock, keys);
  const zvk::platform::FileSystem files;
  const zvk::platform::Environment environment;
  // The child-process hooks and caller-line attachment are left empty.
  zvk::Door door(zvk::DoorServices{.clock = clock,
                                   .files = files,
                                   .environment = environment,
                                   .screen = screen,
                                   .console = console,
                                   .line = lineOperations,
                                   .windows = windows,
                                   .childDescriptors = {},
                                   .beforeChild = {},
                                   .afterChild = {},
                                   .attachCallerLine = {}});
  FillCaller(door);
  // The console is started and opened with the caller's minutes before DisplayFile draws through
  // it.
  console.ConsoleStartup();
  console.ConsoleOpen(0, 0, door.caller.minutesLeft);

  zvk::DisplayFile(door, path, data[0]);

  // The cursor is checked against the current text window's edges rather than the whole screen's.
  const zvk::platform::TextWindow window = screen.Window();
  if (screen.CursorColumn() < window.left || screen.CursorColumn() > window.right ||
      screen.CursorRow() < window.top || screen.CursorRow() > window.bottom) {
    abort();
  }
  return 0;
}
