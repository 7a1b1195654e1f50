/*
 * Starts one interactive run: colours prepared, the configuration loaded or created, the title
 * screen with the first-run notice, then the menus.
 */
#include "config/utility.h"

#include "config/menu_catalogue.h"
#include "config/title_screen.h"
#include "config/utility_lifecycle.h"

namespace zvk::config {

void RunConfigUtility(ConfigSession& session, const platform::Environment& environment,
                      std::string_view currentDirectory) {
  console::TextWindows& windows = session.windows;
  windows.WinSetBlink(false);
  // The pulse entry's own colour is kept in the session so the exit and version-conflict screens
  // can put it back.
  session.savedPulseEntry = windows.WinGetPalette(console::TextWindows::kPulseEntry);
  const platform::Rgb blue = windows.WinGetPalette(console::kBlue);
  windows.WinSetPalette(console::TextWindows::kPulseEntry, blue.red, blue.green, blue.blue);
  windows.SetPulseColour(blue);
  const bool newConfig = LoadOrCreateConfig(session, environment, currentDirectory);
  DrawTitleScreen(session);
  if (newConfig) {
    ShowInstallationNotice(session);
  }
  windows.WinSaveScreen(session.background);
  RunMenus(session);
}

}  // namespace zvk::config
