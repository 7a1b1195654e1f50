// The door's main flow: start-up, the optional introduction message, the main
// menu and the orderly exit.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "door/startup/door_context.h"

namespace zvk {

// Main-menu item 1, also started from the end of the tutorial. The program
// passes CallbackVerification; the main flow sits below the verification and
// so receives it instead of calling it by name.
using Verification = std::function<void(Door&)>;

// Never returns normally: every way out throws ProgramEnd (or IoError).
[[noreturn]] void DoorMain(Door& door, const std::vector<std::string>& arguments,
                           std::string_view programPath, const Verification& verification);

// Runs the door (run never returns normally) and, however it ends, writes the
// run's closing line to the log once before the end goes on: the ending the
// door recorded, else the console's reason (lost carrier, time limit,
// inactivity, a stop signal), a stop at start-up or a file error.
[[noreturn]] void RunToTheEnd(Door& door, const std::function<void()>& run);

// The main menu loop; returns when the caller quits without confirmation.
void MainMenu(Door& door, const Verification& verification);

}  // namespace zvk
