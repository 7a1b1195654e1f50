/*
 * Ends a door run in three steps that build on each other: RecordEnding keeps the first ending
 * reported, CloseRunLog turns that ending into the log's closing line exactly once, and DoorExit
 * restores the local screen, closes the files and calls the console's exit.
 */
#include "door/startup/door_context.h"

#include "console/console.h"
#include "console/windows.h"
#include "platform/screen.h"

namespace zvk {

void RecordEnding(Door& door, RunOutcome outcome) {
  // An ending already recorded is kept, so a later failure cannot overwrite the first cause.
  if (door.outcome.kind != RunEnd::kNone) {
    return;
  }
  outcome.step = door.step;
  door.outcome = std::move(outcome);
}

void CloseRunLog(Door& door) {
  if (!door.log.IsOpen()) {
    return;
  }
  if (!door.closingLineWritten) {
    door.closingLineWritten = true;
    RunOutcome outcome = door.outcome;
    // A run that never recorded an ending is logged as a return to the BBS.
    if (outcome.kind == RunEnd::kNone) {
      outcome.kind = RunEnd::kReturned;
    }
    outcome.caller = door.caller.callerName;
    door.log.LogLine(ClosingEvent(outcome));
  }
  door.log.CloseLog();
}

void DoorExit(Door& door) {
  door.io.windows.SetCursorShape(2);
  door.io.windows.WinSetBlink(true);
  if (door.exitInfo) {
    door.exitInfo->Close();
  }
  CloseRunLog(door);
  platform::Screen& screen = door.io.screen;
  screen.SetWindow({});
  // Keeps only the low four bits (the foreground colour), so the background becomes black before
  // the clear.
  screen.SetTextAttribute(static_cast<std::uint8_t>(screen.TextAttribute() & 0x0F));
  screen.ClearWindow();
  door.io.console.ConsoleExit();
}

}  // namespace zvk
