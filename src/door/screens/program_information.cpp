#include "door/screens/program_information.h"

#include <cstdint>

#include "console/console.h"
#include "door/screens/page_header.h"
#include "door/screens/prompts.h"
#include "door/screens/screens.h"

namespace zvk {
namespace {

constexpr std::uint8_t kEnter = 0x0D;

void WaitForEnter(Door& door) {
  console::Console& console = door.io.console;
  std::uint8_t key = 0;
  do {
    CheckCarrier(door);
    if (console.ConsoleKeyWaiting()) {
      key = console.ConsoleReadKey();
    } else {
      console.ReleaseSlice();
    }
  } while (key != kEnter);
}

}  // namespace

void ProgramInformation(Door& door) {
  door.io.console.ConsoleFlushInput();
  door.io.console.ConsoleFlushOutput();
  SetBackground(door, 0);
  PageHeader(door);
  PrintLine(door, "");
  StyledPrint(door, " Released: Saturday, January 20th, '96", 70);
  door.io.console.ConsoleWriteAnsi("", 2);
  StyledPrint(door,
              std::string(" Version ") + kProgramVersion + " is the 1st version of " +
                  kProgramName + " that has been released.",
              70);
  door.io.console.ConsoleWriteAnsi("", 2);
  StyledPrint(door, " Press Enter To Continue: ", 40);
  WaitForEnter(door);
}

}  // namespace zvk
