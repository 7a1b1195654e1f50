/*
 * Checks the caller's password once the call-back has connected, then carries out the security
 * upgrade. RunCallbackLogin compares a CRC of each typed password's upper-cased prefix with the
 * user record's password CRC. On a match, LoginSucceeded calls CommitUpgrade, which has
 * UpgradeAccess change the record and write EXITINFO, then records the ending, logs the numbers
 * and may post a welcome message. After the configured number of failed tries, LoginFailed records
 * the ending, applies the configured account action and hangs up. Typed passwords and keys are
 * zeroed once used.
 */
#include "door/verify/callback_login.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "console/console.h"
#include "door/records/door_posting.h"
#include "door/screens/caller_dialogue.h"
#include "door/screens/prompts.h"
#include "door/screens/screens.h"
#include "door/screens/session_end.h"
#include "door/verify/door_numbers.h"
#include "door/verify/event_log.h"
#include "door/verify/sysop_notices.h"
#include "platform/screen.h"
#include "shared/crc32.h"
#include "shared/dates.h"
#include "shared/file_helpers.h"
#include "shared/io_error.h"
#include "shared/text_helpers.h"

namespace zvk {
namespace {

constexpr std::uint8_t kPasswordEcho = 0xFE;
constexpr int kFieldColour = 3;
constexpr int kFieldBackground = 4;
constexpr int kReturnSeconds = 5;
constexpr int kFailureSeconds = 2;
constexpr std::size_t kCommentCapacity = 80;
constexpr int kFlagsPerSet = 8;

// Overwrites a secret before its memory is given back.
void Wipe(std::string& secret) {
  // The fill comes first because clear only sets the length and leaves the characters in the
  // buffer.
  std::fill(secret.begin(), secret.end(), '\0');
  secret.clear();
}

// One try: the prompt, a coloured field, and the line typed into it with
// every character echoed as a small square.
std::string ReadPassword(Door& door, int attempt) {
  Ask(door, "  (Attempt #" + IntToStr(attempt) + ") Please enter your password: ");
  SetColour(door, ColourSlot(door, kFieldColour));
  SetBackground(door, ColourSlot(door, kFieldBackground));
  // Saves the cursor, paints the field's width with spaces in the field colours, and restores the
  // cursor, so typing starts at the left of the coloured field.
  PrintText(door, "\x1B[s" + std::string(kPasswordFieldWidth, ' ') + "\x1B[u");
  std::string typed;
  {
    // The square echo lasts only for this block: ScopedSwitches holds the changed switches until
    // the block closes, before the background is reset.
    console::ConsoleSwitches echoSquares = door.io.console.Switches();
    echoSquares.ConsoleEchoChar = kPasswordEcho;
    const console::ScopedSwitches switches(door.io.console, echoSquares);
    EndIfCarrierLost(door);
    typed = door.io.console.ConsoleReadLine(kPasswordFieldWidth, false);
  }
  // Background 0 ends the coloured field before the following lines.
  SetBackground(door, 0);
  EmptyLines(door);
  return typed;
}

// Drops the caller (the modem's own hang-up when a DTR pulse is not enough)
// and ends the door. What was said to the caller goes out first.
[[noreturn]] void HangUpAndExit(Door& door) {
  DropCaller(door, false);
  DoorExit(door);
}

// The upgrade could not be written: the caller hears so, the SysOp reads why
// in the log and in a notice, and the program ends with the file error.
[[noreturn]] void UpgradeNotWritten(Door& door, const IoError& error) {
  EmptyLines(door);
  Say(door, "  Sorry, your new security access could not be saved. Please contact");
  Say(door, "  the SysOp about this and try again later.");
  door.io.console.ConsoleFlushOutput();
  // The log line comes before the notice, so the reason is kept even when posting the notice
  // fails; that failure is logged too, and the original error is still the one thrown.
  LogEvent(door, std::string(" - Security access could not be upgraded (") + error.what() + ").");
  try {
    PostSysOpNotice(door, UpgradeNotWrittenNotice(door, error.what()));
  } catch (const IoError& noticeError) {
    LogEvent(door, std::string(" - Notice could not be written (") + noticeError.what() + ").");
  }
  throw error;
}

[[noreturn]] void LoginSucceeded(Door& door, std::string_view typed, bool localCall) {
  EmptyLines(door);
  Say(door, "  Welcome back. Your security access is now being upgraded.");
  // When configured, the user's comment gets the upper-cased key built from the typed text, not
  // the raw text.
  if (door.config.PasswordToComment()) {
    door.exitInfo->Record().ExitUser().SetUserComment(PasswordComment(typed));
  }
  const GridColumn column = localCall ? GridColumn::kLocalVerified : GridColumn::kLdVerified;
  CommitUpgrade(door, column,
                door.verification.verifiedByText
                    ? " - Security access upgraded, number verified by text message."
                    : " - Security access upgraded.");
  const std::string bbsName = door.config.BbsName();
  // Without a configured hang-up for this column, the door returns to the BBS after five seconds
  // and DoorExit ends the program there; the lines below serve only the hang-up case.
  if (!door.config.HangUpAfterUpgrade(column)) {
    Ask(door, "  Now returning to " + bbsName + " ... ");
    door.io.console.WaitSeconds(kReturnSeconds);
    DoorExit(door);
  }
  Say(door, std::string(" Since verification is now complete, ") + kProgramName +
                " will terminate the connection.");
  Say(door, " Please call " + bbsName + " again soon!");
  LogEvent(door, " - Connection terminated.");
  HangUpAndExit(door);
}

[[noreturn]] void LoginFailed(Door& door, const std::vector<std::size_t>& tryLengths) {
  EmptyLines(door);
  Say(door, "  Sorry, you have failed all your password attempts. We will now");
  Say(door, "  terminate the connection. Please call back and try again.");
  Gap(door);
  LogEvent(door, " - User failed password check.");
  // The ending carries the number of tries made: the configured count, or one when that count is
  // below one.
  RecordEnding(door, RunOutcome::WrongPassword(static_cast<int>(tryLengths.size())));
  ApplyAccountAction(*door.exitInfo, door.config.ActionFailedPassword());
  if (door.config.WarnFailedPassword()) {
    PostSysOpNotice(door, PasswordFailuresNotice(door, tryLengths));
  }
  door.io.console.WaitSeconds(kFailureSeconds);
  HangUpAndExit(door);
}

// "X" sets flag k (bit k - 1), "-" clears it, anything else leaves it.
std::uint8_t ChangedFlags(std::uint8_t flags, std::string_view changes) {
  for (std::size_t k = 0; k < changes.size() && k < kFlagsPerSet; ++k) {
    const auto bit = static_cast<std::uint8_t>(1u << k);
    if (changes[k] == 'X') {
      flags = static_cast<std::uint8_t>(flags | bit);
    } else if (changes[k] == '-') {
      flags = static_cast<std::uint8_t>(flags & ~bit);
    }
  }
  return flags;
}

}  // namespace

// The key is the first kPasswordCompareLength characters upper-cased, so case is ignored and
// anything typed past that length does not matter.
std::string PasswordKey(std::string_view typed) {
  std::string key = UpperCase(typed.substr(0, kPasswordCompareLength));
  return key;
}

std::string PasswordComment(std::string_view typed) {
  std::string key = PasswordKey(typed);
  // The comment holds the key, not the typed text, and the temporary key is wiped once copied; the
  // result is cut to 80 characters.
  std::string comment =
      std::string("[ ") + kProgramName + " " + kProgramVersion + "] User Password: \"" + key + "\"";
  Wipe(key);
  comment.resize(std::min(comment.size(), kCommentCapacity));
  return comment;
}

void RunCallbackLogin(Door& door, const CallbackNumber& number) {
  door.step = RunStep::kCallbackLogin;
  const int tries = door.config.PasswordTries();
  // Only the CRC of the stored password is compared; the password itself is never taken from the
  // record here.
  const std::uint32_t expected = door.exitInfo->Record().ExitUser().UserPasswordCrc();
  std::vector<std::size_t> tryLengths;
  for (int attempt = 1;; ++attempt) {
    std::string typed = ReadPassword(door, attempt);
    std::string key = PasswordKey(typed);
    // The CRC is taken of the key, so a password typed in lower case or with extra characters past
    // the compare length still matches.
    const bool right = TextCrc(key) == expected;
    // Each try's key length is kept for the failure notice. On success the typed text goes on to
    // LoginSucceeded, which does not return; otherwise it is wiped before the next try.
    tryLengths.push_back(key.size());
    Wipe(key);
    if (right) {
      LoginSucceeded(door, typed, number.local);
    }
    Wipe(typed);
    // With tries set to 3, attempts 1 and 2 get the retry message and the third wrong answer ends
    // the call; a setting below 1 still allows one try.
    if (attempt >= tries) {
      LoginFailed(door, tryLengths);
    }
    Say(door, "  Wrong, Please try again.");
  }
}

void CommitUpgrade(Door& door, GridColumn column, std::string_view logText) {
  // The old level is read before the upgrade so the ending can record both the old and the new
  // level.
  const int oldLevel = std::as_const(*door.exitInfo).Record().ExitUser().UserSecurity();
  try {
    // A write failure does not come back here: UpgradeNotWritten rethrows the IoError, so nothing
    // below runs and no verified ending is recorded.
    UpgradeAccess(door, column);
  } catch (const IoError& error) {
    UpgradeNotWritten(door, error);
  }
  RunOutcome verified =
      RunOutcome::Verified(static_cast<int>(column), oldLevel,
                           std::as_const(*door.exitInfo).Record().ExitUser().UserSecurity());
  verified.byText = door.verification.verifiedByText;
  RecordEnding(door, std::move(verified));
  if (!logText.empty()) {
    LogEvent(door, logText);
  }
  if (door.config.KeepsSecurityLevel(column)) {
    LogEvent(door, " - Security level kept at " +
                       std::to_string(door.exitInfo->Record().ExitUser().UserSecurity()) +
                       ": no new level is set for " + std::string(GridColumnName(column)) +
                       " callers.");
  }
  try {
    // The upgrade is already written at this point, so a failure to log the numbers is only noted
    // in the log.
    AppendNumberLog(door.io.files, NumberFilesOf(door), CallerNumbersOf(door));
  } catch (const IoError& error) {
    LogEvent(door, std::string(" - Number not logged (") + error.what() + ").");
  }
  if (door.config.PostWelcomeMessage()) {
    SendWelcomeMessage(door);
  }
}

void UpgradeAccess(Door& door, GridColumn column) {
  const ConfigRecord& config = door.config;
  UserView user = door.exitInfo->Record().ExitUser();
  // Security level and the four flag sets change only when the column asks for it; the group below
  // is set in every case, and the subscription date only for a positive number of days.
  if (config.UpdateSecurityFlags(column)) {
    if (!config.KeepsSecurityLevel(column)) {
      user.SetUserSecurity(config.NewSecurityLevel(column));
    }
    for (int set = 1; set <= 4; ++set) {
      user.SetUserFlags(set - 1,
                        ChangedFlags(user.UserFlags(set - 1), config.GridFlags(column, set)));
    }
  }
  user.SetUserGroup(config.NewUserGroup(column));
  if (const int days = config.SubscriptionDays(column); days > 0) {
    user.SetUserSubDate(DateAfterDays(door.io.clock, days));
  }
  // Changes made through the view are written out only here; an IoError from this write reaches
  // CommitUpgrade.
  door.exitInfo->WriteExitInfo();
}

void SendWelcomeMessage(Door& door) {
  const std::string& home = door.caller.homePath;
  const int language = door.exitInfo->Record().ExitUser().UserLanguage();
  // The user's language number picks WELCOME.<n> in the home path, with WELCOME.0 as the fallback;
  // when neither exists no message is posted.
  std::string file = home + "WELCOME." + IntToStr(language);
  if (!FileExists(door.io.files, file)) {
    file = home + "WELCOME.0";
    if (!FileExists(door.io.files, file)) {
      return;
    }
  }
  PostDoorMessage(door, file, "Welcome to " + door.config.BbsName() + "!",
                  door.config.MessageSenderName(), door.caller.callerName);
}

}  // namespace zvk
