// The door-wide state of one run, in two parts: what start-up sets and
// nothing changes after (the services, the configuration, the caller values),
// and what changes while the door runs (the minutes left, EXITINFO.BBS, the
// log, the prompts' screen state, the verification's numbers). One object,
// passed to the modules that use it; nothing of it lives in globals.
//
// The platform and console services are only named here: a module that uses
// one includes its header.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "door/records/dialable_number.h"
#include "door/records/exit_info.h"
#include "door/records/log_file.h"
#include "door/startup/caller_values.h"
#include "door/startup/run_outcome.h"
#include "shared/config_record.h"
#include "shared/product.h"

namespace zvk::platform {
class Environment;
class Screen;
}  // namespace zvk::platform

namespace zvk::texting {
class TextSender;
struct TextSettings;
}  // namespace zvk::texting

namespace zvk::console {
class Console;
class LineOperations;
class TextWindows;
}  // namespace zvk::console

namespace zvk {

// The platform and console pieces the door works through.
struct DoorServices {
  platform::Clock& clock;
  const platform::FileSystem& files;
  const platform::Environment& environment;
  platform::Screen& screen;
  // Keys come through the console only.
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
  // Builds the text sender the settings name, for the verification by text
  // message; none (or an empty function) when no sender can be made.
  std::function<std::unique_ptr<texting::TextSender>(const texting::TextSettings&)> makeTextSender;
};

struct MenuItem {
  std::string text;
  char hotKey = 0;
  int position = 0;  // row of a vertical menu, column of a horizontal one
};

// The screen state of the door's prompts and menus.
struct PromptState {
  std::array<MenuItem, 16> items;  // used 1-15
  int styleState = 0;              // StyleState: class last coloured, 0 = none
  std::string minuteStamp;         // MinuteStamp: HH:MM of the last minute counted
};

// What start-up reported on the local screen, kept so that a program stopped
// at start-up can repeat it on the SysOp's terminal.
struct StartupReport {
  std::vector<std::string> lines;
  bool configured = false;  // ZARVIK.CFG is loaded: the log's name is known
  bool complete = false;
};

// The verification's working values, which display files can show.
struct VerificationState {
  // ChosenNumber and OtherNumber: the record's two numbers as it holds them,
  // the one the caller chose first.
  std::string chosenNumber;
  std::string otherNumber;
  // Made once the chosen number is classed and the door will call it.
  std::optional<CallbackNumber> callback;
  bool verifiedByText = false;  // the number was proved by a code sent by text message

  // What Ctrl-F D shows: the number as dialled once it is known, else as chosen.
  const std::string& ShownNumber() const { return callback ? callback->toDial : chosenNumber; }
};

// What start-up reads from ZARVIK.CFG, the command line and the drop file.
struct StartupValues {
  ConfigRecord config;
  CallerValues caller;
};

class Door {
  // Declared first: the references below and the log are made from it.
  StartupValues startupValues_;

 public:
  explicit Door(DoorServices services)
      : io(std::move(services)),
        config(startupValues_.config),
        caller(startupValues_.caller),
        log(io.files, io.clock, startupValues_.caller.nodeNumber),
        random(std::random_device{}()) {}
  Door(const Door&) = delete;
  Door& operator=(const Door&) = delete;

  // Start-up writes the configuration and the caller through this, and tests
  // arranging a run; the rest of the run reads them through config and caller.
  StartupValues& SetUpValues() { return startupValues_; }

  // Set at start-up, constant after.
  DoorServices io;
  const ConfigRecord& config;
  const CallerValues& caller;

  // Changes during the run.
  int minutesLeft = 0;  // from caller.minutesLeft; each clock minute at a key wait costs one
  std::optional<ExitInfoFile> exitInfo;
  DoorLog log;
  PromptState prompts;
  VerificationState verification;
  std::mt19937 random;  // the shimmer of the horizontal rules; tests seed it
  StartupReport startup;
  // How the run ends, written as the log's closing line at the exit.
  RunOutcome outcome;
  RunStep step = RunStep::kStartup;
  bool closingLineWritten = false;
};

// Records how the run ends, with the step it was at; the first ending
// recorded stands (a lost line after a refusal leaves it a refusal).
void RecordEnding(Door& door, RunOutcome outcome);

// The run's closing line (the recorded ending, or "returned to the BBS"),
// then the log's end-of-run line and its close. Once per run; does nothing
// when the log is not open.
void CloseRunLog(Door& door);

// The orderly end: cursor and blink restored, EXITINFO.BBS and the log closed,
// the local screen cleared, then the console's exit, which ends the program.
[[noreturn]] void DoorExit(Door& door);

}  // namespace zvk
