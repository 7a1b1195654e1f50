// Posting from the door: the message poster wired to the door's files, clock,
// configuration and caller, its failure lines shown on the local screen only.
#pragma once

#include <string_view>

#include "door/messages/message_poster.h"
#include "door/startup/door_context.h"

namespace zvk {

PostingContext DoorPostingContext(Door& door);

// Posts the text file as one message of the configured base (the welcome
// board for a Hudson base). The result is not reported: a failure shows a
// line on the local screen and the door goes on.
void PostDoorMessage(Door& door, std::string_view textPath, std::string_view subject,
                     std::string_view from, std::string_view to,
                     TextMacros macros = TextMacros::kFilledIn);

// Posts text as one message the same way, literally (no %-macros: it quotes
// callers' names and numbers), through a scratch file of its own
// in HomePath (nodes posting at once never share one), deleted afterwards. A
// text that cannot be written there (a full disk, a directory the door may not
// write) is a message lost like one the base refuses: "· Unable to write msg
// to base: ..." with the directory and the reason, on the local screen and in
// the log, and the door goes on.
void PostDoorText(Door& door, std::string_view text, std::string_view subject,
                  std::string_view from, std::string_view to);

}  // namespace zvk
