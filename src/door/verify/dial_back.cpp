/*
 * Runs the dial-back as one DialBackRun object. The caller is dropped, the dialing display is
 * drawn, and attempts repeat until there is carrier, a SysOp abort or the CallAttempts count runs
 * out. Each attempt sends the initialisation string up to four times, takes the modem off-hook and
 * then on-hook, and dials; a CARRIER answer starts a wait for carrier detect. The modem's
 * ModemFailed and DialAbort flags steer both the attempt and the loop around it. DialBack wraps
 * the run in scoped console modes, which are put back when it returns.
 */
#include "door/verify/dial_back.h"

#include "console/console.h"
#include "console/line_operations.h"
#include "console/windows.h"
#include "door/screens/session_end.h"
#include "door/verify/dialing_display.h"
#include "door/verify/event_log.h"
#include "door/verify/modem_command.h"
#include "platform/screen.h"

namespace zvk {
namespace {

// Sends of the initialisation string before the modem counts as dead.
constexpr int kInitialisationSends = 4;
// Seconds waited after each modem command and message box before the next step.
constexpr int kCommandGap = 3;
// How long a "CARRIER <speed>" answer waits for carrier detect.
constexpr int kCarrierWaitSeconds = 30;

class DialBackRun {
 public:
  DialBackRun(Door& door, const CallbackNumber& number)
      : door_(door), number_(number), display_(door), modem_(door, display_) {}

  void Run() {
    DropCaller(door_, true);
    door_.io.screen.SetWindow({});
    display_.Draw(number_.local);
    // The do-while always makes at least one attempt, even when CallAttempts is zero or less. For
    // example, CallAttempts 3 with no carrier runs attempts 0, 1 and 2.
    const int attempts = door_.config.CallAttempts();
    int attempt = 0;
    do {
      Attempt(attempt, attempts);
      ++attempt;
    } while (attempt < attempts && !Carrier() && !modem_.ModemFailed() && !modem_.DialAbort());
    // With carrier and neither flag set, the caller is left connected. Without carrier, the ending
    // is recorded either as a SysOp abort or as a failed call-back with the last modem answer and
    // the attempt count.
    if (Carrier() && !modem_.ModemFailed() && !modem_.DialAbort()) {
      display_.MessageBox("         Connection established, waiting for remote response.");
    } else if (!Carrier()) {
      RecordEnding(door_, modem_.DialAbort()
                              ? RunOutcome::Simple(RunEnd::kSysOpAbort)
                              : RunOutcome::CallbackFailed(modem_.ModemResult(), attempt));
    }
  }

 private:
  bool Carrier() { return door_.io.line.ModemCarrier(door_.caller.linePort); }
  console::Console& Console() { return door_.io.console; }

  void Attempt(int attempt, int attempts) {
    attemptsMade_ = attempt + 1;
    display_.StartAttempt(attempt + 1);
    if (!Initialise()) {
      InitialisationFailed();
      return;
    }
    Dial();
    // Only an answer containing "CARRIER " starts the wait for carrier detect. Any other answer
    // goes straight on to the redial or account decision.
    if (modem_.ModemResult().find("CARRIER ") != std::string::npos) {
      display_.Progress("\xFA Carrier detected, waiting for CONNECTion");
      WaitForCarrier();
    }
    // An abort by the SysOp stops the attempts without the caller's account
    // paying for it.
    if (!Carrier() && !modem_.DialAbort()) {
      if (attempt + 1 >= attempts) {
        AttemptsElapsed();
      } else {
        RedialPause();
      }
    }
    // The failure flag is cleared after each full attempt, so a modem failure while dialling does
    // not stop the next attempt.
    modem_.SetModemFailed(false);
  }

  // True when the modem answered; a fourth good answer counts.
  bool Initialise() {
    const ConfigRecord& config = door_.config;
    int sends = 0;
    do {
      display_.Progress("\xFA Sending Modem Initialization String");
      modem_.ModemCommand(config.ModemInitString(), config.ResponseTime());
      Console().WaitSeconds(kCommandGap);
      ++sends;
    } while (modem_.ModemFailed() && !modem_.DialAbort() && sends < kInitialisationSends);
    return !modem_.ModemFailed() && !modem_.DialAbort();
  }

