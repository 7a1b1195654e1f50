// Every menu of the utility: the bar's six pull-downs, the editor windows and
// lists behind their items, and the settings each one changes.
#pragma once

#include "config/config_session.h"

namespace zvk::config {

// The top-level loop; it ends only through the save prompt or a System item,
// which end the program.
[[noreturn]] void RunMenus(ConfigSession& session);

}  // namespace zvk::config
