// The door's command line and the search for its home directory.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "door/startup/caller_values.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "shared/program_options.h"

namespace zvk {

// Options are written after "/" or "-": D: drop-file directory, T: minutes,
// B: line rate, P: port, N: node, I: inactivity limit in minutes (0 = none),
// K: (accepted, no effect), and L as the first
// parameter for local mode. Option letters are matched in any case; values
// keep their case, since Linux paths are case-sensitive. Anything else is
// ignored (other modules read their own options from the same list).
void ParseDoorCommandLine(const std::vector<std::string>& arguments, CallerValues& caller);

// The door's options as --help prints them, in groups: the run options read
// here, the line options (platform/line_options) and the SysOp's modes. The
// manual page and the guide are checked against this table.
std::span<const OptionGroup> DoorOptionGroups();

// What follows the program's name on the --help "Usage:" line, the README's
// and the guide's option line.
inline constexpr std::string_view kDoorSynopsis =
    "[/L] [/D:dropdir] [/T:minutes] [/B:rate] [/P:port] [/N:node] [/I:minutes] [/UTF8] "
    "[line option]";

struct HomeSearch {
  std::string homePath;  // empty = current directory; otherwise ends in a separator
  std::string message;   // the start-up line to show, empty for none
};

// The directory holding ZARVIK.CFG: the ZRVK environment variable when set,
// else the program's own directory when the configuration is there, else the
// current directory. programPath is the running program's full file name.
HomeSearch FindHomePath(const platform::Environment& environment,
                        const platform::FileSystem& fileSystem, std::string_view programPath);

// text with a separator appended when it does not end in one: "\" for DOS-style
// names, "/" for names that use only "/".
std::string WithTrailingSeparator(std::string text);

}  // namespace zvk
