// Placeholders until the editors are written: their menu items open nothing.
#include "config/editors.h"

namespace zvk::config {

void RunLocalCallManager(ConfigSession&) {}
void RunLocalPrefixImport(ConfigSession&) {}
void RunCallbackHoursEditor(ConfigSession&) {}
void RunOnlineScreenColours(ConfigSession&) {}
void RunCallbackScreenColours(ConfigSession&) {}
void RunDefaultColours(ConfigSession&) {}
void RunUserSettings(ConfigSession&) {}

}  // namespace zvk::config
