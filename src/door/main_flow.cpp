/*
 * Runs the door in order: console start-up, door start-up, an optional introduction message, the
 * main menu loop, then the goodbye exit. The menu offers verification, the tutorial (which can
 * lead straight into verification), program information and quit. Quit returns from the loop at
 * once unless the configuration logs off or locks out unverified callers; then a confirmed quit
 * ends the run through QuitUnverified. Any ProgramEnd that leaves DoorMain's try block first goes
 * through CloseAfterStopSignal and is then rethrown.
 */
#include "door/main_flow.h"

#include "console/console.h"
#include "door/caller_dialogue.h"
#include "door/door_startup.h"
#include "door/intro_message.h"
#include "door/page_header.h"
#include "door/program_information.h"
#include "door/prompts.h"
#include "door/screens.h"
#include "door/session_end.h"
#include "door/tutorial.h"
#include "platform/program_end.h"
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
  // ChoiceMenu can give 0, so the cursor is moved back to the prompt and the menu asked again
  // until a nonzero choice comes back.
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
  // This point is reached only when logoff or lockout is configured, so without logoff this is the
  // lockout: security drops to 0 and the record is written, but only when exit info was loaded.
  if (!door.config.LogoffUnverified() && door.exitInfo) {
    door.exitInfo->Record().ExitUser().SetUserSecurity(0);
    door.exitInfo->WriteExitInfo();
  }
  DropCaller(door, true);
  // The log and EXITINFO.BBS are closed the orderly way, so the log keeps
  // its end-of-run line.
  ExitWithGoodbye(door);
}

}  // namespace

void MainMenu(Door& door, const Verification& verification) {
  for (;;) {
    const int choice = AskMainMenu(door);
    SetBackground(door, 0);
    switch (choice) {
      case kVerification:
        verification(door);
        break;
      case kTutorial:
        if (OnlineTutorial(door) == TutorialEnd::kBeginVerification) {
          verification(door);
        }
        break;
      case kInformation:
        ProgramInformation(door);
        break;
      default:
        // Any choice other than 1 to 3 lands here, including 4.
        if (!door.config.LogoffUnverified() && !door.config.LockoutUnverified()) {
          return;
        }
        // A declined confirmation goes back round the loop to the menu.
        if (QuitConfirmed(door)) {
          QuitUnverified(door);
        }
        break;
    }
  }
}

void DoorMain(Door& door, const std::vector<std::string>& arguments, std::string_view programPath,
              const Verification& verification) {
  try {
    door.io.console.ConsoleStartup();
    door.io.console.DetectMultitasker();
    DoorStartup(door, arguments, programPath);
    door.startup.complete = true;
    if (door.config.NewUserMessages()) {
      IntroMessage(door);
    }
    MainMenu(door, verification);
    ExitWithGoodbye(door);
  } catch (const ProgramEnd&) {
    // A stop signal ends the run at whatever wait it meets.
    CloseAfterStopSignal(door);
    throw;
  }
}

}  // namespace zvk
