#include "door/startup/door_startup.h"

#include "console/console.h"
#include "console/windows.h"
#include "door/records/dialable_number.h"
#include "door/records/drop_file.h"
#include "door/startup/command_line.h"
#include "platform/environment.h"
#include "platform/program_end.h"
#include "platform/screen.h"
#include "shared/file_helpers.h"
#include "shared/io_error.h"
#include "shared/text_helpers.h"

namespace zvk {

namespace {

constexpr char kBullet = '\xF9';  // the small dot around banner texts
constexpr char kMidDot = '\xFA';
constexpr int kMaxMinutes = 9999;
constexpr platform::Millis kMessagePause = 200;

std::string Dotted(std::string_view text) {
  return std::string(1, kMidDot) + " " + std::string(text) + " " + kMidDot;
}

// The stop message without the dots around it, as the log's event text.
std::string StopReason(std::string_view message) {
  std::string reason(message);
  const auto decoration = [](char c) { return c == kBullet || c == kMidDot || c == ' '; };
  while (!reason.empty() && decoration(reason.front())) {
    reason.erase(reason.begin());
  }
  while (!reason.empty() && decoration(reason.back())) {
    reason.pop_back();
  }
  return reason;
}

// Once the configuration names the log, a stop is kept there too: the SysOp
// of a board whose callers see nothing finds the reason in the log. The log
// stays open for the run's closing line. A log that cannot be written is told
// on the local screen, and the stop goes on.
void LogStop(Door& door, std::string_view reason) {
  if (!door.startup.configured) {
    return;
  }
  try {
    if (!door.log.IsOpen()) {
      door.log.OpenLog(door.config.LogFileName());
    }
    door.log.LogLine(" - Stopped at start-up: " + VisibleText(StopReason(reason)));
  } catch (const IoError& error) {
    StartupLine(door, error.what());
  }
}

[[noreturn]] void Stop(Door& door, std::string_view message) {
  RecordEnding(door, RunOutcome::StartupStopped(message));
  LogStop(door, message);
  StartupLine(door, message);
  throw ProgramEnd{0};
}

void Banner(Door& door) {
  StartupLine(door, "");
  StartupLine(door, std::string(1, kBullet) + " " + kProgramName + " v" + kProgramVersion +
                        " - Callback Verification System " + kBullet);
  StartupLine(door, "");
  door.io.console.Pause(kMessagePause);
}

void LoadConfiguration(Door& door) {
  StartupValues& values = door.SetUpValues();
  const std::string name = door.caller.homePath + kProgramName + ".Cfg";
  const ConfigLoadResult result = values.config.Load(door.io.files, name);
  switch (result.status) {
    case ConfigLoadStatus::kOk:
      break;
    case ConfigLoadStatus::kMissing:
      Stop(door, Dotted(door.caller.homePath + UpperCase(kProgramName) + ".CFG Not Found"));
    case ConfigLoadStatus::kEmpty:
      Stop(door, std::string(1, kBullet) +
                     " Configuration File Is In Older Format - Run ZVKCONV.EXE " + kBullet);
    case ConfigLoadStatus::kWrongSize:
      Stop(door, std::string(1, kBullet) +
                     " Configuration Is Corrupt Or Invalid - Delete ZARVIK.CFG & Run ZVKCFG " +
                     kBullet);
    case ConfigLoadStatus::kReadError:
      ThrowIoError(RealPath(door.io.files, name), result.error, runtime_error::kDiskReadError,
                   "cannot read");
  }
  door.startup.configured = true;
  for (int slot = 1; slot <= 17; ++slot) {
    values.caller.colourSlots[static_cast<std::size_t>(slot)] = door.config.ColourSlot(slot);
  }
}

// EXITINFO.BBS opened; it, USERS.BBS (when checked) and LOCDIAL.DAT must be
// there, or start-up stops.
void OpenRequiredFilesOrStop(Door& door) {
  const platform::FileSystem& files = door.io.files;
  const std::string exitInfoName = door.caller.dropPath + "ExitInfo.BBS";
  if (!FileExists(files, exitInfoName)) {
    Stop(door, std::string(1, kMidDot) + " Sorry, EXITINFO.BBS couldn't be found.");
  }
  door.exitInfo.emplace(files, exitInfoName);
  if (door.config.CheckUserFile() && !FileExists(files, door.config.UserFilePath() + "USERS.BBS")) {
    Stop(door, std::string(1, kMidDot) + " Sorry, USERS.BBS couldn't be found.");
  }
  if (!FileExists(files, door.caller.homePath + "LOCDIAL.DAT")) {
    Stop(door, std::string(1, kMidDot) + " Sorry, Local call definitions file doesn't exist.");
  }
}

// Local mode without a drop file: the SysOp is the caller.
void LocalModeCaller(Door& door) {
  StartupLine(door, Dotted("Running In Local Mode"));
  CallerValues& caller = door.SetUpValues().caller;
  caller.callerName = door.config.SysOpName();
  const std::size_t space = caller.callerName.find(' ');
  caller.callerFirstName = caller.callerName.substr(0, space);
  caller.callerLastName = space == std::string::npos ? "" : caller.callerName.substr(space + 1);
  caller.callerLocation = door.config.BbsName();
  caller.displayExtension = "ANS";
  caller.callerGraphics = 1;
  caller.callerSecurity = -1;
  caller.minutesLeft = 60;
  caller.nodeNumber = 0;
}

// Returns false when the caller came from the local-mode branch.
bool ReadCallerValues(Door& door) {
  const std::string name = door.config.UseDorinfoX()
                               ? "DORINFO" + IntToStr(door.caller.nodeNumber) + ".DEF"
                               : std::string("DORINFO1.DEF");
  const std::string path = door.caller.dropPath + name;
  if (FileExists(door.io.files, path)) {
    ApplyDropFile(ReadDropFile(door.io.files, path), door.SetUpValues().caller);
    return true;
  }
  if (door.caller.localMode) {
    LocalModeCaller(door);
    return false;
  }
  if (!door.caller.dropPath.empty()) {
    Stop(door, Dotted(path + " Not Found"));
  }
  RecordEnding(door, RunOutcome::StartupStopped(Dotted(name + " Not Found")));
  LogStop(door, name + " Not Found");
  StartupLine(door, Dotted(name + " Not Found"));
  StartupLine(door, Dotted("Path can be optionally specified on the command line"));
  StartupLine(door, "");
  StartupLine(door, std::string(1, kMidDot) + " Format: ZARVIK.EXE /D:[PATH TO DROPFILES]");
  StartupLine(door, std::string(1, kMidDot) + "     EG: ZARVIK.EXE /D:C:\\BBS\\RA");
  throw ProgramEnd{0};
}

// A caller who chose plain ASCII is still served ANSI, in white and grey on
// black. Slot 4 is a background (the status line, the menu bar, the password
// field): it is black, as slot 12 is, since white there would be a blinking
// grey background.
void ChooseColours(CallerValues& caller) {
  caller.ansiCaller = true;
  if (caller.callerGraphics != 0) {
    return;
  }
  for (int slot = 1; slot <= 17; ++slot) {
    std::uint16_t colour = 7;
    if (slot == 4 || slot == 12) {
      colour = 0;
    } else if (slot <= 6) {
      colour = 15;
    }
    caller.colourSlots[static_cast<std::size_t>(slot)] = colour;
  }
  caller.callerGraphics = 1;
  caller.ansiCaller = false;
}

void OpenConsole(Door& door) {
  if (door.io.attachCallerLine) {
    door.io.attachCallerLine(door.caller);
  }
  console::Console& console = door.io.console;
  console.SetInactivityLimit(door.caller.inactivityMinutes);
  door.minutesLeft = door.caller.minutesLeft;
  console.ConsoleOpen(door.caller.linePort, door.caller.lineRate, door.minutesLeft);
  const std::uint8_t error = console.State().ConsoleError;
  if (error == 1 || error == 2) {
    Stop(door, Dotted("Fossil Driver Not Loaded / Unable To Open Fossil Driver"));
  }
}

void ReportEnvironment(Door& door) {
  const console::ConsoleState& state = door.io.console.State();
  switch (state.ConsoleMultitasker) {
    case 1:
      StartupLine(door, Dotted("DESQview Detected (Window " +
                               IntToStr(state.ConsoleDesqviewWindow) + " )"));
      break;
    case 2:
      StartupLine(door, Dotted("OS/2 Detected"));
      break;
    case 3:
      StartupLine(door, Dotted("Windows Detected"));
      break;
    default:
      StartupLine(door, Dotted("No Multitasker Detected"));
      break;
  }
  if (state.ConsoleShareLoaded) {
    StartupLine(door, Dotted("SHARE detected"));
  }
}

}  // namespace

void StartupLine(Door& door, std::string_view text) {
  door.io.windows.WinWriteClassColored(text, false);
  door.io.screen.NewLine();
  door.startup.lines.emplace_back(text);
}

void DoorStartup(Door& door, const std::vector<std::string>& arguments,
                 std::string_view programPath) {
  Banner(door);

  const HomeSearch home = FindHomePath(door.io.environment, door.io.files, programPath);
  CallerValues& caller = door.SetUpValues().caller;
  caller = CallerValues{};
  caller.homePath = home.homePath;
  if (!home.message.empty()) {
    StartupLine(door, home.message);
    if (!home.homePath.empty()) {
      door.io.console.Pause(kMessagePause);
    }
  }
  ParseDoorCommandLine(arguments, caller);

  LoadConfiguration(door);
  OpenRequiredFilesOrStop(door);
  door.log.OpenLog(door.config.LogFileName());

  const bool fromDropFile = ReadCallerValues(door);
  if (caller.minutesLeft > kMaxMinutes) {
    caller.minutesLeft = kMaxMinutes;
  }
  if (fromDropFile) {
    door.log.LogLine(" - " + VisibleText(caller.callerName) + " ran " + kProgramName + ".");
  }
  if (caller.localMode) {
    // The SysOp's test mode: the local screen and keyboard, no line at all.
    caller.lineRate = 0;
  }
  if (caller.lineRate == 0) {
    caller.linePort = 0;
  } else if (caller.linePort == 0) {
    // A caller at a nonzero rate is on the line whatever the port says
    // ("COM0", "LOCAL", /P:0): port 0 would mean local mode to the line
    // operations while the console reads the line.
    caller.linePort = 1;
  }
  ChooseColours(caller);
  OpenConsole(door);
  ReportEnvironment(door);
}

}  // namespace zvk
