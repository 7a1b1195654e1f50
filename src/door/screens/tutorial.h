// Main-menu item 2: what the call-back looks like on the caller's own
// terminal (NO CARRIER, RING, then typing ATA to answer), with practice until
// the caller types ATA, first with directions and then without.
#pragma once

#include "door/startup/door_context.h"

namespace zvk {

// What the caller chose at the end of the tutorial.
enum class TutorialEnd { kReturnToMenu, kBeginVerification };

// Runs the tutorial and tells the main menu whether to start the
// verification next.
[[nodiscard]] TutorialEnd OnlineTutorial(Door& door);

}  // namespace zvk
