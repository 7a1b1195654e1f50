// ZVKCFG's command-line modes, for scripts: the configuration written out as
// text or read back from it, single values read and set, and the local call
// table as a prefix list. They need no terminal and ask nothing.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "platform/environment.h"
#include "platform/file_system.h"

namespace zvk::config {

namespace command_exit {
inline constexpr int kDone = 0;
inline constexpr int kBadInput = 1;  // nothing was written
inline constexpr int kFileError = 2;
}  // namespace command_exit

// Runs the mode in the current directory (ZARVIK.CFG and LOCDIAL.DAT there;
// display-file defaults in currentDirectory when the configuration is made
// now). Values and exports go to out, messages to errors. Returns the exit
// code. A first --import or --set creates ZARVIK.CFG and LOCDIAL.DAT as the
// menus' first run does.
int RunConfigCommand(const std::vector<std::string>& arguments, const platform::FileSystem& files,
                     const platform::Environment& environment, std::string_view currentDirectory,
                     std::istream& in, std::ostream& out, std::ostream& errors);

}  // namespace zvk::config
