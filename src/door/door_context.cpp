/*
 * Resets the cursor, blink mode and local screen and closes the door's files, then hands the
 * program's end to ConsoleExit.
 */
#include "door/door_context.h"

#include "console/console.h"
#include "console/windows.h"
#include "platform/screen.h"

namespace zvk {

void DoorExit(Door& door) {
  door.io.windows.SetCursorShape(2);
  door.io.windows.WinSetBlink(true);
  if (door.exitInfo) {
    door.exitInfo->Close();
  }
  door.log.CloseLog();
  platform::Screen& screen = door.io.screen;
  screen.SetWindow({});
  // Masking with 0x0F keeps the foreground and makes the background black before clearing.
  screen.SetTextAttribute(static_cast<std::uint8_t>(screen.TextAttribute() & 0x0F));
  screen.ClearWindow();
  door.io.console.ConsoleExit();
}

}  // namespace zvk
