// The utility's context on test doubles: a screen model, the real keyboard
// decoder fed by the test, the text windows and the fake clock.
#pragma once

#include <string>

#include "config/config_session.h"
#include "console/windows.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "shared/config_record.h"

namespace zvk::test {

struct ConfigRig {
  platform::FakeClock clock;
  platform::Screen screen;
  platform::Keyboard keyboard{clock, -1};
  console::TextWindows windows{screen, clock, keyboard};
  platform::FileSystem files;
  ConfigRecord record;
  config::ConfigSession session{record, windows, keyboard, files, clock};

  // The characters of a screen row, trailing blanks removed.
  std::string Row(int row) const {
    std::string text;
    for (int column = 1; column <= platform::kScreenColumns; ++column) {
      text += static_cast<char>(screen.CellAt(column, row).character);
    }
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
};

}  // namespace zvk::test
