/*
 * Ends a session: GoodbyeScreen thanks the caller on both screens, waits two seconds and clears
 * the local screen; DropCaller pulses DTR and falls back on the modem's hang-up; ExitWithGoodbye
 * says goodbye before DoorExit.
 */
#include "door/screens/session_end.h"

#include <string>

#include "console/console.h"
#include "console/line_operations.h"
#include "door/screens/screens.h"
#include "platform/end_signals.h"
#include "platform/screen.h"
#include "shared/io_error.h"

namespace zvk {

void GoodbyeScreen(Door& door) {
  ScreenReset(door);
  for (int i = 0; i < 8; ++i) {
    PrintLine(door, "");
  }
  StyledPrint(
      door, std::string("Thank You For Using ") + kProgramName + " v" + kProgramVersion + " ", 80);
  PrintLine(door, "");
  StyledPrint(door, "For RemoteAccess v2.0x/ProBoard v2.xx", 80);
  PrintLine(door, "");
  PrintLine(door, "");
  PrintLine(door, "");
  StyledPrint(door, "Returning To The BBS ...", 80);
  door.io.console.WaitSeconds(2);
  platform::Screen& screen = door.io.screen;
  // Bright white on black, and the window from ScreenReset dropped, for the final local clear.
  screen.SetTextAttribute(15);
  screen.SetWindow({});
  screen.ClearWindow();
}

void DropCaller(Door& door, bool secondTry) {
  console::Console& console = door.io.console;
  console.ConsoleFlushOutput();
  console.ConsoleSetDtr(false);
  console.WaitSeconds(1);
  console.ConsoleSetDtr(true);
  console.WaitSeconds(1);
  const int port = door.caller.linePort;
  // HangUpModem runs only while the carrier is up; the second call runs only when the first
  // returned false and secondTry is set.
  if (door.io.line.ModemCarrier(port) && !door.io.line.HangUpModem(port) && secondTry) {
    door.io.line.HangUpModem(port);
  }
}

void ExitWithGoodbye(Door& door) {
  GoodbyeScreen(door);
  DoorExit(door);
}

}  // namespace zvk
