// The ways a session ends: the goodbye screen, dropping the caller, and the
// one way out that says goodbye first.
#pragma once

#include "door/startup/door_context.h"

namespace zvk {

// Thanks the caller, waits two seconds and clears the local screen.
void GoodbyeScreen(Door& door);

// Drops the caller: what is gathered goes out, then a DTR pulse, then the
// modem's own hang-up while the carrier is still there, once more when
// secondTry is set and the first did not end it.
void DropCaller(Door& door, bool secondTry);

// The goodbye screen, then the orderly end of the door (DoorExit).
[[noreturn]] void ExitWithGoodbye(Door& door);

}  // namespace zvk
