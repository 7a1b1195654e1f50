// The verification from the menu choice to its end, on the fake platform with
// the simulated modem and caller: every outcome, with EXITINFO.BBS,
// DIALED.DAT, the log and the posted messages read back from disk.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "door/records/number_checks.h"
#include "door/records/user_record.h"
#include "door/support/verification_rig.h"
#include "door/verify/event_log.h"
#include "door/verify/verification.h"
#include "shared/io_error.h"

namespace zvk {
namespace {

using test::BoardUser;
using test::DialOutcome;
using test::MessageBody;
using test::VerificationRig;
using Events = std::vector<std::string>;

// Every field offset passed to UserBytes is relative to the caller's user record. Adding this base
// turns it into an absolute byte offset into EXITINFO.BBS, the same numbering Differences reports.
constexpr std::size_t kUser = ExitInfo::kUserOffset;
// The event that most runs log first, when the caller picks 555-123-4567, the rig's first number.
// Tests that reach the number choice compare LogEvents against it.
constexpr char kChose[] = " - User chose number: 555-123-4567";
// The goodbye screen's text, trailing blank included. Refusals must show it; the long-distance
// auto-upgrade and the modemless ending must not.
constexpr char kGoodbye[] = "Thank You For Using Zarvik v0.50 ";
// Sender of every SysOp notice; OnlyNotice checks the header against it.
constexpr char kNoticeSender[] = "Callback Manager";
constexpr char kSysOp[] = "System Operator";
// The start of every press-a-key prompt of the refusals and the long-distance ends.
constexpr char kPressAKey[] = " Press a key";

// The byte offsets where two records differ.
std::set<std::size_t> Differences(const ExitInfo& before, const ExitInfo& after) {
  // Every offset from 0 to kSize - 1 is compared, so a change anywhere in the record shows up. An
  // empty set means byte-for-byte equal. For example, flagging an account for deletion yields the
  // single offset kUser + user_field::kAttribute.
  std::set<std::size_t> offsets;
  for (std::size_t at = 0; at < ExitInfo::kSize; ++at) {
    if (before.U8(at) != after.U8(at)) {
      offsets.insert(at);
    }
  }
  return offsets;
}

// Offsets of a field of the caller's user record inside EXITINFO.BBS.
std::set<std::size_t> UserBytes(std::size_t field, std::size_t width) {
  // With width 2 and field user_field::kSecurity, the set is {kUser + kSecurity, kUser + kSecurity
  // + 1}, both bytes of the security level.
  std::set<std::size_t> offsets;
  for (std::size_t at = 0; at < width; ++at) {
    offsets.insert(kUser + field + at);
  }
  return offsets;
}

// Plain substring test. An empty part is always found, since find of an empty string returns 0.
bool Has(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

// The fixture gives each test one fresh rig_. Tests that loop over cases build a separate
// VerificationRig per case, so no case sees files or settings left by another.
class VerificationFlowTest : public ::testing::Test {
 protected:
  // The one notice posted: its subject and body, after checking the header.
  std::pair<std::string, std::string> OnlyNotice() {
    // Uses EXPECT rather than ASSERT so the test goes on after a wrong count. With no message it
    // returns an empty subject and body, so the caller's comparisons still run and fail with a
    // readable difference. It also requires that NoticeFileLeft reports false after posting.
    const auto messages = rig_.Messages();
    EXPECT_EQ(messages.size(), 1u);
    if (messages.empty()) {
      return {};
    }
    EXPECT_EQ(messages[0].whoFrom, kNoticeSender);
    EXPECT_EQ(messages[0].whoTo, kSysOp);
    EXPECT_FALSE(rig_.NoticeFileLeft());
    return {messages[0].subject, MessageBody(messages[0])};
  }

  void ExpectRecordUnchanged() {
    // Compares against the copy of the record the rig kept before the run; an empty difference set
    // means no action wrote to the caller's record.
    EXPECT_EQ(Differences(rig_.original, rig_.ExitInfoOnDisk()), std::set<std::size_t>{});
  }

  void ExpectOnlyChanged(const std::set<std::size_t>& fields) {
    // The size check comes first, so a file that grew or was cut short fails even when the
    // compared bytes agree.
    EXPECT_EQ(rig_.harness.ReadFile(VerificationRig::kExitInfo).size(), ExitInfo::kSize);
    const std::set<std::size_t> changed = Differences(rig_.original, rig_.ExitInfoOnDisk());
    // A subset test, not equality: a listed byte may keep its value. A lock-out from security 10
    // to 0, for example, may change only the low byte of the two-byte field.
    for (const std::size_t at : changed) {
      EXPECT_TRUE(fields.contains(at)) << "byte " << at << " changed";
    }
    // Without this, an action that wrote nothing at all would pass as "only the allowed bytes
    // changed".
    EXPECT_FALSE(changed.empty());
  }

  void RefusedWithGoodbye() {
    // A refusal ends at the goodbye screen and never touches the line. No modem command is sent
    // and DTR is never dropped.
    EXPECT_TRUE(Has(rig_.Shown(), kGoodbye));
    EXPECT_TRUE(rig_.harness.line.Commands().empty());
    EXPECT_EQ(rig_.harness.line.DtrDrops(), 0);
  }

  VerificationRig rig_;
};

TEST_F(VerificationFlowTest, ASecurityAboveTheExemptionLevelLeavesAtOnce) {
  // Security 11 against level 10: strictly above the level, which the next test shows is the
  // condition for exemption.
  rig_.config.SetExemptionLevel(10);
  rig_.SetSecurity(11);
  // Start of the fake monotonic clock, used to check that the exempt message is held on screen for
  // at least 2000 ms before returning.
  const platform::Millis start = rig_.harness.clock.Monotonic();

  EXPECT_EQ(rig_.RunVerification(), 0);

  const std::string shown = rig_.Shown();
  EXPECT_TRUE(Has(shown,
                  "\r\n\r\n According to our records you are exempted! Returning to\r\n"
                  " Noname BBS ... "));
  EXPECT_FALSE(Has(shown, "available numbers"));
  EXPECT_GE(rig_.harness.clock.Monotonic() - start, 2000);
  // An exempt run logs no event of its own; only the closing line records it.
  EXPECT_EQ(rig_.LogEvents(), Events{});
  EXPECT_EQ(rig_.ClosingEvent(), " - Run ended: exempt; caller: \"John Smith\"");
  ExpectRecordUnchanged();
  EXPECT_TRUE(rig_.Messages().empty());
}

// Boundary case: a security equal to the exemption level does not exempt. The caller goes on to
// choose a number and, being long distance here, ends unverified.
TEST_F(VerificationFlowTest, ASecurityEqualToTheExemptionLevelIsVerified) {
  rig_.config.SetExemptionLevel(10);
  rig_.SetSecurity(10);
  rig_.harness.CallerAnswers(std::string(VerificationRig::kWhichNumber), "1");
  rig_.harness.CallerAnswers(kPressAKey, "x");

  EXPECT_EQ(rig_.RunVerification(), 0);

  EXPECT_FALSE(Has(rig_.Shown(), "exempted"));
  EXPECT_EQ(rig_.LogEvents(), (Events{kChose, " - LD caller not verified."}));
}

TEST_F(VerificationFlowTest, TheNumberChoiceOffersBothNumbersAndLogsTheChosenOne) {
  struct Case {
    std::string keys;
    std::string chosen;
  };
  // Keys per case: "2" picks the second number. "1" picks the first. Two escapes leave the first,
  // default choice. The ANSI cursor-down sequence ESC [ B followed by Enter moves to and picks the
  // second.
  for (const Case& c : {Case{"2", "555-765-4321"}, Case{"1", "555-123-4567"},
                        Case{"\x1B\x1B", "555-123-4567"}, Case{"\x1B[B\r", "555-765-4321"}}) {
    // A new rig each round, so each keystroke script meets a fresh prompt and an empty log.
    VerificationRig rig;
    rig.harness.CallerAnswers(std::string(VerificationRig::kWhichNumber), c.keys);
    rig.harness.CallerAnswers(kPressAKey, "x");
    EXPECT_EQ(rig.RunVerification(), 0);
    EXPECT_TRUE(Has(rig.Shown(),
                    " According to our records here on Noname BBS, these are\r\n"
                    " your available numbers. Which do you wish to use?\r\n\r\n"
                    " (555-123-4567)"));
    // at(0) throws if nothing was logged, which gtest records as a failure of this case.
    EXPECT_EQ(rig.LogEvents().at(0), " - User chose number: " + c.chosen) << c.keys;
  }
}

TEST_F(VerificationFlowTest, IdenticalNumbersAskNothingButAreLogged) {
  // Both numbers are the same, so the list is still shown but no choice is asked. The single
  // number is logged as chosen.
  rig_.SetNumbers("555-123-4567", "555-123-4567");
  rig_.harness.CallerAnswers(kPressAKey, "x");

  EXPECT_EQ(rig_.RunVerification(), 0);

  const std::string shown = rig_.Shown();
  EXPECT_TRUE(Has(shown, " your available numbers."));
  EXPECT_FALSE(Has(shown, "Which do you wish to use?"));
  EXPECT_EQ(rig_.LogEvents().at(0), kChose);
}

TEST_F(VerificationFlowTest, ANumberOutOfTheNorthAmericanFormIsRefused) {
  // With the warning on, the format refusal also posts a notice; no action is configured, so the
  // record stays unchanged.
  rig_.config.SetWarnWrongFormat(true);
  // The chosen first number uses blanks instead of hyphens, which the xxx-xxx-xxxx form rejects.
  rig_.SetNumbers("555 123 4567", "555-765-4321");
  rig_.harness.CallerAnswers(std::string(VerificationRig::kWhichNumber), "1");
  rig_.harness.CallerAnswers(kPressAKey, "x");

  EXPECT_EQ(rig_.RunVerification(), 0);

  EXPECT_TRUE(Has(rig_.Shown(),
                  "\r\n\r\n Your number is not in the standard North American format "
                  "(xxx-xxx-xxxx).\r\n Please contact SysOp about this.\r\n\r\n Press a key ... "));
  EXPECT_EQ(rig_.LogEvents(), (Events{" - User chose number: 555 123 4567",
                                      " - Number is not in North American format."}));
  EXPECT_EQ(rig_.ClosingEvent(),
            " - Run ended: refused: number not in North American format; caller: \"John Smith\"");
  ExpectRecordUnchanged();
  const auto [subject, body] = OnlyNotice();
  EXPECT_EQ(subject, "Phone Number Error");
  EXPECT_EQ(body,
            "**** Zarvik Error ******************************************************** \r\n"
            "\r\n"
            "An error has occurred with John Smith's phone number.\r\n"
            "The number entered is NOT in standard North American format.\r\n"
            "\r\n"
            "The number the user selected for callback was: 555 123 4567\r\n"
            "\r\n");
  RefusedWithGoodbye();
}

TEST_F(VerificationFlowTest, OnlyTheChosenNumberNeedsTheNorthAmericanForm) {
  struct Case {
    std::string data;
    std::string voice;
    std::string choice;
    bool refused;
  };
  // Only the chosen number is checked against xxx-xxx-xxxx. The unhyphenated voice number passes
  // when the valid first number is chosen (case 1) and is refused when chosen itself (case 2). No
  // hyphens, a leading "1-" and blanks are each refused.
  const Case cases[] = {
      {"555-123-4567", "5557654321", "1", false},  {"555-123-4567", "5557654321", "2", true},
      {"5551234567", "555-765-4321", "1", true},   {"1-555-123-4567", "555-765-4321", "1", true},
      {"555 123 4567", "555-765-4321", "1", true},
  };
  for (const Case& c : cases) {
    VerificationRig rig;
    rig.SetNumbers(c.data, c.voice);
    rig.harness.CallerAnswers(std::string(VerificationRig::kWhichNumber), c.choice);
    rig.harness.CallerAnswers(kPressAKey, "x");
    EXPECT_EQ(rig.RunVerification(), 0);
    // Has yields a bool, so the refusal text must appear exactly when the case expects a refusal.
    EXPECT_EQ(Has(rig.Shown(), "North American format"), c.refused) << c.data << " " << c.choice;
    // The Warn toggle is off: no notice.
    EXPECT_TRUE(rig.Messages().empty());
  }
}

TEST_F(VerificationFlowTest, ANumberThatWouldCommandTheModemIsRefusedInAnyFormat) {
  // Some also fail the North American form; those that pass it (such as
  // 555-CALL-NOW or 555-123-45;Z) are refused for what they hold.
  const std::string injected[] = {"555-1234;ATZ", "555|ATH",    "+++",        "555-CALL-NOW",
                                  "555-123-45;Z", "1+555-1234", "555\r\nATH", "",
                                  "555-123-4567,"};
  // Run every number with the North American check both off and on; the dial check must stop each
  // one either way.
  for (const bool usaFormat : {false, true}) {
    for (const std::string& number : injected) {
      VerificationRig rig;
      rig.config.SetUsaNumberFormat(usaFormat);
      rig.config.SetWarnWrongFormat(true);
      // Both numbers are the same, so no choice is asked and the injected text is the one checked.
      rig.SetNumbers(number, number);
      rig.SetLocalCalls({{"", ""}, {"5", "5"}});
      rig.harness.CallerAnswers(kPressAKey, "x");

      EXPECT_EQ(rig.RunVerification(), 0) << number;

      const std::string shown = rig.Shown();
      // The heart of the test: not one command or dial string may reach the line for any of these
      // numbers.
      EXPECT_TRUE(rig.harness.line.Commands().empty()) << number;
      EXPECT_TRUE(rig.harness.line.Dialled().empty()) << number;
      EXPECT_TRUE(Has(shown, kGoodbye)) << number;
      // With the form check on, a number that fails it is refused for its format first; only then
      // is the dial-check refusal text not required.
      if (usaFormat && !NumberFormatOk(number)) {
        EXPECT_TRUE(Has(shown, "North American format")) << number;
        continue;
      }
      EXPECT_TRUE(Has(shown,
                      "\r\n\r\n Your number holds characters that cannot be dialled. Only "
                      "digits, blanks,\r\n hyphens, parentheses and one leading + may be used "
                      "in a phone number.\r\n Please contact SysOp about this.\r\n\r\n"
                      " Press a key ... "))
          << number;
      // The dial-check event is the last one logged, after the chosen-number line.
      EXPECT_EQ(rig.LogEvents().back(), " - Number holds characters that cannot be dialled.");
      const auto messages = rig.Messages();
      ASSERT_EQ(messages.size(), 1u) << number;
      EXPECT_EQ(messages[0].subject, "Phone Number Error");
      // Only the start of the body is fixed; the number itself follows in caret form, which the
      // next test checks.
      EXPECT_TRUE(Has(MessageBody(messages[0]),
                      "The number entered holds characters that a modem must not be sent:\r\n"
                      "only digits, blanks, hyphens, parentheses and one leading + are "
                      "dialled.\r\n\r\nThe number the user selected for callback was: "))
          << number;
    }
  }
}

TEST_F(VerificationFlowTest, ControlCharactersOfANumberAreShownInCaretFormInLogAndNotice) {
  // Form check off, so the control characters reach the dial check and its notice instead of a
  // format refusal.
  rig_.config.SetUsaNumberFormat(false);
  rig_.config.SetWarnWrongFormat(true);
  rig_.SetNumbers("555\r\n- x", "555\r\n- x");
  rig_.harness.CallerAnswers(kPressAKey, "x");

  EXPECT_EQ(rig_.RunVerification(), 0);

  // Caret form: carriage return shows as ^M and line feed as ^J, so "555\r\n- x" becomes "555^M^J-
  // x". Log and notice never hold a raw line break.
  EXPECT_EQ(rig_.LogEvents().at(0), " - User chose number: 555^M^J- x");
  const auto [subject, body] = OnlyNotice();
  EXPECT_TRUE(Has(body, "The number the user selected for callback was: 555^M^J- x\r\n"));
}

TEST_F(VerificationFlowTest, UsualNumbersPassTheDialCheckWithoutTheNorthAmericanForm) {
  // Parentheses, blanks, one leading + and bare digits all pass the dial check once the North
  // American form is off.
  for (const std::string number : {"(555) 123-4567", "+1 555 123 4567", "5551234567"}) {
    VerificationRig rig;
    rig.config.SetUsaNumberFormat(false);
    rig.SetNumbers(number, number);
    // Each pair is a prefix and its replacement. The second entry swaps the number's first two
    // characters for "9,", so "(555) 123-4567" is dialled as "9,555) 123-4567".
    rig.SetLocalCalls({{"", ""}, {number.substr(0, 2), "9,"}});
    rig.CallerConsents();
    rig.harness.line.ScriptDial(DialOutcome::Connect());
    rig.CallerLogsIn({"secret"});

    EXPECT_EQ(rig.RunVerification(), 0) << number;

    // Exactly one dial, prefixed by "T", carrying the table's "9," even though a comma in the
    // caller's own number is refused above.
    ASSERT_EQ(rig.harness.line.Dialled().size(), 1u) << number;
    // The local table's replacement is the SysOp's and may hold modem codes.
    EXPECT_EQ(rig.harness.line.Dialled()[0], "T9," + number.substr(2)) << number;
  }
}

TEST_F(VerificationFlowTest, AForbiddenSegmentAppliesItsActionAndNotifies) {
  // Both lines are segments; the second has blanks around it. The notice names it as "765-", so
  // blanks are trimmed. It matches the second number 555-765-4321 although the caller chose the
  // first, so both numbers are checked against the file.
  rig_.harness.WriteFile("C:\\ZARVIK\\PHONENUM.CTL", "900-\r\n  765-  \r\n");
  rig_.config.SetActionBadNumber(AccountAction::kMarkForDeletion);
  rig_.harness.CallerAnswers(std::string(VerificationRig::kWhichNumber), "1");
  rig_.harness.CallerAnswers(kPressAKey, "x");

  EXPECT_EQ(rig_.RunVerification(), 0);

  EXPECT_TRUE(Has(rig_.Shown(),
                  "\r\n\r\n Sorry, this number either in whole or part has been defined as "
                  "unacceptable.\r\n Please contact the SysOp about this. Press a key ... "));
  EXPECT_EQ(rig_.LogEvents(), Events{kChose});
  EXPECT_EQ(rig_.ClosingEvent(),
            " - Run ended: refused: number defined as unacceptable; caller: \"John Smith\"");
  // Flagging for deletion touches a single byte, the attribute, and sets its lowest bit, as the
  // next line checks.
  ExpectOnlyChanged(UserBytes(user_field::kAttribute, 1));
  EXPECT_EQ(rig_.ExitInfoOnDisk().ExitUser().UserAttribute() & 1, 1);
  const auto [subject, body] = OnlyNotice();
  EXPECT_EQ(subject, "Bad Phone Number");
  EXPECT_EQ(body,
            "**** Zarvik Error ******************************************************** \r\n"
            "\r\n"
            "An error has occurred with John Smith's phone number.\r\n"
            "\r\n"
            "The numbers that the user entered originally: 555-123-4567\r\n"
            "                                              555-765-4321\r\n"
            "   The segment found in the control file was: 765-\r\n"
            "\r\n"
            "The account has been flagged for deletion.\r\n"
            "\r\n");
  RefusedWithGoodbye();
}

TEST_F(VerificationFlowTest, APreviouslyCalledNumberAppliesItsActionAndNotifies) {
  // DIALED.DAT entries: a name padded to 40 columns ("Jane Doe" is 8 characters plus 32 blanks)
  // then a number. A continuation line carries 40 blanks then another number.
  rig_.harness.WriteFile(VerificationRig::kNumberLog,
                         std::string("Jane Doe") + std::string(32, ' ') + "555-765-4321\r\n" +
                             std::string(40, ' ') + "555-000-0000\r\n");
  rig_.config.SetActionPreviouslyCalled(AccountAction::kLockOut);
  // The caller picks the second number, the one Jane Doe's line holds, so the check finds it as
  // previously called.
  rig_.harness.CallerAnswers(std::string(VerificationRig::kWhichNumber), "2");
  rig_.harness.CallerAnswers(kPressAKey, "x");

  EXPECT_EQ(rig_.RunVerification(), 0);

  EXPECT_TRUE(Has(rig_.Shown(),
                  "\r\n\r\n Sorry, this number has been logged as previously called. Please "
                  "contact\r\n the SysOp about this. Press a key ... "));
  EXPECT_EQ(rig_.LogEvents(),
            (Events{" - User chose number: 555-765-4321", " - Number was previously called."}));
  EXPECT_EQ(rig_.ClosingEvent(),
            " - Run ended: refused: number previously called; caller: \"John Smith\"");
  // A lock-out writes only the two security bytes, leaving security 0.
  ExpectOnlyChanged(UserBytes(user_field::kSecurity, 2));
  EXPECT_EQ(rig_.ExitInfoOnDisk().ExitUser().UserSecurity(), 0);
  const auto [subject, body] = OnlyNotice();
  EXPECT_EQ(subject, "Previously Called Phone Number");
  // The notice lists the chosen number first (555-765-4321), then the other, and names the
  // matching logged number.
  EXPECT_EQ(body,
            "**** Zarvik Error ******************************************************** \r\n"
            "\r\n"
            "An error has occurred with John Smith's phone number.\r\n"
            "At least one of the numbers entered has been previously called.\r\n"
            "\r\n"
            "The numbers that the user entered originally: 555-765-4321\r\n"
            "                                              555-123-4567\r\n"
            "       The number that was previously called: 555-765-4321\r\n"
            "\r\n"
            "The account has been locked out; security level is now 0.\r\n"
            "\r\n");
  RefusedWithGoodbye();
}

TEST_F(VerificationFlowTest, AnotherUsersNumberAppliesItsActionAndNotifies) {
  // The other user's second number equals the caller's first, 555-123-4567, which the caller
  // chooses.
  rig_.SetOtherUsers({BoardUser{"Mary Major", "555-000-1111", "555-123-4567"}});
  rig_.config.SetWarnDuplicateNumber(true);
  rig_.harness.CallerAnswers(std::string(VerificationRig::kWhichNumber), "1");
  // This refusal uses the rig's own press-a-key prompt, "Press A Key To Continue", not kPressAKey.
  rig_.harness.CallerAnswers(std::string(VerificationRig::kPressAKey), "x");

  EXPECT_EQ(rig_.RunVerification(), 0);

  EXPECT_TRUE(Has(rig_.Shown(),
                  " Scanning Userfile ... \r\n\r\n Your phone number is listed as someone "
                  "elses! Please contact SysOp to\r\n correct this problem.\r\n\r\n"
                  " Press A Key To Continue ... "));
  EXPECT_EQ(rig_.LogEvents(),
            (Events{kChose, " - Number is listed as someone elses (Mary Major)."}));
  EXPECT_EQ(rig_.ClosingEvent(),
            " - Run ended: refused: number listed as someone else's; caller: \"John Smith\"");
  // Action 0: nothing is written.
  ExpectRecordUnchanged();
  const auto [subject, body] = OnlyNotice();
  EXPECT_EQ(subject, "Another User's Phone Number");
  EXPECT_TRUE(Has(body,
                  "At least one of the numbers entered belongs to another user.\r\n\r\n"
                  "The numbers that the user entered originally: 555-123-4567\r\n"
                  "                                              555-765-4321\r\n"
                  " The user to whom one of the numbers belongs: Mary Major\r\n\r\n"
                  "The user account settings remain unaltered.\r\n\r\n"));
  RefusedWithGoodbye();
}

TEST_F(VerificationFlowTest, WithEveryWarningOffNothingIsPostedButActionsApply) {
  // Mary Major's first number matches the caller's chosen one.
  rig_.SetOtherUsers({BoardUser{"Mary Major", "555-123-4567", ""}});
  rig_.config.SetWarnDuplicateNumber(false);
  // Lock-out is applied although the duplicate warning is off: the warning decides only whether a
  // notice is posted.
  rig_.config.SetActionDuplicateNumber(AccountAction::kLockOut);
  rig_.harness.CallerAnswers(std::string(VerificationRig::kWhichNumber), "1");
  rig_.harness.CallerAnswers(std::string(VerificationRig::kPressAKey), "x");

  EXPECT_EQ(rig_.RunVerification(), 0);

  EXPECT_TRUE(rig_.Messages().empty());
  EXPECT_FALSE(rig_.NoticeFileLeft());
  EXPECT_EQ(rig_.ExitInfoOnDisk().ExitUser().UserSecurity(), 0);
}

TEST_F(VerificationFlowTest, ALongDistanceCallerIsUpgradedWithoutCallbackWhenAllowed) {
  rig_.config.SetAutoValidateLd(true);
  // With "X-......" the record's first flag byte reads 0x01 after the upgrade, as checked further
  // down.
  rig_.config.SetLdAutoUpgradeFlags(1, "X-......");
  rig_.config.SetNewSecurityLevel(GridColumn::kLdAutoUpgrade, 50);
  rig_.config.SetNewUserGroup(GridColumn::kLdAutoUpgrade, 7);
  // The welcome template's %FIRSTNAME% is filled from the caller's name, so "John Smith" gives
  // "Hello John!".
  rig_.harness.WriteFile("C:\\ZARVIK\\WELCOME.0", "Hello %FIRSTNAME%!\r\n");
  rig_.harness.CallerAnswers(std::string(VerificationRig::kWhichNumber), "1");
  rig_.harness.CallerAnswers(" Press a key to return to the BBS ...", "x");

  EXPECT_EQ(rig_.RunVerification(), 0);

  EXPECT_TRUE(Has(rig_.Shown(),
                  " Scanning Userfile ... \r\n\r\n"
                  " According to our records your phone number is NOT a local call from\r\n"
                  " Noname BBS.\r\n\r\n"
                  " The SysOp has authorized you for immediate access upgrade, and your "
                  "account\r\n will be reviewed shortly to ensure accurate information.\r\n\r\n"
                  " Press a key to return to the BBS ..."));
  EXPECT_EQ(rig_.LogEvents(), (Events{kChose, " - LD caller auto-verified."}));
  EXPECT_EQ(rig_.ClosingEvent(),
            " - Run ended: verified in column 2 (LD AutoUpgrade); security: 10 -> 50; caller: "
            "\"John Smith\"");
  // Both numbers are logged. The name line, padded to 40 columns ("John Smith" plus 30 blanks),
  // holds 555-765-4321 and the continuation line holds 555-123-4567.
  EXPECT_EQ(rig_.NumberLogText(), "John Smith" + std::string(30, ' ') + "555-765-4321\r\n" +
                                      std::string(40, ' ') + "555-123-4567\r\n");
  const ExitInfo after = rig_.ExitInfoOnDisk();
  EXPECT_EQ(after.ExitUser().UserSecurity(), 50);
  EXPECT_EQ(after.ExitUser().UserGroup(), 7);
  EXPECT_EQ(after.ExitUser().UserFlags(0), 0x01);
  const auto messages = rig_.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].subject, "Welcome to Noname BBS!");
  EXPECT_EQ(messages[0].whoTo, "John Smith");
  EXPECT_EQ(MessageBody(messages[0]), "Hello John!\r\n");
  // An upgrade returns to the BBS without the goodbye screen and without using the modem.
  EXPECT_FALSE(Has(rig_.Shown(), kGoodbye));
  EXPECT_TRUE(rig_.harness.line.Commands().empty());
}

TEST_F(VerificationFlowTest, ALongDistanceCallerIsLeftToTheSysOpOtherwise) {
  rig_.config.SetWarnNoAutoVerify(true);
  // Fields run year, month, day, hour, minute and three more. Hour 0, minute 7 shows in the notice
  // as "0:07a on 12-15-1996".
  rig_.harness.clock.SetNow({1996, 12, 15, 0, 7, 0, 0, 0});
  rig_.harness.CallerAnswers(std::string(VerificationRig::kWhichNumber), "1");
  rig_.harness.CallerAnswers(kPressAKey, "x");

  EXPECT_EQ(rig_.RunVerification(), 0);

  EXPECT_TRUE(Has(rig_.Shown(),
                  " According to our records your phone number is NOT a local call from\r\n"
                  " Noname BBS.\r\n\r\n"
                  " The SysOp will have to manually upgrade your account.\r\n\r\n"
                  " Press a key to return to the BBS ..."));
  EXPECT_EQ(rig_.LogEvents(), (Events{kChose, " - LD caller not verified."}));
  EXPECT_EQ(rig_.ClosingEvent(),
            " - Run ended: left for manual verification: long-distance caller; number: "
            "\"555-123-4567\"; caller: \"John Smith\"");
  ExpectRecordUnchanged();
  // Nothing was verified, so DIALED.DAT stays empty.
  EXPECT_EQ(rig_.NumberLogText(), "");
  const auto [subject, body] = OnlyNotice();
  EXPECT_EQ(subject, "Manual Verification Required");
  EXPECT_EQ(body,
            "**** Zarvik Notice ******************************************************* \r\n"
            "\r\n"
            "John Smith attempted verification at 0:07a on 12-15-1996.\r\n"
            "However this user is a LD caller, and LD auto validation is not enabled.\r\n"
            "\r\n");
}

TEST_F(VerificationFlowTest, ALongDistanceCallerOutsideTheCallbackHoursIsSentAway) {
  // Thursday 14:10; call-backs from 18:00 to 20:00.
  rig_.harness.clock.SetNow({1996, 3, 14, 14, 10, 0, 0, 4});
  // Slots are half hours counted from 1. Slot n starts at (n - 1) × 30 minutes, so slot 37 starts
  // at 1080 min = 18:00 and slot 40 ends at 40 × 30 = 1200 min = 20:00. This gives the "between
  // 18:00 and 20:00" shown.
  rig_.SetCallbackSlots({37, 38, 39, 40});
  rig_.config.SetAutoValidateLd(true);  // no effect with call-backs on
  rig_.config.SetWarnOutOfHours(true);
  rig_.harness.CallerAnswers(std::string(VerificationRig::kWhichNumber), "1");
  // At 14:10 no slot is open yet, so the caller is sent away with the window of today's slots.
  rig_.harness.CallerAnswers(kPressAKey, "x");

  EXPECT_EQ(rig_.RunVerification(), 0);

  EXPECT_TRUE(Has(rig_.Shown(),
                  " Sorry, you are a long-distance caller, and Zarvik can't verify you at this\r\n"
                  " time. Please call back between 18:00 and 20:00, and Zarvik will verify "
                  "you.\r\n\r\n Press a key to continue ... "));
  EXPECT_EQ(rig_.LogEvents(),
            (Events{kChose, " - LD verification failed, not scheduled callback time."}));
  EXPECT_EQ(rig_.ClosingEvent(),
            " - Run ended: refused: long-distance caller outside the call-back hours; caller: "
            "\"John Smith\"");
  ExpectRecordUnchanged();
  const auto [subject, body] = OnlyNotice();
  EXPECT_EQ(subject, "No Callback Hours Enabled");
  // 14:10 is shown in the notice on a 12-hour clock as "2:10p".
  EXPECT_EQ(body,
            "**** Zarvik Notice ******************************************************* \r\n"
            "\r\n"
            "John Smith attempted verification at 2:10p on 03-14-1996.\r\n"
            "However this user is a LD caller, and at the time of execution there\r\n"
            "were no callback timeslots enabled.\r\n"
            "\r\n");
  RefusedWithGoodbye();
}

TEST_F(VerificationFlowTest, ACallbackWindowToMidnightEndsAt2400) {
  rig_.harness.clock.SetNow({1996, 3, 14, 14, 10, 0, 0, 4});
  // Slots 47 and 48 run from 46 × 30 = 1380 min = 23:00 to 48 × 30 = 1440 min, shown as 24:00
  // rather than 00:00.
  rig_.SetCallbackSlots({47, 48});
  rig_.harness.CallerAnswers(std::string(VerificationRig::kWhichNumber), "1");
  rig_.harness.CallerAnswers(kPressAKey, "x");

  EXPECT_EQ(rig_.RunVerification(), 0);

  EXPECT_TRUE(Has(rig_.Shown(),
                  " time. Please call back between 23:00 and 24:00, and Zarvik will verify "
                  "you.\r\n"));
}

TEST_F(VerificationFlowTest, NoCallbackSlotLeftTodaySaysSo) {
  rig_.harness.clock.SetNow({1996, 3, 14, 19, 5, 0, 0, 4});
  // Slots 37 and 38 cover 18:00 to 19:00. At 19:05 both are past, so the "no slots left today"
  // message replaces the window.
  rig_.SetCallbackSlots({37, 38});
  rig_.harness.CallerAnswers(std::string(VerificationRig::kWhichNumber), "1");
  rig_.harness.CallerAnswers(kPressAKey, "x");

  EXPECT_EQ(rig_.RunVerification(), 0);

  EXPECT_TRUE(Has(rig_.Shown(),
                  " time. There are no scheduled call back slots left today.\r\n\r\n"
                  " Press a key to continue ... "));
  // No notice here, as the out-of-hours warning was not turned on.
  EXPECT_TRUE(rig_.Messages().empty());
}

TEST_F(VerificationFlowTest, ALongDistanceCallerInTheCallbackHoursIsCalledWithThePrefix) {
  // 18:15 falls inside slot 37 (18:00–18:30), so the long-distance caller is called back rather
  // than refused.
  rig_.harness.clock.SetNow({1996, 3, 14, 18, 15, 0, 0, 4});
  rig_.SetCallbackSlots({37, 38, 39, 40});
  // Long-distance and local columns get different levels, so the final 70 shows which column the
  // upgrade used.
  rig_.config.SetNewSecurityLevel(GridColumn::kLdVerified, 70);
  rig_.config.SetNewSecurityLevel(GridColumn::kLocalVerified, 60);
  rig_.CallerConsents();
  rig_.harness.line.ScriptDial(DialOutcome::Connect());
  rig_.CallerLogsIn({"secret"});

  EXPECT_EQ(rig_.RunVerification(), 0);

  EXPECT_TRUE(Has(rig_.Shown(), " We will be calling you back at:\r\n\r\n 1-555-123-4567.\r\n"));
  // The long-distance number is dialled with "1-" before it, as also shown to the caller.
  EXPECT_EQ(rig_.harness.line.Dialled(), std::vector<std::string>{"T1-555-123-4567"});
  EXPECT_EQ(rig_.ExitInfoOnDisk().ExitUser().UserSecurity(), 70);
}

TEST_F(VerificationFlowTest, ALocalNumberIsCalledAsTheTableRewritesIt) {
  // Both prefixes match 555-123-4567. The dialled string "T123-4567" is what the number becomes
  // after the "555-123-" entry's replacement.
  rig_.SetLocalCalls({{"555-", ""}, {"555-123-", "123-"}});
  rig_.config.SetNewSecurityLevel(GridColumn::kLocalVerified, 60);
  // The hang-up flag is set on the long-distance column only, so a local upgrade must not hang up;
  // the last checks prove it.
  rig_.config.SetHangUpAfterUpgrade(GridColumn::kLdVerified, true);
  rig_.CallerConsents();
  rig_.harness.line.ScriptDial(DialOutcome::Connect());
  rig_.CallerLogsIn({"secret"});

  EXPECT_EQ(rig_.RunVerification(), 0);

  const std::string shown = rig_.Shown();
  EXPECT_TRUE(Has(shown,
                  " We will be calling you back at:\r\n\r\n 123-4567.\r\n\r\n"
                  " Press A Key To Continue ... "));
  EXPECT_TRUE(Has(shown,
                  " 123-4567 is the number that Zarvik will be calling. \r\n"
                  " Does it look correct to call you in Springfield, Il? "));
  EXPECT_EQ(rig_.harness.line.Dialled(), std::vector<std::string>{"T123-4567"});
  EXPECT_EQ(rig_.LogEvents(),
            (Events{kChose, " - Connection re-established.", " - Security access upgraded."}));
  EXPECT_EQ(rig_.ClosingEvent(),
            " - Run ended: verified in column 1 (Local Verified); security: 10 -> 60; caller: "
            "\"John Smith\"");
  EXPECT_EQ(rig_.ExitInfoOnDisk().ExitUser().UserSecurity(), 60);
  // The local column's hang-up setting counts, not the long-distance one.
  EXPECT_FALSE(Has(shown, "will terminate the connection"));
  EXPECT_TRUE(Has(shown, "  Now returning to Noname BBS ... "));
}

TEST_F(VerificationFlowTest, ALocalEmsiCallerIsUpgradedWithoutCallback) {
  // The number is local and EMSI auto-validation is on, so the upgrade needs no callback at all.
  rig_.SetLocalCalls({{"555-", ""}});
  rig_.SetEmsi(true);
  rig_.config.SetAutoValidateEmsi(true);
  // Welcome posting is off, so no message is posted although WELCOME.0 exists.
  rig_.config.SetPostWelcomeMessage(false);
  rig_.config.SetNewSecurityLevel(GridColumn::kLocalVerified, 60);
  rig_.harness.WriteFile("C:\\ZARVIK\\WELCOME.0", "Hello\r\n");
  rig_.harness.CallerAnswers(std::string(VerificationRig::kWhichNumber), "1");
  rig_.harness.CallerAnswers(" Press a key to return to the BBS ...", "x");

  EXPECT_EQ(rig_.RunVerification(), 0);

  EXPECT_TRUE(Has(rig_.Shown(),
                  " According to our records you have logged in using EMSI.\r\n\r\n"
                  " The SysOp has authorized you for immediate access upgrade, and your "
                  "account\r\n will be reviewed shortly to ensure accurate information.\r\n\r\n"
                  " Press a key to return to the BBS ..."));
  EXPECT_EQ(rig_.LogEvents(), Events{kChose});
  EXPECT_EQ(rig_.ExitInfoOnDisk().ExitUser().UserSecurity(), 60);
  // The number is still logged to DIALED.DAT on this upgrade.
  EXPECT_NE(rig_.NumberLogText(), "");
  EXPECT_TRUE(rig_.Messages().empty());
  EXPECT_TRUE(rig_.harness.line.Commands().empty());
}

TEST_F(VerificationFlowTest, ALongDistanceEmsiCallerIsTreatedAsAnyLongDistanceCaller) {
  // EMSI auto-validation applies to local callers only. A long-distance EMSI caller gets the
  // ordinary long-distance result and no record change.
  rig_.SetEmsi(true);
  rig_.config.SetAutoValidateEmsi(true);
  rig_.harness.CallerAnswers(std::string(VerificationRig::kWhichNumber), "1");
  rig_.harness.CallerAnswers(kPressAKey, "x");

  EXPECT_EQ(rig_.RunVerification(), 0);

  EXPECT_EQ(rig_.LogEvents(), (Events{kChose, " - LD caller not verified."}));
  ExpectRecordUnchanged();
}

TEST_F(VerificationFlowTest, NoToEitherQuestionReturnsToTheMenu) {
  // Question 1 is the "does it look correct" prompt, refused with "n". For question 2, two escapes
  // pass the first prompt and "N" refuses the second.
  for (const int question : {1, 2}) {
    VerificationRig rig;
    rig.SetLocalCalls({{"555-", ""}});
    rig.harness.CallerAnswers(std::string(VerificationRig::kWhichNumber), "1");
    rig.harness.CallerAnswers(std::string(VerificationRig::kPressAKey), "x");
    if (question == 1) {
      rig.harness.CallerAnswers("Springfield, Il? ", "n");
    } else {
      rig.harness.CallerAnswers("Springfield, Il? ", "\x1B\x1B");
      rig.harness.CallerAnswers(std::string(VerificationRig::kSecondQuestion), "N");
    }

    // nullopt, not 0, marks a return to the menu rather than an ended run.
    EXPECT_EQ(rig.RunVerification(), std::nullopt) << question;

    // The readiness question appears only when the first question was passed.
    EXPECT_EQ(Has(rig.Shown(), "Are you ready to proceed?"), question == 2);
    EXPECT_TRUE(rig.harness.line.Commands().empty());
    EXPECT_EQ(rig.LogEvents(), Events{kChose});
    EXPECT_EQ(Differences(rig.original, rig.ExitInfoOnDisk()), std::set<std::size_t>{});
  }
}

TEST_F(VerificationFlowTest, DisplayFilesReplaceTheBuiltInExplanations) {
  rig_.SetLocalCalls({{"555-", ""}});
  // The literal is split after \x06 so the D is not read as a further hex digit of the escape. The
  // expected answer prompt shows this code pair becoming the number to be called, 123-4567.
  rig_.harness.WriteFile("C:\\ZARVIK\\CALL1.ANS",
                         "First \x06"
                         "D screen\r\n");
  rig_.harness.WriteFile("C:\\ZARVIK\\CALL2.ANS", "Second screen\r\n");
  rig_.harness.CallerAnswers(std::string(VerificationRig::kWhichNumber), "1");
  rig_.harness.CallerAnswers(std::string(VerificationRig::kPressAKey), "x");
  // "y" to the first screen, "n" to the second, so the run goes back to the menu after the second
  // screen.
  rig_.harness.CallerAnswers("First 123-4567 screen\r\n", "y");
  rig_.harness.CallerAnswers("Second screen\r\n", "n");

  EXPECT_EQ(rig_.RunVerification(), std::nullopt);

  const std::string shown = rig_.Shown();
  EXPECT_FALSE(Has(shown, "Phone number formats"));
  EXPECT_FALSE(Has(shown, "is now ready to call your modem"));
  // The file's text replaces the built-in explanation, and the YES/NO choice follows it directly.
  EXPECT_TRUE(Has(shown, "Second screen\r\n(YES) (NO)"));
}

TEST_F(VerificationFlowTest, NoCarrierAfterTheDialBackLeavesWithTheDialBackAction) {
  rig_.SetLocalCalls({{"555-", ""}});
  // One attempt, answered with NO ANSWER, ends the callback at once.
  rig_.config.SetCallAttempts(1);
  rig_.config.SetActionDialbackFailed(AccountAction::kMarkForDeletion);
  rig_.CallerConsents();
  rig_.harness.line.ScriptDial(DialOutcome::Failure("NO ANSWER"));

  EXPECT_EQ(rig_.RunVerification(), 0);

  EXPECT_EQ(rig_.LogEvents(), Events{kChose});
  EXPECT_EQ(rig_.ClosingEvent(),
            " - Run ended: call-back failed; modem answer: \"NO ANSWER\"; attempts: 1; caller: "
            "\"John Smith\"");
  // The dial-back failure action, flag for deletion, is the only change: the attribute byte.
  ExpectOnlyChanged(UserBytes(user_field::kAttribute, 1));
  EXPECT_FALSE(Has(rig_.Shown(), "Press ENTER"));
  // No notice is posted for this failure here.
  EXPECT_TRUE(rig_.Messages().empty());
}

TEST_F(VerificationFlowTest, WithoutAModemTheCallerIsLeftToTheSysOpAndNoCommandIsSent) {
  rig_.SetLocalCalls({{"555-", ""}});
  rig_.config.SetWarnNoAutoVerify(true);
  // The caller types what a modem would answer. A door that treated the line as a modem could take
  // this for a connection, so the checks below require that no AT command or escape sequence is
  // ever sent.
  rig_.harness.line.SetHasModem(false);
  rig_.harness.CallerAnswers(std::string(VerificationRig::kWhichNumber), "1");
  // A caller who answers as a modem would.
  rig_.harness.CallerAnswers(kPressAKey, "OK\rCONNECT 38400\r");

  EXPECT_EQ(rig_.RunVerification(), 0);

  EXPECT_TRUE(Has(rig_.Shown(),
                  " This line has no modem to call you back with, so Zarvik can't verify you\r\n"
                  " by callback. The SysOp will have to manually upgrade your account.\r\n\r\n"
                  " Press a key to return to the BBS ..."));
  // One ending: back to the BBS without the goodbye screen's own farewell.
  EXPECT_FALSE(Has(rig_.Shown(), kGoodbye));
  EXPECT_FALSE(Has(rig_.Shown(), "Returning To The BBS"));
  // Without a modem the door never drops DTR either.
  EXPECT_EQ(rig_.harness.line.DtrDrops(), 0);
  EXPECT_FALSE(Has(rig_.harness.line.FromDoor(), "AT"));
  EXPECT_FALSE(Has(rig_.harness.line.FromDoor(), "+++"));
  EXPECT_EQ(rig_.LogEvents(),
            (Events{kChose, " - No modem on the caller's line, caller not verified."}));
  EXPECT_EQ(rig_.ClosingEvent(),
            " - Run ended: left for manual verification: line without a modem; number: "
            "\"555-123-4567\"; caller: \"John Smith\"");
  ExpectRecordUnchanged();
  // The caller was not verified, so DIALED.DAT is not written.
  EXPECT_EQ(rig_.NumberLogText(), "");
  const auto [subject, body] = OnlyNotice();
  EXPECT_EQ(subject, "Manual Verification Required");
  EXPECT_TRUE(Has(body,
                  "However this user called on a line without a modem, so no callback\r\n"
                  "could be made.\r\n"));
}

TEST_F(VerificationFlowTest, TheCallbackLoginFailureIsNotifiedWithTheLengthsOfTheTries) {
  rig_.SetLocalCalls({{"555-", ""}});
  rig_.config.SetActionFailedPassword(AccountAction::kMarkForDeletion);
  rig_.CallerConsents();
  rig_.harness.line.ScriptDial(DialOutcome::Connect());
  // Three tries of lengths 7, 7 and 1, as the notice lists them; the singular "character" for the
  // third.
  rig_.CallerLogsIn({"hunter2", "letmein", "x"});

  EXPECT_EQ(rig_.RunVerification(), 0);

  EXPECT_EQ(rig_.LogEvents(),
            (Events{kChose, " - Connection re-established.", " - User failed password check."}));
  EXPECT_EQ(rig_.ClosingEvent(), " - Run ended: wrong password; tries: 3; caller: \"John Smith\"");
  ExpectOnlyChanged(UserBytes(user_field::kAttribute, 1));
  const auto [subject, body] = OnlyNotice();
  EXPECT_EQ(subject, "Password Failures");
  EXPECT_EQ(body,
            "**** Zarvik Notice ******************************************************* \r\n"
            "\r\n"
            "John Smith attempted verification at 9:05a on 03-14-1996.\r\n"
            "However this user failed all password attempts after callback was\r\n"
            "successfully completed. Lengths of the passwords attempted:\r\n"
            "\r\n"
            "             Attempt #1: 7 characters\r\n"
            "             Attempt #2: 7 characters\r\n"
            "             Attempt #3: 1 character\r\n"
            "\r\n"
            "The account has been flagged for deletion.\r\n"
            "\r\n");
  // Neither spelling of either password may appear in the log, in EXITINFO.BBS or in the message
  // text file.
  for (const std::string secret : {"HUNTER2", "hunter2", "LETMEIN", "letmein"}) {
    EXPECT_FALSE(Has(rig_.harness.LogText(), secret));
    EXPECT_FALSE(Has(rig_.harness.ReadFile(VerificationRig::kExitInfo), secret));
    EXPECT_FALSE(Has(rig_.harness.ReadFile("C:\\RA\\MSGBASE\\MSGTXT.BBS"), secret));
  }
}

// The log on a file system that is full: every line fails as it is written.
// The events it would have held still lead to their account action and
// notice; the lost lines are kept for standard error at the end of the run.
TEST(VerificationLogFullTest, TheActionAndTheNoticeStillHappen) {
  // Each case sets up a different refusal. setUp is a plain function pointer, which the
  // captureless lambdas below convert to.
  struct Case {
    const char* name;
    void (*setUp)(VerificationRig&);
    const char* lostEvent;
    const char* subject;
  };
  const Case cases[] = {
      {"failed password",
       [](VerificationRig& rig) {
         rig.SetLocalCalls({{"555-", ""}});
         rig.config.SetActionFailedPassword(AccountAction::kLockOut);
         rig.config.SetWarnFailedPassword(true);
         rig.CallerConsents();
         rig.harness.line.ScriptDial(DialOutcome::Connect());
         rig.CallerLogsIn({"hunter2", "letmein", "x"});
       },
       " - User failed password check.", "Password Failures"},
      {"another user's number",
       [](VerificationRig& rig) {
         rig.SetOtherUsers({BoardUser{"Mary Major", "555-123-4567", ""}});
         rig.config.SetActionDuplicateNumber(AccountAction::kLockOut);
         rig.config.SetWarnDuplicateNumber(true);
         rig.harness.CallerAnswers(std::string(VerificationRig::kWhichNumber), "1");
         rig.harness.CallerAnswers(std::string(VerificationRig::kPressAKey), "x");
       },
       " - Number is listed as someone elses (Mary Major).", "Another User's Phone Number"},
      {"previously called",
       [](VerificationRig& rig) {
         rig.harness.WriteFile(VerificationRig::kNumberLog,
                               std::string(40, ' ') + "555-123-4567\r\n");
         rig.config.SetActionPreviouslyCalled(AccountAction::kLockOut);
         rig.config.SetWarnPreviouslyCalled(true);
         rig.harness.CallerAnswers(std::string(VerificationRig::kWhichNumber), "1");
         rig.harness.CallerAnswers(kPressAKey, "x");
       },
       " - Number was previously called.", "Previously Called Phone Number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VerificationRig rig;
    c.setUp(rig);
    // Reopening the log on /dev/full makes every write fail with "no space". The log is open from
    // the first event on, so all lines of the run are lost.
    rig.door.log.CloseLog();
    rig.door.log.OpenLog("/dev/full");

    // The log's closing line fails too: the run ends with that file error.
    std::optional<std::string> endedWith;
    try {
      rig.RunVerification();
    } catch (const IoError& error) {
      endedWith = error.what();
    }

    // The closing log line fails last and ends the run with an IoError naming /dev/full. By then
    // the action and notice are already stored.
    EXPECT_TRUE(endedWith && Has(*endedWith, "/dev/full")) << endedWith.value_or("no error");
    // Each case's lock-out still lowers security to 0 and the notice reports it, despite every log
    // write failing.
    EXPECT_EQ(rig.ExitInfoOnDisk().ExitUser().UserSecurity(), 0);
    const auto messages = rig.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].subject, c.subject);
    EXPECT_TRUE(Has(MessageBody(messages[0]), "security level is now 0."));
    const std::vector<std::string>& lost = rig.door.log.LostLines();
    ASSERT_FALSE(lost.empty());
    // Each lost line records why it was lost, then the line itself after "):".
    EXPECT_TRUE(Has(lost.front(), "log line not written (cannot write /dev/full: "));
    // The first event of the run, the chosen number, is the first lost line.
    EXPECT_TRUE(lost.front().ends_with("): - User chose number: 555-123-4567")) << lost.front();
    // The case's refusal event is the last lost line, not the closing line, which ends the run
    // with the error instead.
    EXPECT_TRUE(lost.back().ends_with(std::string("):") + c.lostEvent)) << lost.back();
  }
}

