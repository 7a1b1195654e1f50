// The number checks' inputs as the door holds them: where the files are, and
// the caller's name and the two numbers of the caller's own record.
#pragma once

#include "door/records/number_checks.h"
#include "door/startup/door_context.h"

namespace zvk {

NumberFiles NumberFilesOf(const Door& door);
// Views into the door's EXITINFO.BBS record and caller values.
CallerNumbers CallerNumbersOf(const Door& door);

}  // namespace zvk
