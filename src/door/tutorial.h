// Main-menu item 2: what the call-back looks like on the caller's own
// terminal (NO CARRIER, RING, then typing ATA to answer), with practice until
// the caller types ATA, first with directions and then without.
#pragma once

#include "door/door_context.h"

namespace zvk {

// Runs the tutorial. Returns to the main menu, or runs the verification when
// the caller chooses to begin it at the end.
void OnlineTutorial(Door& door);

}  // namespace zvk
