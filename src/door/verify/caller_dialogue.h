// The verification's ways of talking to the caller (and the local screen at
// once): class-coloured lines, prompts that leave the cursor after them, and
// the waits for a key.
#pragma once

#include <cstdint>
#include <string_view>

#include "door/door_context.h"

namespace zvk {

// The text in class colours (80 columns at most), then a line end.
void Say(Door& door, std::string_view text);
// Say, then an empty line.
void SayPlus(Door& door, std::string_view text);
// The text in class colours; the cursor stays after it.
void Ask(Door& door, std::string_view text);
// Two empty lines.
void Gap(Door& door);
// One key from the local keyboard or the caller.
std::uint8_t WaitAnyKey(Door& door);

}  // namespace zvk
