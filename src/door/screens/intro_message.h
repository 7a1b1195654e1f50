// The introduction message a new caller writes to the SysOp in the BBS's
// external message editor before the verification, asked once per caller.
#pragma once

#include "door/startup/door_context.h"

namespace zvk {

// Returns when the caller has posted before or has just posted; a caller who
// declines or leaves the editor without a message is sent back to the BBS.
void IntroMessage(Door& door);

}  // namespace zvk
