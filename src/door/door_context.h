// The door-wide state of one run: the configuration, the caller values, the
// caller's record, the log, the screen state of the prompts, and the platform
// and console services everything is done through. One object, passed to the
// modules that use it; nothing of it lives in globals.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/line_operations.h"
#include "console/windows.h"
#include "door/caller_values.h"
#include "door/exit_info.h"
#include "door/log_file.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "shared/config_record.h"
#include "shared/product.h"

namespace zvk {

// The platform and console pieces the door works through.
struct DoorServices {
  platform::Clock& clock;
  const platform::FileSystem& files;
  const platform::Environment& environment;
  platform::Screen& screen;
  platform::KeySource& keyboard;
  console::Console& console;
  console::LineOperations& line;
  console::TextWindows& windows;
  // Descriptors a child program keeps (the caller's line), and the hand-over
  // of the SysOp's terminal around it.
  std::function<std::vector<int>()> childDescriptors;
  std::function<void()> beforeChild;
  std::function<void()> afterChild;
  // Puts the caller's line for these values behind the console (none for a
  // line rate of 0); called once, just before the console opens.
  std::function<void(const CallerValues&)> attachCallerLine;
};

struct MenuItem {
  std::string text;
  char hotKey = 0;
  int position = 0;  // row of a vertical menu, column of a horizontal one
};

// The state of the door's prompts and menus.
struct PromptState {
  std::array<MenuItem, 16> items;  // used 1-15
  std::uint8_t lastKey = 0;        // LastKey
  int styleState = 0;              // StyleState: class last coloured, 0 = none
  std::string minuteStamp;         // MinuteStamp: HH:MM of the last minute counted
  int minutesUsed = 0;
  int hoursUsed = 0;
};

// The verification's working values, which display files can show.
struct VerificationState {
  std::string chosenNumber;  // ChosenNumber
  std::string otherNumber;   // OtherNumber
  bool localCall = false;    // LocalCall
};

class Door {
 public:
  explicit Door(DoorServices services)
      : io(std::move(services)), log(io.files, io.clock), random(std::random_device{}()) {}

  DoorServices io;
  ConfigRecord config;
  CallerValues caller;
  std::optional<ExitInfoFile> exitInfo;
  DoorLog log;
  PromptState prompts;
  VerificationState verification;
  // The shimmer of the horizontal rules; tests seed it.
  std::mt19937 random;
  // The start-up lines written to the local screen, kept so that a program
  // stopped at start-up can repeat them on the SysOp's terminal.
  std::vector<std::string> startupLines;
  bool startupComplete = false;
};

// The orderly end: cursor and blink restored, EXITINFO.BBS and the log closed,
// the local screen cleared, then the console's exit, which ends the program.
[[noreturn]] void DoorExit(Door& door);

}  // namespace zvk
