#include "door/screens/main_flow.h"

#include "console/console.h"
#include "door/screens/caller_dialogue.h"
#include "door/screens/intro_message.h"
#include "door/screens/page_header.h"
#include "door/screens/program_information.h"
#include "door/screens/prompts.h"
#include "door/screens/screens.h"
#include "door/screens/session_end.h"
#include "door/screens/tutorial.h"
#include "door/startup/door_startup.h"
#include "platform/program_end.h"
#include "shared/io_error.h"
#include "shared/text_helpers.h"

namespace zvk {

namespace {

enum MainMenuItem { kVerification = 1, kTutorial = 2, kInformation = 3, kQuit = 4 };

int AskMainMenu(Door& door) {
  PageHeader(door);
  EmptyLines(door, 3);
  Ask(door, CenterText("Main Menu - Make A Choice"));
  EmptyLines(door, 2);
  SetMenuItem(door, 1, "Call Back Verification", 'C');
  SetMenuItem(door, 2, "Online Tutorial", 'O');
  SetMenuItem(door, 3, "Program Information", 'P');
  SetMenuItem(door, 4, "Quit Program", 'Q');
  int choice = 0;
  while (choice == 0) {
    door.io.console.ConsoleGotoXY(29, 9);
    choice = ChoiceMenu(door, 4, true);
  }
  return choice;
}

bool QuitConfirmed(Door& door) {
  door.io.console.ConsoleGotoXY(21, 14);
  return AskYesNo(door, "QUIT Program: Are you sure? ", EscapeMeans::kNo);
}

// The quit of a caller who stays unverified, when the SysOp wants such
// callers logged off or locked out.
[[noreturn]] void QuitUnverified(Door& door) {
  RecordEnding(
      door, RunOutcome::Simple(RunEnd::kQuit,
                               door.config.LogoffUnverified() ? kQuitLoggedOff : kQuitLockedOut));
  if (!door.config.LogoffUnverified() && door.exitInfo) {
    door.exitInfo->Record().ExitUser().SetUserSecurity(0);
    door.exitInfo->WriteExitInfo();
  }
  DropCaller(door, true);
  // The log and EXITINFO.BBS are closed the orderly way, so the log keeps
  // its end-of-run line.
  ExitWithGoodbye(door);
}

// The ending of a run that the console or start-up ended, where the door
// recorded none of its own.
RunOutcome OutcomeOfEnd(const Door& door, const ProgramEnd& end) {
  switch (end.cause) {
    case EndCause::kCarrierLost:
      return RunOutcome::Simple(RunEnd::kLostCarrier);
    case EndCause::kTimeLimit:
      return RunOutcome::Simple(RunEnd::kTimeLimit);
    case EndCause::kInactivity:
      return RunOutcome::Simple(RunEnd::kInactivity);
    case EndCause::kSignal: {
      RunOutcome outcome = RunOutcome::Simple(RunEnd::kSignal);
      outcome.signal = end.exitCode - 128;
      return outcome;
    }
    case EndCause::kOrderly:
      break;
  }
  if (door.startup.complete) {
    return RunOutcome::Simple(RunEnd::kReturned);
  }
  return RunOutcome::StartupStopped(door.startup.lines.empty() ? std::string()
                                                               : door.startup.lines.back());
}

// The closing line of a run that ends on a file error; the log may be the
// file that failed, so a failure to write it changes nothing.
void CloseRunLogAfterError(Door& door, const IoError& error) {
  RunOutcome outcome = RunOutcome::Simple(RunEnd::kFileError);
  outcome.text = error.what();
  RecordEnding(door, std::move(outcome));
  try {
    CloseRunLog(door);
  } catch (const IoError&) {
  }
}

[[noreturn]] void RunDoor(Door& door, const std::vector<std::string>& arguments,
                          std::string_view programPath, const Verification& verification) {
  door.io.console.ConsoleStartup();
  door.io.console.DetectMultitasker();
  DoorStartup(door, arguments, programPath);
  door.startup.complete = true;
  if (door.config.NewUserMessages()) {
    door.step = RunStep::kIntroduction;
    IntroMessage(door);
  }
  MainMenu(door, verification);
  RecordEnding(door, RunOutcome::Simple(RunEnd::kQuit));
  ExitWithGoodbye(door);
}

}  // namespace

void MainMenu(Door& door, const Verification& verification) {
  for (;;) {
    door.step = RunStep::kMainMenu;
    const int choice = AskMainMenu(door);
    SetBackground(door, 0);
    switch (choice) {
      case kVerification:
        door.step = RunStep::kVerification;
        verification(door);
        break;
      case kTutorial:
        door.step = RunStep::kTutorial;
        if (OnlineTutorial(door) == TutorialEnd::kBeginVerification) {
          door.step = RunStep::kVerification;
          verification(door);
        }
        break;
      case kInformation:
        door.step = RunStep::kInformation;
        ProgramInformation(door);
        break;
      default:
        if (!door.config.LogoffUnverified() && !door.config.LockoutUnverified()) {
          return;
        }
        if (QuitConfirmed(door)) {
          QuitUnverified(door);
        }
        break;
    }
  }
}

void DoorMain(Door& door, const std::vector<std::string>& arguments, std::string_view programPath,
              const Verification& verification) {
  RunToTheEnd(door, [&] { RunDoor(door, arguments, programPath, verification); });
}

void RunToTheEnd(Door& door, const std::function<void()>& run) {
  try {
    run();
    DoorExit(door);
  } catch (const ProgramEnd& end) {
    // A log that cannot take its closing line ends the program with that
    // file error instead.
    RecordEnding(door, OutcomeOfEnd(door, end));
    CloseRunLog(door);
    throw;
  } catch (const IoError& error) {
    CloseRunLogAfterError(door, error);
    throw;
  }
}

}  // namespace zvk
