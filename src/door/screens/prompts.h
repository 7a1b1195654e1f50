// The input side of the door's screens: the carrier check made before every
// key a menu reads, the menu wait that also counts the caller's minutes, the
// lightbar menu behind every menu and yes/no question.
#pragma once

#include <cstdint>
#include <string_view>

#include "door/startup/door_context.h"

namespace zvk {

inline constexpr int kMaxMenuItems = 15;

// Ends the program (through DoorExit) when the caller's carrier is gone, after
// "Carrier LOST! Message Aborted!" on the local screen only. Local mode never
// loses its carrier.
void EndIfCarrierLost(Door& door);

// Waits until a key is available from the local keyboard or the caller. Each
// new clock minute seen costs the caller one of MinutesLeft (the first call
// always counts one); with no minutes left the program ends through DoorExit.
void WaitForInput(Door& door);

// Stores menu item index (1-15).
void SetMenuItem(Door& door, int index, std::string_view text, char hotKey);

// The lightbar menu over items 1..count (1-15), drawn from the cursor down
// (vertical) or along the line (horizontal). Returns the item chosen with
// Enter or its hot key, or 0 for Esc. The arrows move the bar: the PC keys
// locally, ESC [ A-D from the caller. An arrow's second code is a capital
// letter, but only a key that came as an arrow moves the bar: a typed capital
// P chooses the item with hot key P.
int ChoiceMenu(Door& door, int count, bool vertical);

}  // namespace zvk
