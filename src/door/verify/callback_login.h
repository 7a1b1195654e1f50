// After the call-back: the caller proves to be the caller by typing the BBS
// password, and the caller's access is upgraded in EXITINFO.BBS by the
// configured user-settings grid. The same upgrade and welcome message serve
// the automatic upgrades without a call-back.
#pragma once

#include <string>
#include <string_view>

#include "door/startup/door_context.h"
#include "shared/config_record.h"

namespace zvk {

// Typed passwords are compared on this many characters.
inline constexpr std::size_t kPasswordCompareLength = 16;
// The password field's width on the caller's screen.
inline constexpr int kPasswordFieldWidth = 20;

// The password tries, then the upgrade (by the local or the long-distance
// column, as the number called back) or the failure; never returns.
[[noreturn]] void RunCallbackLogin(Door& door, const CallbackNumber& number);

// The upgrade and what records it, in an order that never claims what did not
// happen: EXITINFO.BBS is written first and is the commit point; then the log
// line (logText, none when empty), the DIALED.DAT entry and, when configured,
// the welcome message follow. When EXITINFO.BBS cannot be written (also when
// its name no longer names the file the door read at start-up) the caller is
// told, the log and a SysOp notice say why, nothing else is written (no
// DIALED.DAT entry, no welcome) and the IoError ends the program. A failure
// after the commit is logged and takes nothing back.
void CommitUpgrade(Door& door, GridColumn column, std::string_view logText);

// Applies the grid column to the caller's record and writes EXITINFO.BBS:
// security level and flags (when the column updates them), user group, and
// the subscription date when the column gives days.
void UpgradeAccess(Door& door, GridColumn column);

// Posts HomePath WELCOME.<language>, or WELCOME.0 when that is missing, to the
// caller; nothing when neither exists.
void SendWelcomeMessage(Door& door);

// The comment written into the caller's record after a verification by
// call-back when PasswordToComment is on: the program, its version and the
// password as it was compared (PasswordKey), in clear. The SysOp turns the
// toggle on for exactly this; it is off unless chosen in ZVKCFG.
std::string PasswordComment(std::string_view typed);

// The text of a try as it is compared: a-z upper-cased, cut to 16 characters.
std::string PasswordKey(std::string_view typed);

}  // namespace zvk
