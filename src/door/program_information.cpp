/*
 * Shows the program's release notice after clearing the screen and printing the page header, then
 * waits for Enter.
 */
#include "door/program_information.h"

#include <cstdint>

#include "console/console.h"
#include "door/page_header.h"
#include "door/prompts.h"
#include "door/screens.h"

namespace zvk {
void ProgramInformation(Door& door) {
  // Pending input and output are discarded first, so keys typed earlier cannot answer the Enter
  // prompt.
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
  door.io.console.WaitForEnter(true, true);
}

}  // namespace zvk
