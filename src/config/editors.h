// The larger editors opened from the menus: the local-exchange table and its
// import, the call-back hours grid, the colour pickers and the user-settings
// grid. Each runs until the SysOp leaves it and changes the record in memory
// (LOCDIAL.DAT is written as it is edited).
#pragma once

#include "config/config_session.h"

namespace zvk::config {

void RunLocalCallManager(ConfigSession& session);
void RunLocalPrefixImport(ConfigSession& session);
void RunCallbackHoursEditor(ConfigSession& session);
void RunOnlineScreenColours(ConfigSession& session);
void RunCallbackScreenColours(ConfigSession& session);
void RunDefaultColours(ConfigSession& session);
void RunUserSettings(ConfigSession& session);

}  // namespace zvk::config
