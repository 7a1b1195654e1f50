// How a run of the door ended, and the one log line that says so. Every
// ending records its outcome here before the door ends; the door's exit
// writes it as the run's closing line, and the SysOp's log report reads the
// same lines back with the same table of texts.
//
// A closing line's event text reads
//   " - Run ended: " phrase { "; " key ": " value }
// where the phrase names the ending (and its variant: the column of an
// upgrade, the reason of a refusal), and each value is a number, a word from
// this module or a quoted text. A quoted text is a caller's or a modem's
// text in caret form with every double quote doubled, so that no text can
// break or forge a line.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zvk {

enum class RunEnd {
  kNone,  // still running
  kVerified,
  kExempt,
  kRefused,
  kCallbackFailed,
  kTextFailed,
  kWrongPassword,
  kLostCarrier,
  kTimeLimit,
  kInactivity,
  kSignal,
  kManual,
  kSysOpAbort,
  kQuit,
  kStartupStop,
  kFileError,
  kReturned,  // back to the BBS without any other ending recorded
};

// The variants: the grid column (1-3) of an upgrade, one of these for a
// refusal or a manual verification, 0 for the other endings.
enum Refusal {
  kWrongFormat = 1,
  kUndialable,
  kForbiddenSegment,
  kPreviouslyCalled,
  kOtherUsersNumber,
  kOutOfHours,
};
enum ManualReason {
  kLongDistance = 1,
  kNoModem,
  kTextNumberRefused,
  kTextLimitNumber,
  kTextLimitCaller,
  kTextLimitDaily,
  kTextDeclined,
};
// How a verification by text message failed.
enum TextFailure { kWrongCode = 1, kCodeExpired, kTextNotSent };
enum QuitKind { kQuitPlain = 0, kQuitLockedOut, kQuitLoggedOff };

// Where in the door a run was when it ended (shown for a lost carrier).
enum class RunStep {
  kStartup,
  kIntroduction,
  kMainMenu,
  kVerification,
  kTutorial,
  kInformation,
  kCallbackLogin,
};

struct RunOutcome {
  RunEnd kind = RunEnd::kNone;
  int variant = 0;
  // Details, each written only for the endings that have it.
  int oldLevel = 0;  // verified: security before and after
  int newLevel = 0;
  std::string modemAnswer;   // call-back failed: the modem's last answer
  std::string senderAnswer;  // text not sent: the sender's words
  bool byText = false;       // verified: the number was proved by a text message
  int count = 0;             // attempts of a failed call-back, tries of a wrong password
  RunStep step = RunStep::kStartup;
  int signal = 0;
  std::string number;  // left for manual verification: the number chosen
  std::string text;    // start-up stop: its message; file error: what failed
  std::string caller;  // the caller's name, empty before start-up knew it

  static RunOutcome Verified(int column, int oldLevel, int newLevel);
  static RunOutcome Refused(Refusal reason);
  static RunOutcome CallbackFailed(std::string_view modemAnswer, int attempts);
  static RunOutcome TextFailed(TextFailure failure, std::string_view senderAnswer = {});
  static RunOutcome WrongPassword(int tries);
  static RunOutcome Manual(ManualReason reason, std::string_view number);
  static RunOutcome StartupStopped(std::string_view message);
  static RunOutcome Simple(RunEnd kind, int variant = 0);
};

// The closing line's event text (it begins with " - ").
std::string ClosingEvent(const RunOutcome& outcome);

// Reads an event text written by ClosingEvent back; nothing for any other
// event, or for a closing event this version cannot read.
std::optional<RunOutcome> ParseClosingEvent(std::string_view event);

// One measure of the log report: an ending (with its variant, -1 for any)
// and the row's label.
struct OutcomeMeasure {
  RunEnd kind;
  int variant;
  std::string_view label;
};
// The report's rows after "Runs", in order.
const std::vector<OutcomeMeasure>& OutcomeMeasures();

// The text of a caller's or modem's text in a closing line, and back.
std::string QuotedText(std::string_view text);

}  // namespace zvk