  // Ends the program, unless the SysOp took back an abort: the attempt then
  // counts as made.
  void InitialisationFailed() {
    // Without an abort, the failure is logged, the ending is recorded as a failed call-back, and
    // DoorExit ends the program.
    if (!modem_.DialAbort()) {
      display_.Progress("\xFA Initialization Error, Program Aborting.");
      Console().WaitSeconds(kCommandGap);
      LogEvent(door_, " - MODEM initialization failure, program aborted.");
      RecordEnding(door_, RunOutcome::CallbackFailed(modem_.ModemResult(), attemptsMade_));
      DoorExit(door_);
    }
    platform::ScreenImage saved;
    door_.io.windows.WinSaveScreen(saved);
    display_.MessageBox("    SysOp hit ESC; Abort callback verification - are you sure? (y/n)");
    if (SysOpAnswersYes()) {
      LogEvent(door_, " - Sysop hit ESC, program aborted.");
      RecordEnding(door_, RunOutcome::Simple(RunEnd::kSysOpAbort));
      DoorExit(door_);
    }
    // Declining clears both flags, so the loop in Run goes on to the next attempt.
    modem_.SetDialAbort(false);
    modem_.SetModemFailed(false);
    Console().WaitSeconds(kCommandGap);
    door_.io.windows.WinRestoreScreen(saved);
  }

  // The SysOp's answer on the local keyboard: Y or N, every other key passed by.
  bool SysOpAnswersYes() {
    while (true) {
      std::optional<console::ConsoleKey> key;
      // Polls with ReleaseSlice between tries until a key arrives; extended keys are then skipped.
      while (!(key = Console().TakeKey(true, false))) {
        Console().ReleaseSlice();
      }
      if (key->extended) {
        continue;
      }
      if (key->code == 'Y' || key->code == 'y') {
        return true;
      }
      if (key->code == 'N' || key->code == 'n') {
        return false;
      }
    }
  }

  void Dial() {
    const ConfigRecord& config = door_.config;
    display_.Progress("\xFA Taking MODEM Off-hook");
    // Off-hook, then on-hook, each waits ResponseTime plus a three-second gap. Only the dial
    // command gets DialingTime and the number.
    modem_.ModemCommand(config.ModemOffHookString(), config.ResponseTime());
    Console().WaitSeconds(kCommandGap);
    display_.Progress("\xFA Placing MODEM On-hook");
    modem_.ModemCommand(config.ModemOnHookString(), config.ResponseTime());
    Console().WaitSeconds(kCommandGap);
    display_.Progress("\xFA Calling " + door_.caller.callerName + " (" + number_.toDial + ")");
    modem_.ModemCommand(config.ModemDialString(), config.DialingTime(), number_.toDial);
  }

  void WaitForCarrier() {
    SecondChanges seconds(door_.io.clock);
    // Local keys are read during the wait, so an abort can end it before the thirty seconds are
    // up.
    while (!Carrier() && seconds.Update() < kCarrierWaitSeconds && !modem_.DialAbort()) {
      modem_.ReadLocalKeys();
      Console().ReleaseSlice();
    }
  }

  void AttemptsElapsed() {
    platform::ScreenImage saved;
    door_.io.windows.WinSaveScreen(saved);
    display_.MessageBox(std::string("   All verification attempts have elapsed. ") + kProgramName +
                        " will now shutdown.");
    Console().WaitSeconds(kCommandGap);
    door_.io.windows.WinRestoreScreen(saved);
    // Applies ActionDialbackFailed to the caller's EXITINFO.BBS record. This is reached only on
    // the last attempt, when there is neither carrier nor an abort.
    ApplyAccountAction(*door_.exitInfo, door_.config.ActionDialbackFailed());
  }

  // Counts RedialDelay seconds down in the redial box; ESC stops the count.
  void RedialPause() {
    platform::ScreenImage saved;
    door_.io.windows.WinSaveScreen(saved);
    display_.RedialBox();
    int count = door_.config.RedialDelay();
    SecondChanges seconds(door_.io.clock);
    int seen = 0;
    while (count > 0 && !modem_.DialAbort()) {
      Console().ReleaseSlice();
      modem_.ReadLocalKeys();
      // Steps the count once for each second Update reports beyond seen. For example, if Update
      // returns 2 with seen at 0 and count at 10, the box shows 9 and then 8.
      while (seen < seconds.Update() && count > 0) {
        ++seen;
        display_.ShowRedialCount(--count);
      }
    }
    door_.io.windows.WinRestoreScreen(saved);
  }

  Door& door_;
  const CallbackNumber& number_;
  DialingDisplay display_;
  ModemDialogue modem_;
  int attemptsMade_ = 0;
};

}  // namespace

void DialBack(Door& door, const CallbackNumber& number) {
  console::Console& console = door.io.console;
  // The dialing display owns the local screen, and the caller is dropped on
  // purpose: each mode is put back however the dial-back ends.
  const console::ScopedBlinkMode noBlink(door.io.windows, false);
  // A copy of the current switches with local console output turned off applies for the whole run.
  console::ConsoleSwitches dialing = console.Switches();
  dialing.ConsoleLocalOutput = false;
  const console::ScopedSwitches switches(console, dialing);
  // An empty handler is installed for the run, so losing carrier calls nothing while the caller is
  // dropped and called back.
  const console::ScopedCarrierLostHandler carrierDropped(console, [] {});
  DialBackRun(door, number).Run();
  door.io.screen.SetWindow({});
}

}  // namespace zvk
