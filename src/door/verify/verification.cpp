/*
 * Runs the call-back verification, with door.verification as the state every step shares.
 * CallbackVerification loads the record's data and voice numbers into that state and lets the
 * caller pick one. The chosen number then passes through a fixed chain of checks, each either
 * returning or ending the door through a [[noreturn]] helper. It then classes the number, stores
 * the result in verification.callback, and takes one of several roads: an upgrade or refusal
 * without a call-back, the text road, a refusal for a line without a modem, or two consents
 * followed by the dial-back and RunCallbackLogin. A helper that returns normally means its check
 * passed.
 */
#include "door/verify/verification.h"

#include <string>
#include <utility>

#include "console/console.h"
#include "console/line_operations.h"
#include "door/records/dialable_number.h"
#include "door/records/number_checks.h"
#include "door/screens/caller_dialogue.h"
#include "door/screens/display_file.h"
#include "door/screens/page_header.h"
#include "door/screens/prompts.h"
#include "door/screens/screens.h"
#include "door/screens/session_end.h"
#include "door/verify/callback_login.h"
#include "door/verify/dial_back.h"
#include "door/verify/door_numbers.h"
#include "door/verify/event_log.h"
#include "door/verify/local_calls.h"
#include "door/verify/sysop_notices.h"
#include "door/verify/text_verification.h"
#include "shared/callback_hours.h"
#include "shared/file_helpers.h"
#include "shared/text_helpers.h"

