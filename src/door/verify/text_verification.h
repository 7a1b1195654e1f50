// Verification by a code sent by text message, the door's road on a line that
// has no modem to call back on (and in local mode) once the SysOp has set a
// text sender. Where the call-back would dial, the caller is offered a code by
// text message to the chosen number or the SysOp's manual verification. The
// code proves the number as the call-back does; the password check and the
// upgrade then follow as after a call-back, in the column the call-back would
// have used.
#pragma once

#include "door/startup/door_context.h"

namespace zvk {

// True when a text takes the place of the call-back on this run: a sender is
// set and the door can build it, and the line has no modem (or there is no
// line: local mode). The call-back hours do not apply then.
bool TextRoadOpen(Door& door);

enum class TextOffer {
  kNotOffered,  // the road is not open here: the call-back's own road goes on
  kDeclined,    // the caller pressed Esc at the offer: back to the main menu
};

// When the road is open: the offer, the code, its entry and every ending of
// the road (the password check and upgrade after the right code, the
// failures, the caller left to the SysOp), each of which ends the program.
// Returns only when the road is not open, or when the caller declines.
TextOffer OfferTextCode(Door& door);

}  // namespace zvk
