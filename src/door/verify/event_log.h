// The verification's log lines. An event is logged before what it leads to
// (an account action, a notice, the end of the door); a log that cannot be
// written must not keep those from happening, so a failed line is shown on
// the local screen, kept for standard error at the end of the run, and the
// verification goes on.
#pragma once

#include <string_view>

#include "door/startup/door_context.h"

namespace zvk {

void LogEvent(Door& door, std::string_view event);

}  // namespace zvk
