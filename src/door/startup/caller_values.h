// The door-wide values describing the caller and the line, filled once at
// start-up from the command line and the drop files.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace zvk {

struct CallerValues {
  std::string homePath;  // DOS-style; empty = current directory, else ends in "\"
  std::string dropPath;  // likewise
  bool localMode = false;

  std::string callerName;
  std::string callerFirstName;
  std::string callerLastName;
  std::string callerLocation;
  int callerGraphics = 0;  // 0 ASCII, 1 ANSI
  int callerSecurity = 0;
  int minutesLeft = 0;  // what the BBS gave the caller (at most 9999)
  int lineRate = 0;     // bit/s; 0 = no caller on a line
  int linePort = 0;     // 1 = first port; 0 = local
  int nodeNumber = 1;
  // A caller who sends nothing for this long is treated as gone; 0 = never.
  int inactivityMinutes = 5;
  std::string displayExtension;  // "ANS" or "ASC"
  bool ansiCaller = true;
  std::array<std::uint16_t, 18> colourSlots{};  // used 1-17

  // Values the command line gave, which the drop file does not overwrite.
  bool minutesFromCommandLine = false;
  bool rateFromCommandLine = false;
  bool portFromCommandLine = false;
};

}  // namespace zvk
