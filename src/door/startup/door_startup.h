// The door's start-up: every check that either makes the door ready to serve
// the caller or stops the program with one line on the local screen.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "door/startup/door_context.h"

namespace zvk {

// Returns when the door is ready (console open on the caller's line). A stop
// writes its message and throws ProgramEnd with exit code 0; unexpected file
// errors throw IoError. programPath is the running program's file name.
void DoorStartup(Door& door, const std::vector<std::string>& arguments,
                 std::string_view programPath);

// Writes a start-up message on the local screen (each character coloured by
// its class), ends the line, and keeps it in the door's start-up lines.
void StartupLine(Door& door, std::string_view text);

}  // namespace zvk
