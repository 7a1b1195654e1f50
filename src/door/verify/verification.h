// The verification procedure, started from the main menu and at the end of
// the tutorial: the caller picks one of the record's two numbers, the number
// is checked, the call is classed local or long distance, and the caller is
// called back (or upgraded, or sent away) after two explanations and consents.
#pragma once

#include "door/startup/door_context.h"

namespace zvk {

// Returns only when the caller answers NO to one of the two consents; every
// other outcome ends the program.
void CallbackVerification(Door& door);

}  // namespace zvk
