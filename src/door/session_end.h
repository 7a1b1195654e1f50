// The ways a session ends: the goodbye screen, dropping the caller, and the
// one way out that says goodbye first.
#pragma once

#include "door/door_context.h"

namespace zvk {

// Thanks the caller, waits two seconds and clears the local screen.
void GoodbyeScreen(Door& door);

// Drops the caller: what is gathered goes out, then a DTR pulse, then the
// modem's own hang-up while the carrier is still there, once more when
// secondTry is set and the first did not end it.
void DropCaller(Door& door, bool secondTry);

// The goodbye screen, then the orderly end of the door (DoorExit).
[[noreturn]] void ExitWithGoodbye(Door& door);

// Once SIGTERM or SIGINT has ended the run at a wait, EXITINFO.BBS and the log
// are closed as DoorExit closes them, the log with its end-of-run line; the
// exit code stays the signal's. Does nothing when no such signal came.
void CloseAfterStopSignal(Door& door);

}  // namespace zvk
