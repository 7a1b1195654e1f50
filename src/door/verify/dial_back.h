// The dial-back: the caller is dropped, the modem prepared with the SysOp's
// command strings, and the callback number's dial form dialled until the
// caller's modem answers or the attempts run out, every step shown on the
// SysOp's dialing display. The caller's carrier is not watched meanwhile.
#pragma once

#include "door/startup/door_context.h"

namespace zvk {

// Returns with or without a connection (the caller finds out from the
// carrier); ends the program when the modem cannot be initialised or the
// SysOp confirms an abort. After the last failed attempt the configured
// dial-back action is applied to the caller's account, unless the SysOp
// stopped the dialling.
void DialBack(Door& door, const CallbackNumber& number);

}  // namespace zvk