TEST(VerificationLogFullTest, ALineThatCannotBeWrittenIsShownOnTheLocalScreen) {
  VerificationRig rig;
  rig.door.log.CloseLog();
  rig.door.log.OpenLog("/dev/full");

  // One event written directly, outside a run, to isolate the on-screen report.
  LogEvent(rig.door, " - Number was previously called.");

  bool shown = false;
  // The message may be on any of the 25 rows of the local screen, so every row is searched.
  for (int row = 1; row <= 25; ++row) {
    shown =
        shown || Has(rig.harness.LocalRow(row), " Log line not written: cannot write /dev/full");
  }
  EXPECT_TRUE(shown);
  // Exactly one lost line for exactly one failed write.
  EXPECT_EQ(rig.door.log.LostLines().size(), 1u);
}

TEST_F(VerificationFlowTest, InLocalModeTheSecondYesLeadsStraightToThePassword) {
  // Local mode: no remote caller and no line to call back on.
  VerificationRig rig({.remote = false});
  rig.SetLocalCalls({{"555-", ""}});
  rig.config.SetNewSecurityLevel(GridColumn::kLocalVerified, 20);
  // In local mode the keys come from the SysOp's keyboard.
  rig.harness.LocalKeysAt(100, "1");
  rig.harness.LocalKeysAt(10000, "x");
  rig.harness.LocalKeysAt(20000, "y");
  rig.harness.LocalKeysAt(30000, "y");
  rig.harness.LocalKeysAt(40000, "secret\r");

  EXPECT_EQ(rig.RunVerification(), 0);

  EXPECT_EQ(rig.LogEvents(),
            (Events{kChose, " - Connection re-established.", " - Security access upgraded."}));
  // The second yes goes straight to the password, so the line is never used.
  EXPECT_EQ(rig.harness.line.LineCalls(), 0);
  // A local-mode upgrade still writes DIALED.DAT.
  EXPECT_NE(rig.NumberLogText(), "");
}

}  // namespace
}  // namespace zvk
