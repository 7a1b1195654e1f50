#include "door/screens/program_information.h"

#include <cstdint>

#include "console/console.h"
#include "door/screens/page_header.h"
#include "door/screens/prompts.h"
#include "door/screens/screens.h"

namespace zvk {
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
  // A caller who drops here ends the door as at a menu, with the local
  // "Carrier LOST!" line; the wait also keeps the time and inactivity limits.
  const console::ScopedCarrierLostHandler onLoss(door.io.console,
                                                 [&door] { EndIfCarrierLost(door); });
  door.io.console.WaitForEnter(true, true);
}

}  // namespace zvk
