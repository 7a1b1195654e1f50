// The pictures of the utility: the title screen every menu is drawn over, the
// installation notice of the first run and the program information screen.
#pragma once

#include "config/config_session.h"

namespace zvk::config {

void DrawTitleScreen(ConfigSession& session);
// Waits for Enter, then puts the title screen back.
void ShowInstallationNotice(ConfigSession& session);
// Waits for Esc or Enter.
void ShowProgramInformation(ConfigSession& session);

}  // namespace zvk::config