namespace zvk {
namespace {

// Seconds the exemption message stays on screen before the door returns to the BBS.
constexpr int kExemptSeconds = 3;
// Screen row the cursor is moved to after the two-item number menu, so later text starts below the
// choices.
constexpr int kChoiceRow = 12;
// Page length handed to DisplayFile when an explanation screen comes from a display file.
constexpr int kExplanationPageLength = 24;

// ProgramName as a text to join others to.
std::string Program() {
  return kProgramName;
}

// A refusal: one key, the goodbye screen, and the end of the door.
[[noreturn]] void EndRefused(Door& door, RunOutcome outcome) {
  RecordEnding(door, std::move(outcome));
  WaitAnyKey(door);
  ExitWithGoodbye(door);
}

// Back to the BBS without the goodbye screen.
[[noreturn]] void EndReturningToBbs(Door& door) {
  DoorExit(door);
}

// Posts the notice only when the SysOp's warning flag is set. The notice argument is still built
// by the caller before the call, whatever the flag says.
void NoticeIf(Door& door, bool wanted, const SysOpNotice& notice) {
  if (wanted) {
    PostSysOpNotice(door, notice);
  }
}

// Exemption needs a security level strictly above the configured level. With ExemptionLevel 100,
// security 100 is not exempt and 101 is.
bool Exempt(Door& door) {
  const ConstUserView user = std::as_const(*door.exitInfo).Record().ExitUser();
  return user.UserSecurity() > door.config.ExemptionLevel();
}

// Leaves the caller's pick in chosenNumber and the other number in otherNumber. Every later check,
// the classification and the logged text read chosenNumber.
void ChooseNumber(Door& door) {
  VerificationState& state = door.verification;
  Gap(door);
  Say(door, " According to our records here on " + door.config.BbsName() + ", these are");
  Ask(door, " your available numbers.");
  // With two equal numbers there is nothing to choose: no menu is shown and chosenNumber stays the
  // data number.
  if (state.chosenNumber != state.otherNumber) {
    SayPlus(door, " Which do you wish to use?");
    PrintText(door, " ");
    SetMenuItem(door, 1, state.chosenNumber, '1');
    SetMenuItem(door, 2, state.otherNumber, '2');
    if (ChoiceMenu(door, 2, true) == 2) {
      // Choosing item 2 swaps the pair, so chosenNumber always holds the choice and otherNumber
      // the rest.
      std::swap(state.chosenNumber, state.otherNumber);
    }
    door.io.console.ConsoleGotoXY(1, kChoiceRow);
  }
  LogEvent(door, " - User chose number: " + VisibleText(state.chosenNumber));
}

void RefuseUnlessFormatOk(Door& door) {
  // The North American check runs only when UsaNumberFormat is set; otherwise any format passes
  // here.
  if (!door.config.UsaNumberFormat() || NumberFormatOk(door.verification.chosenNumber)) {
    return;
  }
  Gap(door);
  Say(door, " Your number is not in the standard North American format (xxx-xxx-xxxx).");
  SayPlus(door, " Please contact SysOp about this.");
  Ask(door, " Press a key ... ");
  LogEvent(door, " - Number is not in North American format.");
  NoticeIf(door, door.config.WarnWrongFormat(), WrongFormatNotice(door));
  EndRefused(door, RunOutcome::Refused(kWrongFormat));
}

// The number goes to the modem after the dial command, so nothing but digits
// and separators may be in it.
void RefuseUnlessDialable(Door& door) {
  if (DialableNumber(door.verification.chosenNumber)) {
    return;
  }
  Gap(door);
  Say(door, " Your number holds characters that cannot be dialled. Only digits, blanks,");
  Say(door, " hyphens, parentheses and one leading + may be used in a phone number.");
  SayPlus(door, " Please contact SysOp about this.");
  Ask(door, " Press a key ... ");
  LogEvent(door, " - Number holds characters that cannot be dialled.");
  NoticeIf(door, door.config.WarnWrongFormat(), UndialableNumberNotice(door));
  EndRefused(door, RunOutcome::Refused(kUndialable));
}

// Skipped when scanning is switched off or the bad-segment file does not exist. A match applies
// the configured account action, then posts a notice naming the matched segment.
void RefuseIfForbiddenSegment(Door& door) {
  const NumberFiles files = NumberFilesOf(door);
  if (!door.config.ScanBadNumberFile() || !FileExists(door.io.files, files.BadSegmentFile())) {
    return;
  }
  const std::optional<std::string> segment =
      FindBadSegment(door.io.files, files, CallerNumbersOf(door));
  if (!segment) {
    return;
  }
  Gap(door);
  Say(door, " Sorry, this number either in whole or part has been defined as unacceptable.");
  Ask(door, " Please contact the SysOp about this. Press a key ... ");
  ApplyAccountAction(*door.exitInfo, door.config.ActionBadNumber());
  NoticeIf(door, door.config.WarnBadNumber(), BadNumberNotice(door, *segment));
  EndRefused(door, RunOutcome::Refused(kForbiddenSegment));
}

// Skipped when the number log check is off or the log file is missing. A logged match applies the
// previously-called account action before the notice and the ending.
void RefuseIfPreviouslyVerified(Door& door) {
  const NumberFiles files = NumberFilesOf(door);
  if (!door.config.CheckNumberLog() || !FileExists(door.io.files, files.NumberLogFile())) {
    return;
  }
  const std::optional<std::string> logged =
      FindLoggedNumber(door.io.files, files, CallerNumbersOf(door));
  if (!logged) {
    return;
  }
  Gap(door);
  Say(door, " Sorry, this number has been logged as previously called. Please contact");
  Ask(door, " the SysOp about this. Press a key ... ");
  LogEvent(door, " - Number was previously called.");
  ApplyAccountAction(*door.exitInfo, door.config.ActionPreviouslyCalled());
  NoticeIf(door, door.config.WarnPreviouslyCalled(), PreviouslyCalledNotice(door, *logged));
  EndRefused(door, RunOutcome::Refused(kPreviouslyCalled));
}

// The user file is scanned only when CheckUserFile is set. The scanning message is followed by a
// gap whether or not an owner is found.
void RefuseIfAnotherUsersNumber(Door& door) {
  if (!door.config.CheckUserFile()) {
    return;
  }
  Ask(door, " Scanning Userfile ... ");
  const std::optional<std::string> owner =
      FindNumberOwner(door.io.files, NumberFilesOf(door), CallerNumbersOf(door));
  Gap(door);
  if (!owner) {
    return;
  }
  LogEvent(door, " - Number is listed as someone elses (" + VisibleText(*owner) + ").");
  Say(door, " Your phone number is listed as someone elses! Please contact SysOp to");
  SayPlus(door, " correct this problem.");
  Ask(door, " Press A Key To Continue ... ");
  ApplyAccountAction(*door.exitInfo, door.config.ActionDuplicateNumber());
  NoticeIf(door, door.config.WarnDuplicateNumber(), DuplicateNumberNotice(door, *owner));
  EndRefused(door, RunOutcome::Refused(kOtherUsersNumber));
}

void SayAuthorised(Door& door) {
  Say(door, " The SysOp has authorized you for immediate access upgrade, and your account");
  SayPlus(door, " will be reviewed shortly to ensure accurate information.");
}

// An upgrade without a call-back: the caller upgraded by the column, the
// number logged and the caller welcomed, and the door left.
[[noreturn]] void UpgradeWithoutCallback(Door& door, GridColumn column, std::string_view logText) {
  CommitUpgrade(door, column, logText);
  PromptKey(door, " Press a key to return to the BBS ...");
  EndReturningToBbs(door);
}

void SayNotLocal(Door& door) {
  Say(door, " According to our records your phone number is NOT a local call from");
  SayPlus(door, " " + door.config.BbsName() + ".");
}

// With AutoValidateLd, the caller is upgraded in the kLdAutoUpgrade column and the door ends
// inside UpgradeWithoutCallback, so the manual branch below runs only without it. That branch
// records a manual ending carrying the chosen number.
[[noreturn]] void LongDistanceWithoutCallback(Door& door) {
  if (door.config.AutoValidateLd()) {
    SayNotLocal(door);
    SayAuthorised(door);
    UpgradeWithoutCallback(door, GridColumn::kLdAutoUpgrade, " - LD caller auto-verified.");
  }
  SayNotLocal(door);
  SayPlus(door, " The SysOp will have to manually upgrade your account.");
  Ask(door, " Press a key to return to the BBS ...");
  LogEvent(door, " - LD caller not verified.");
  RecordEnding(door, RunOutcome::Manual(kLongDistance, door.verification.chosenNumber));
  NoticeIf(door, door.config.WarnNoAutoVerify(), NoAutoVerifyNotice(door));
  WaitAnyKey(door);
  EndReturningToBbs(door);
}

[[noreturn]] void OutOfCallbackHours(Door& door) {
  platform::Clock& clock = door.io.clock;
  Say(door,
      " Sorry, you are a long-distance caller, and " + Program() + " can't verify you at this");
  Ask(door, " time. ");
  // An empty expansion of @Y is taken as no call-back slot left today. Otherwise the window's @Y
  // and @Z are expanded into the retry message.
  if (!ExpandCallbackWindow("@Y", door.config, clock).empty()) {
    SayPlus(door, ExpandCallbackWindow(
                      "Please call back between @Y and @Z, and " + Program() + " will verify you.",
                      door.config, clock));
  } else {
    SayPlus(door, "There are no scheduled call back slots left today.");
  }
  Ask(door, " Press a key to continue ... ");
  // The ending is recorded and the notice posted before waiting for a key; the event is logged
  // last, just before the goodbye.
  RecordEnding(door, RunOutcome::Refused(kOutOfHours));
  NoticeIf(door, door.config.WarnOutOfHours(), OutOfHoursNotice(door));
  WaitAnyKey(door);
  LogEvent(door, " - LD verification failed, not scheduled callback time.");
  ExitWithGoodbye(door);
}

// The number to call back, local or long distance; a long-distance caller
// the door will not call back ends here.
CallbackNumber ClassifyNumberOrEndWithoutCallback(Door& door) {
  // The local or long-distance class comes from LOCDIAL.DAT in the caller's home path and the
  // configured long-distance prefix.
  CallbackNumber number =
      ClassifyNumber(door.io.files, door.caller.homePath + "LOCDIAL.DAT",
                     door.verification.chosenNumber, door.config.LongDistancePrefix());
  // A long-distance number without LdCallback ends here whatever the hour. Local numbers never
  // reach either hour or long-distance ending.
  if (!number.local && !door.config.LdCallback()) {
    LongDistanceWithoutCallback(door);
  }
  // Outside the call-back hours a long-distance caller is turned away only when the text road is
  // closed, since a text code does not depend on those hours.
  if (!number.local && !CallbackHourAllowed(door.config, door.io.clock) && !TextRoadOpen(door)) {
    OutOfCallbackHours(door);
  }
  return number;
}

void EndUpgradedIfEmsiCaller(Door& door, const CallbackNumber& number) {
  // Auto-upgrade for EMSI logins needs all three: a local number, an EMSI connect and
  // AutoValidateEmsi. The upgrade goes in the kLocalVerified column with an empty log text.
  if (!number.local || !door.exitInfo->Record().ExitEmsiConnect() ||
      !door.config.AutoValidateEmsi()) {
    return;
  }
  SayPlus(door, " According to our records you have logged in using EMSI.");
  SayAuthorised(door);
  UpgradeWithoutCallback(door, GridColumn::kLocalVerified, "");
}

// Only a modem may hear the dial-back's commands: on a socket, a pipe or a pty
// the caller's own terminal would get them, and could answer OK and CONNECT
// itself. Such a caller is left to the SysOp, as a long-distance caller is.
void EndUnverifiedIfNoModem(Door& door) {
  // A line port of 0 passes this check, as does a line whose console reports a modem.
  if (door.caller.linePort == 0 || door.io.console.Line().HasModem()) {
    return;
  }
  Say(door, " This line has no modem to call you back with, so " + Program() + " can't verify you");
  SayPlus(door, " by callback. The SysOp will have to manually upgrade your account.");
  Ask(door, " Press a key to return to the BBS ...");
  LogEvent(door, " - No modem on the caller's line, caller not verified.");
  NoticeIf(door, door.config.WarnNoAutoVerify(), NoModemNotice(door));
  RecordEnding(door, RunOutcome::Manual(kNoModem, door.verification.chosenNumber));
  WaitAnyKey(door);
  EndReturningToBbs(door);
}

void FirstExplanation(Door& door) {
  // Reads verification.callback, so the classification must be stored before the first consent is
  // asked.
  const std::string& number = door.verification.callback->toDial;
  Say(door, " Phone number formats can vary a great deal according to the region in the");
  Say(door, " world in which your SysOp resides.  As a result, it can be difficult for");
  Say(door,
      " " + Program() + " to completely and accurately translate your phone number into a form");
  Say(door, " which the local phone company can accept.  So, at the next prompt please");
  Say(door, " verify that your number, if local, is in the correct format so that a");
  Say(door, " successful callback can be completed.  If your number is NOT a local call,");
  Say(door, " please abort this procedure and contact your SysOp so that he can correct");
  Say(door, " any problems, or perform a manual verification. If the callback is");
  SayPlus(door, " successful, you'll be granted higher access for completing this process.");
  SayPlus(door, " " + Program() + " will be calling from " + door.config.BbsLocation() + ".");
  Say(door, " If the following information is INCORRECT, please abort this procedure");
  Say(door, " at the next prompt to avoid the possibility creating problems with your");
  SayPlus(door, " SysOp's local phone company.");
  Say(door, " " + number + " is the number that " + Program() + " will be calling. ");
  Ask(door, " Does it look correct to call you in " + door.caller.callerLocation + "? ");
}

void SecondExplanation(Door& door) {
  const std::string bbsName = door.config.BbsName();
  const std::string& name = door.caller.callerName;
  SayPlus(door, " " + bbsName + " is now ready to call your modem.");
  Say(door, " In a few moments, the BBS will be ready to terminate the connection with");
  SayPlus(door, " you. Once this is done, please wait in terminal mode on your computer.");
  Say(door, " After approximately 10 seconds the BBS will attempt to call your system");
  Say(door, " back.  When your telephone starts ringing, type in ATA and hit ENTER and");
  Say(door, " the modems should begin to re-connect. If the re-connection is successful");
  Say(door, " the BBS will tell you that it's calling for " + name + " and");
  SayPlus(door, " will ask you for your BBS password.");
  Say(door, " Once you successfully type in the password you used when you first logged");
  SayPlus(door, " in, " + Program() + " will upgrade your access level and flags.");
  Ask(door, " The BBS will try to call your modem ");
  Say(door, IntToStr(door.config.CallAttempts()) + " times, and if it doesn't reconnect");
  SayPlus(door, " it will abort the Callback Verification procedure.");
  Ask(door, " Are you ready to proceed? ");
}

// An explanation (the display file when there is one) and the YES/NO
// question after it. Only NO declines: Esc counts as yes.
bool Consents(Door& door, const std::string& screenBase, void (*builtIn)(Door&)) {
  // The display file name is built from the configured screen base. The built-in text is shown
  // only when that file does not exist.
  PageHeader(door);
  EmptyLines(door);
  const std::string name = DisplayFileName(door, screenBase);
  if (DisplayFileExists(door, name)) {
    DisplayFile(door, name, kExplanationPageLength);
  } else {
    builtIn(door);
  }
  return AnswerYesNo(door, EscapeMeans::kYes);
}

// The caller presses ENTER once the modems have reconnected; the local
// screen keeps the dialing display meanwhile.
void WaitForCallersEnter(Door& door) {
  console::Console& console = door.io.console;
  // Local output and keyboard are switched off through a scoped object, so only the caller's side
  // sees the prompt and can press Enter.
  console::ConsoleSwitches callerOnly = console.Switches();
  callerOnly.ConsoleLocalOutput = false;
  callerOnly.ConsoleLocalKeyboard = false;
  const console::ScopedSwitches switches(console, callerOnly);
  Gap(door);
  Ask(door, CenterText("Press ENTER To Continue"));
  console.WaitForEnter(false, true);
}

}  // namespace

// The ways a verification ends, in order: exempted; refused by a number check
// (Refuse...); upgraded or refused without a call-back by the local and
// long-distance rules (ClassifyNumberOrEndWithoutCallback) or as an EMSI
// caller; on a line without a modem, the verification by text message when a
// sender is set (OfferTextCode; Esc at its offer returns), else left to the
// SysOp; a NO to either consent (a return); the dial-back ending the door
// (DialBack); no carrier after it; and the call-back login, which always ends
// the door.
void CallbackVerification(Door& door) {
  // Resets the shared state on each run: chosenNumber starts as the data number, otherNumber as
  // the voice number, and no classification is held.
  const ConstUserView user = std::as_const(*door.exitInfo).Record().ExitUser();
  door.verification = {std::string(user.UserDataPhone()), std::string(user.UserVoicePhone()),
                       std::nullopt};
  PageHeader(door);
  // The exemption is checked before any number is chosen or checked, so an exempt caller is never
  // asked.
  if (Exempt(door)) {
    Gap(door);
    Say(door, " According to our records you are exempted! Returning to");
    Ask(door, " " + door.config.BbsName() + " ... ");
    RecordEnding(door, RunOutcome::Simple(RunEnd::kExempt));
    door.io.console.WaitSeconds(kExemptSeconds);
    EndReturningToBbs(door);
  }
  ChooseNumber(door);
  // Order of the refusals: format, dialable characters, bad segment, number log, then other users'
  // numbers. The first failure ends the door.
  RefuseUnlessFormatOk(door);
  RefuseUnlessDialable(door);
  RefuseIfForbiddenSegment(door);
  RefuseIfPreviouslyVerified(door);
  RefuseIfAnotherUsersNumber(door);
  // emplace returns a reference into verification.callback; number refers to that stored value
  // from here on.
  const CallbackNumber& number =
      door.verification.callback.emplace(ClassifyNumberOrEndWithoutCallback(door));
  EndUpgradedIfEmsiCaller(door, number);
  // When the text road is open, OfferTextCode either ends the program or returns kDeclined, which
  // sends the caller back to the main menu. So the modem check below runs only when the road is
  // closed.
  if (OfferTextCode(door) == TextOffer::kDeclined) {
    return;
  }
  EndUnverifiedIfNoModem(door);

  SayPlus(door, " We will be calling you back at:");
  SayPlus(door, " " + number.toDial + ".");
  PromptKey(door, " Press A Key To Continue ... ");
  // The second consent is asked only after a YES to the first. A NO to either returns to the
  // caller of this function.
  if (!Consents(door, door.config.Callback1Screen(), FirstExplanation) ||
      !Consents(door, door.config.Callback2Screen(), SecondExplanation)) {
    return;
  }

  // Only a positive port is dialled. Port 0 skips both the dial and the carrier check, while a
  // negative port skips the dial but still has its carrier checked.
  const int port = door.caller.linePort;
  if (port > 0) {
    DialBack(door, number);
  }
  // A lost carrier after the dial-back returns to the BBS without the goodbye screen.
  if (port != 0 && !door.io.line.ModemCarrier(port)) {
    EndReturningToBbs(door);
  }
  // Discards any input and output still pending from before the reconnection, before the caller is
  // prompted.
  door.io.console.ConsoleFlushInput();
  door.io.console.ConsoleFlushOutput();
  // The ENTER prompt is given only on a positive port, the case where a dial-back was made.
  if (port > 0) {
    WaitForCallersEnter(door);
  }
  LogEvent(door, " - Connection re-established.");
  PageHeader(door);
  Gap(door);
  SayPlus(door, "  Hello, this is " + door.config.BbsName() + " calling back for " +
                    door.caller.callerName + ".");
  RunCallbackLogin(door, number);
}

}  // namespace zvk
