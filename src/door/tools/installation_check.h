// ZARVIK --check: what a run with the same options and environment would
// find, told to the SysOp one line per item, without opening the caller's
// line or changing any file of the board (the lock test makes a scratch file
// in each shared directory and removes it again).
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/environment.h"
#include "platform/file_system.h"

namespace zvk {

// arguments: the run options (without --check). Writes the report to out and
// returns 0 when a run would start and could write what it writes, 1 otherwise.
int CheckInstallation(const platform::FileSystem& fileSystem,
                      const platform::Environment& environment,
                      const std::vector<std::string>& arguments, std::string_view programPath,
                      std::ostream& out);

}  // namespace zvk
