// SysOp-editable display files: CP437 text with ANSI sequences and the door's
// control codes, shown to the caller and on the local screen.
//
// Codes: Ctrl-R, Ctrl-F and Ctrl-K followed by a code character print a door,
// caller-record or system value (an unknown code prints both characters as
// they are); Ctrl-A waits for Enter; Ctrl-W pauses two seconds; Ctrl-X hangs
// up; TAB moves to the next tab stop; ESC sequences go through except ESC[2J
// (a display file never clears the screen). With a page length, the display
// pauses with "[Paused] - Continue? (y/n): " every page, and N stops it.
#pragma once

#include <string>
#include <string_view>

#include "door/startup/door_context.h"

namespace zvk {

// A screen's display file for this caller: base + "." + DisplayExtension
// ("ANS" for colour callers, "ASC" for plain ones).
std::string DisplayFileName(const Door& door, std::string_view base);
bool DisplayFileExists(const Door& door, std::string_view name);

// Shows the display file; pageLength 0 shows it without pauses. A file that
// is missing or cannot be read throws IoError (callers test for it first).
void DisplayFile(Door& door, std::string_view name, int pageLength);

}  // namespace zvk
