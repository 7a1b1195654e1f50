// The header every screen of the door starts with.
#pragma once

#include "door/startup/door_context.h"

namespace zvk {

// Drops what is still queued either way on the line, resets the screen, and
// shows the header display file, or the built-in header when there is none.
void PageHeader(Door& door);

}  // namespace zvk
