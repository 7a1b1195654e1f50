// One run of the utility, from the start-up to the exit screen.
#pragma once

#include <string_view>

#include "config/config_session.h"
#include "platform/environment.h"

namespace zvk::config {

// Blinking off, the pulsing colour prepared, ZARVIK.CFG loaded or created
// (display-file defaults in currentDirectory), the title screen with the
// installation notice on a first run, then the menus. Ends by throwing
// ProgramEnd (or IoError on a failed file operation).
[[noreturn]] void RunConfigUtility(ConfigSession& session, const platform::Environment& environment,
                                   std::string_view currentDirectory);

}  // namespace zvk::config
