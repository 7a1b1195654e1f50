#include "door/program_information.h"

#include <cstdint>

#include "door/page_header.h"
#include "door/prompts.h"
#include "door/screens.h"

namespace zvk {
namespace {

constexpr std::uint8_t kEnter = 0x0D;

std::uint8_t Upper(std::uint8_t key) {
  return key >= 'a' && key <= 'z' ? static_cast<std::uint8_t>(key - 'a' + 'A') : key;
}

void WaitForEnter(Door& door) {
  console::Console& console = door.io.console;
  do {
    CheckCarrier(door);
    if (console.ConsoleKeyWaiting()) {
      door.prompts.lastKey = Upper(console.ConsoleReadKey());
    } else {
      console.ReleaseSlice();
    }
  } while (door.prompts.lastKey != kEnter);
  door.prompts.lastKey = 0;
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
  // The version carries the blank that start-up appends to it.
  StyledPrint(door,
              " Version " + door.programVersion + "is the 1st version of " + kProgramName +
                  " that has been released.",
              70);
  door.io.console.ConsoleWriteAnsi("", 2);
  StyledPrint(door, " Press Enter To Continue: ", 40);
  door.prompts.lastKey = 0;
  WaitForEnter(door);
}

}  // namespace zvk
