// The door's main flow: start-up, the optional introduction message, the main
// menu and the orderly exit.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "door/door_context.h"

namespace zvk {

// Never returns normally: every way out throws ProgramEnd (or IoError).
[[noreturn]] void DoorMain(Door& door, const std::vector<std::string>& arguments,
                           std::string_view programPath);

// The main menu loop; returns when the caller quits without confirmation.
void MainMenu(Door& door);

}  // namespace zvk
