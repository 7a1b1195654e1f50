/*
 * Builds the SysOp's notices as values of a kind, a subject and body lines, and turns them into
 * one posted message. NoticeText puts a head line and an empty line before the body, and
 * PostSysOpNotice hands that text and the subject to PostDoorText, with this module's sender and
 * the SysOp as recipient. The three number notices share one layout through NumberNotice: what
 * occurred, an optional reason, the entered numbers, what was found, and the account action. The
 * other builders list their lines directly, and the action lines come from the config at the
 * moment each notice is built.
 */
#include "door/verify/sysop_notices.h"

#include "door/records/dialable_number.h"
#include "door/records/door_posting.h"
#include "door/screens/screens.h"
#include "shared/dates.h"
#include "shared/text_helpers.h"

namespace zvk {
namespace {

// Every notice line, the head included, ends with CR LF.
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kSender = "Callback Manager";
// Both heads follow "**** " and the program name; only the word differs between an error and a
// notice.
constexpr std::string_view kErrorHead =
    " Error ******************************************************** ";
constexpr std::string_view kNoticeHead =
    " Notice ******************************************************* ";
// The second ENTERED line lines its number up under the first one's.
constexpr std::size_t kEnteredIndent = 46;
// Indents each attempt line of the password-failure notice.
constexpr std::size_t kTryIndent = 13;

std::string Occurred(const Door& door) {
  return "An error has occurred with " + door.caller.callerName + "'s phone number.";
}

// Takes the time and date from the door's clock when the notice is built, not when the attempt
// began.
std::string Attempted(Door& door) {
  return door.caller.callerName + " attempted verification at " + TimeText12(door.io.clock) +
         " on " + DateText(door.io.clock) + ".";
}

// The prefix of the first line is exactly 46 characters, which is where kEnteredIndent comes from.
void AddEntered(const Door& door, std::vector<std::string>& body) {
  body.push_back("The numbers that the user entered originally: " +
                 VisibleText(door.verification.chosenNumber));
  body.push_back(std::string(kEnteredIndent, ' ') + VisibleText(door.verification.otherNumber));
}

// Adds one line for each of the three actions, then an empty line that closes the body; any other
// value adds only the empty line.
void AddAction(AccountAction action, std::vector<std::string>& body) {
  switch (action) {
    case AccountAction::kDoNothing:
      body.emplace_back("The user account settings remain unaltered.");
      break;
    case AccountAction::kMarkForDeletion:
      body.emplace_back("The account has been flagged for deletion.");
      break;
    case AccountAction::kLockOut:
      body.emplace_back("The account has been locked out; security level is now 0.");
      break;
  }
  body.emplace_back();
}

// The body of N2-N4: what was found, between the numbers and the action.
SysOpNotice NumberNotice(Door& door, std::string subject, std::string_view reason,
                         std::string foundLine, AccountAction action) {
  // An empty reason, as BadNumberNotice passes, leaves out the reason line instead of adding a
  // blank one.
  SysOpNotice notice{NoticeKind::kError, std::move(subject), {Occurred(door)}};
  if (!reason.empty()) {
    notice.body.emplace_back(reason);
  }
  notice.body.emplace_back();
  AddEntered(door, notice.body);
  notice.body.push_back(std::move(foundLine));
  notice.body.emplace_back();
  AddAction(action, notice.body);
  return notice;
}

// Numbers the attempts from 1; for example, index 2 with length 1 gives 13 blanks then "Attempt
// #2: 1 character", and any other length says "characters".
std::string TryLine(std::size_t index, std::size_t length) {
  return std::string(kTryIndent, ' ') + "Attempt #" + IntToStr(static_cast<std::int64_t>(index)) +
         ": " + IntToStr(static_cast<std::int64_t>(length)) +
         (length == 1 ? " character" : " characters");
}

}  // namespace

// The two line ends after the head give the head line and then one empty line before the body.
std::string NoticeText(const SysOpNotice& notice) {
  std::string text = std::string("**** ") + kProgramName +
                     std::string(notice.kind == NoticeKind::kError ? kErrorHead : kNoticeHead);
  text += kLineEnd;
  text += kLineEnd;
  for (const std::string& line : notice.body) {
    text += line;
    text += kLineEnd;
  }
  return text;
}

void PostSysOpNotice(Door& door, const SysOpNotice& notice) {
  // The posting goes out under kSender, to whatever name the config gives for the SysOp.
  PostDoorText(door, NoticeText(notice), notice.subject, kSender, door.config.SysOpName());
}

// Only the chosen number is shown here, since the format check concerns that number alone.
SysOpNotice WrongFormatNotice(Door& door) {
  return {NoticeKind::kError,
          "Phone Number Error",
          {Occurred(door), "The number entered is NOT in standard North American format.", "",
           "The number the user selected for callback was: " +
               VisibleText(door.verification.chosenNumber),
           ""}};
}

SysOpNotice UndialableNumberNotice(Door& door) {
  return {NoticeKind::kError,
          "Phone Number Error",
          {Occurred(door), "The number entered holds characters that a modem must not be sent:",
           "only digits, blanks, hyphens, parentheses and one leading + are dialled.", "",
           "The number the user selected for callback was: " +
               VisibleText(door.verification.chosenNumber),
           ""}};
}

SysOpNotice BadNumberNotice(Door& door, std::string_view segment) {
  // Each found-line label is padded to 46 characters, like the entered-numbers lines, so the
  // segment lines up under the two numbers.
  return NumberNotice(door, "Bad Phone Number", "",
                      "   The segment found in the control file was: " + VisibleText(segment),
                      door.config.ActionBadNumber());
}

SysOpNotice PreviouslyCalledNotice(Door& door, std::string_view loggedNumber) {
  // The leading blanks bring this label to the same 46 columns as the entered numbers.
  return NumberNotice(door, "Previously Called Phone Number",
                      "At least one of the numbers entered has been previously called.",
                      "       The number that was previously called: " + VisibleText(loggedNumber),
                      door.config.ActionPreviouslyCalled());
}

SysOpNotice DuplicateNumberNotice(Door& door, std::string_view otherUser) {
  // One leading blank makes this label 46 characters as well.
  return NumberNotice(door, "Another User's Phone Number",
                      "At least one of the numbers entered belongs to another user.",
                      " The user to whom one of the numbers belongs: " + VisibleText(otherUser),
                      door.config.ActionDuplicateNumber());
}

// These notice-kind bodies carry no account action: the account is left for the SysOp.
SysOpNotice NoAutoVerifyNotice(Door& door) {
  return {NoticeKind::kNotice,
          "Manual Verification Required",
          {Attempted(door),
           "However this user is a LD caller, and LD auto validation is not enabled.", ""}};
}

SysOpNotice NoModemNotice(Door& door) {
  return {NoticeKind::kNotice,
          "Manual Verification Required",
          {Attempted(door), "However this user called on a line without a modem, so no callback",
           "could be made.", ""}};
}

SysOpNotice OutOfHoursNotice(Door& door) {
  return {NoticeKind::kNotice,
          "No Callback Hours Enabled",
          {Attempted(door), "However this user is a LD caller, and at the time of execution there",
           "were no callback timeslots enabled.", ""}};
}

// An error kind with no action line; the sender's or writer's error text is made visible before it
// is shown.
SysOpNotice UpgradeNotWrittenNotice(Door& door, std::string_view error) {
  return {NoticeKind::kError,
          "Upgrade Not Written",
          {Attempted(door),
           "The caller was verified, but the upgrade could not be written:", VisibleText(error), "",
           "The caller keeps the old access, and the number was not logged in DIALED.DAT,",
           "so the caller may verify again.", ""}};
}

// The wording depends on verifiedByText, which the text-message path sets before the login; the
// action comes from the failed-password setting.
SysOpNotice PasswordFailuresNotice(Door& door, std::span<const std::size_t> tryLengths) {
  SysOpNotice notice{NoticeKind::kNotice, "Password Failures", {Attempted(door)}};
  if (door.verification.verifiedByText) {
    notice.body.emplace_back("However this user failed all password attempts after the number was");
    notice.body.emplace_back("verified by text message. Lengths of the passwords attempted:");
  } else {
    notice.body.emplace_back("However this user failed all password attempts after callback was");
    notice.body.emplace_back("successfully completed. Lengths of the passwords attempted:");
  }
  notice.body.emplace_back();
  // Lists only the length of each try, numbered from 1, in the order they were given.
  for (std::size_t index = 0; index < tryLengths.size(); ++index) {
    notice.body.push_back(TryLine(index + 1, tryLengths[index]));
  }
  notice.body.emplace_back();
  AddAction(door.config.ActionFailedPassword(), notice.body);
  return notice;
}

// The why lines are moved into the body in order, followed by one closing empty line.
SysOpNotice TextManualNotice(Door& door, std::vector<std::string> why) {
  SysOpNotice notice{NoticeKind::kNotice, "Manual Verification Required", {Attempted(door)}};
  for (std::string& line : why) {
    notice.body.push_back(std::move(line));
  }
  notice.body.emplace_back();
  return notice;
}

// Uses the dial-back failure action, so a failed text ends like a failed call-back.
SysOpNotice TextFailedNotice(Door& door, std::string why, std::string_view sentTo) {
  SysOpNotice notice{
      NoticeKind::kNotice,
      "Text Verification Failed",
      {Attempted(door), "However this user's number could not be verified by text message:",
       VisibleText(why), "", "The code was sent to: " + VisibleText(sentTo), ""}};
  AddAction(door.config.ActionDialbackFailed(), notice.body);
  return notice;
}

}  // namespace zvk
