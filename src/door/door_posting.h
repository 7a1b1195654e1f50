// Posting from the door: the message poster wired to the door's files, clock,
// configuration and caller, its failure lines shown on the local screen only.
#pragma once

#include <string_view>

#include "door/door_context.h"
#include "door/messages/message_poster.h"

namespace zvk {

PostingContext DoorPostingContext(Door& door);

// Posts the text file as one message of the configured base (the welcome
// board for a Hudson base). The result is not reported: a failure shows a
// line on the local screen and the door goes on.
void PostDoorMessage(Door& door, std::string_view textPath, std::string_view subject,
                     std::string_view from, std::string_view to);

}  // namespace zvk
