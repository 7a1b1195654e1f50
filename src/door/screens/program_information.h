// Main-menu item 3: the release date and the version, until Enter.
#pragma once

#include "door/startup/door_context.h"

namespace zvk {

// Shows the information screen and returns after the caller or the SysOp
// presses Enter; every other key is read and ignored.
void ProgramInformation(Door& door);

}  // namespace zvk
