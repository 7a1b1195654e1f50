// Every menu of the utility: the bar's six pull-downs, the editor windows and
// lists behind their items, and the settings each one changes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "config/config_session.h"

namespace zvk::config {

// The top-level loop; it ends only through the save prompt or a System item,
// which end the program.
[[noreturn]] void RunMenus(ConfigSession& session);

// The help lines the menus show on the items that edit a field, named as in
// ZARVIK.CFG ("BbsName"): one line for a single value, one per element for the
// per-column fields (Local Verified, LD AutoUpgrade, LD Verified) and the
// colour tables; for a flag block, the four sets A..D. Empty for a name no
// menu item edits.
std::vector<std::string> MenuHelpLines(std::string_view field);

}  // namespace zvk::config
