// The door's modes for the SysOp at a shell, answered before any door start-up:
// --help, --version, --check [run options] and --show FILE.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/environment.h"
#include "platform/file_system.h"

namespace zvk {

// When the first argument names one of these modes, runs it (writing to
// standard output) and returns the exit code; otherwise returns nothing and
// the door runs.
std::optional<int> RunSysOpMode(const std::vector<std::string>& arguments,
                                const platform::FileSystem& fileSystem,
                                const platform::Environment& environment,
                                std::string_view programPath);

}  // namespace zvk
