// What every part of the configuration utility works with: the record being
// edited, the local screen and keyboard, the text windows drawn on them, the
// files of the current directory and the clock. Editors change the record in
// memory only; the menus decide when it is written.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "console/windows.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "shared/config_record.h"

namespace zvk::config {

inline constexpr int kBarMenuCount = 6;

struct ConfigSession {
  ConfigSession(ConfigRecord& configRecord, console::TextWindows& textWindows,
                platform::KeySource& keySource, const platform::FileSystem& fileSystem,
                platform::Clock& systemClock)
      : record(configRecord),
        windows(textWindows),
        screen(textWindows.Screen()),
        keys(keySource),
        files(fileSystem),
        clock(systemClock) {}

  ConfigRecord& record;
  console::TextWindows& windows;
  platform::Screen& screen;
  platform::KeySource& keys;
  // Relative names are in the current directory (ZARVIK.CFG, LOCDIAL.DAT).
  const platform::FileSystem& files;
  platform::Clock& clock;

  // The title screen, saved once at start-up: every menu is drawn over it and
  // the screen is rebuilt from it when a menu is reopened from the top.
  platform::ScreenImage background{};
  // A spare image for pop-ups that put back what they covered.
  platform::ScreenImage popup{};

  // ZARVIK.CFG's name as found on disk; every save replaces that file whole.
  std::string configName;
  // The last words of the run (thanks, or the version conflict), repeated on
  // the SysOp's terminal once the full-screen display is closed.
  std::string farewell;
  // The path fields a first run's import left out because the BBS's value
  // does not fit them (System Paths names), told in the installation notice.
  std::vector<std::string> pathsNotImported;
  // Palette entry 5 as found at start-up; put back on the way out.
  platform::Rgb savedPulseEntry{};

  // The bar menu shown (1 System .. 6 Access) and the item each bar menu
  // reopens on.
  int currentBarMenu = 1;
  std::array<int, kBarMenuCount> menuMemory{1, 1, 1, 1, 1, 1};
};

}  // namespace zvk::config
