// The larger editors opened from the menus: the local-exchange table and its
// import, the call-back hours grid, the colour pickers and the user-settings
// grid. Each runs until the SysOp leaves it and changes the record in memory
// (LOCDIAL.DAT is written as it is edited).
#pragma once

#include <string>
#include <vector>

#include "config/config_session.h"

namespace zvk::config {

void RunLocalCallManager(ConfigSession& session);
void RunLocalPrefixImport(ConfigSession& session);
void RunCallbackHoursEditor(ConfigSession& session);
void RunOnlineScreenColours(ConfigSession& session);
void RunCallbackScreenColours(ConfigSession& session);
void RunDefaultColours(ConfigSession& session);
// The help lines of the colour lists' entries, in table order: Online Screens
// (OnlineColors 1..9) or Callback Screen (CallbackColors 1..6).
std::vector<std::string> ColourEntryHelp(bool online);
void RunUserSettings(ConfigSession& session);

}  // namespace zvk::config
