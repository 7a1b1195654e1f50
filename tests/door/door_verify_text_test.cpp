// The verification by text message on a line without a modem, on the fake
// platform with a fake sender: every ending of the road, with EXITINFO.BBS,
// DIALED.DAT, TEXTED.DAT, the log and the notices read back from disk, and
// the code looked for everywhere it must not be.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "door/records/user_record.h"
#include "door/support/verification_rig.h"
#include "door/verify/verification.h"

namespace zvk {
namespace {

using test::MessageBody;
using test::VerificationRig;
using Events = std::vector<std::string>;

constexpr char kChose[] = " - User chose number: 555-123-4567";
constexpr char kSentTo[] = " - Code sent by text message to +15551234567.";
constexpr char kVerified[] = " - Number verified by text message.";
constexpr char kOffer[] = "ESC returns to the menu.";
constexpr char kCodePrompt[] = "  Code: ";
constexpr char kTexted[] = "C:\\ZARVIK\\TEXTED.DAT";
constexpr char kPressAKey[] = " Press a key to return to the BBS ...";
constexpr platform::Millis kSecond = 1000;

bool Has(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

std::size_t Lines(const std::string& text) {
  std::size_t count = 0;
  for (std::size_t at = text.find("\r\n"); at != std::string::npos;
       at = text.find("\r\n", at + 2)) {
    ++count;
  }
  return count;
}

// A board with a text sender, a caller on a socket (no modem) whose numbers
// are local calls, and the helpers of a caller on the text road.
class TextRoad {
 public:
  explicit TextRoad(bool localMode = false) : rig_(test::DoorHarnessOptions{.remote = !localMode}) {
    rig_.harness.line.SetHasModem(false);
    rig_.SetLocalCalls({{"555-", ""}});
    rig_.config.SetTextSender(static_cast<std::uint8_t>(texting::TextSenderKind::kProgram));
    rig_.config.SetTextProgram("send %NUMBER% %TEXT%");
    rig_.config.SetTextCountryCode("1");
    rig_.config.SetNewSecurityLevel(GridColumn::kLocalVerified, 60);
    rig_.config.SetNewSecurityLevel(GridColumn::kLdVerified, 70);
    rig_.config.SetActionDialbackFailed(AccountAction::kMarkForDeletion);
    rig_.config.SetWarnFailedPassword(true);
    rig_.config.SetWarnNoAutoVerify(true);
    if (!localMode) {
      rig_.harness.CallerAnswers(std::string(VerificationRig::kWhichNumber), "1");
    }
  }

  void CallerWantsTheText() { rig_.harness.CallerAnswers(kOffer, "1"); }
  // At the next code prompt, after delay, the caller types what keys gives.
  void CallerTypes(std::function<std::string()> keys, platform::Millis delay = 50) {
    rig_.harness.CallerAnswersWith(kCodePrompt, std::move(keys), delay);
  }
  void CallerTypesTheCode(platform::Millis delay = 50) {
    CallerTypes([this] { return Texts().LastCode() + "\r"; }, delay);
  }
  // No call-back, so no ENTER after a reconnection: the password prompt
  // follows the code.
  void CallerLogsIn(const std::vector<std::string>& tries) {
    for (const std::string& attempt : tries) {
      rig_.harness.CallerAnswers(std::string(VerificationRig::kPasswordPrompt), attempt + "\r");
    }
  }
  test::FakeTextSender& Texts() { return rig_.harness.texts; }
  std::string Texted() const { return rig_.harness.ReadFile(kTexted); }

  // The code is nowhere but in the texts: not in the log, a notice, a file
  // of the board or the SysOp's status line.
  void ExpectCodeKept(const std::string& code) {
    ASSERT_EQ(code.size(), 6u);
    EXPECT_FALSE(Has(rig_.harness.LogText(), code));
    EXPECT_FALSE(Has(Texted(), code));
    EXPECT_FALSE(Has(rig_.NumberLogText(), code));
    for (const auto& message : rig_.Messages()) {
      EXPECT_FALSE(Has(MessageBody(message), code)) << message.subject;
    }
    EXPECT_FALSE(Has(rig_.harness.LocalRow(25), code));
  }

  std::string OnlyNotice(std::string_view subject) {
    const auto messages = rig_.Messages();
    EXPECT_EQ(messages.size(), 1u);
    if (messages.empty()) {
      return {};
    }
    EXPECT_EQ(messages[0].subject, subject);
    return MessageBody(messages[0]);
  }

  VerificationRig rig_;
};

class TextRoadTest : public ::testing::Test, protected TextRoad {};

TEST_F(TextRoadTest, TheRightCodeLeadsToThePasswordAndTheUpgrade) {
  CallerWantsTheText();
  CallerTypesTheCode();
  CallerLogsIn({"secret"});

  EXPECT_EQ(rig_.RunVerification(), 0);

  ASSERT_EQ(Texts().Sent().size(), 1u);
  EXPECT_EQ(Texts().Sent()[0].number, "15551234567");
  const std::string code = Texts().LastCode();
  EXPECT_EQ(Texts().Sent()[0].text, "Noname BBS code: " + code + " (valid 10 minutes)");
  const std::string shown = rig_.Shown();
  EXPECT_TRUE(Has(shown, "can send a code by text message to your\r\n phone at +15551234567."));
  EXPECT_TRUE(Has(shown, "  A text message with your code is on its way to +15551234567."));
  // No modem talk on this road: no call announced, no consent to a call.
  EXPECT_FALSE(Has(shown, "We will be calling you back"));
  EXPECT_FALSE(Has(shown, "ready to call your modem"));
  EXPECT_TRUE(rig_.harness.line.Commands().empty());
  EXPECT_EQ(rig_.LogEvents(),
            (Events{kChose, kSentTo, kVerified,
                    " - Security access upgraded, number verified by text message."}));
  EXPECT_EQ(rig_.ClosingEvent(),
            " - Run ended: verified in column 1 (Local Verified); security: 10 -> 60; by: text "
            "message; caller: \"John Smith\"");
  EXPECT_EQ(rig_.ExitInfoOnDisk().ExitUser().UserSecurity(), 60);
  EXPECT_NE(rig_.NumberLogText(), "");
  EXPECT_EQ(Lines(Texted()), 1u);
  EXPECT_TRUE(Has(Texted(), " 1 15551234567 John Smith\r\n"));
  ExpectCodeKept(code);
}

// The call-back hours say when the board may call; a text may go at any
// time, and the upgrade is the one the call-back would have made.
TEST_F(TextRoadTest, ALongDistanceCallerOutsideTheCallbackHoursGetsTheLongDistanceColumn) {
  rig_.SetLocalCalls({});
  rig_.SetCallbackSlots({});
  CallerWantsTheText();
  CallerTypesTheCode();
  CallerLogsIn({"secret"});

  EXPECT_EQ(rig_.RunVerification(), 0);

  EXPECT_FALSE(Has(rig_.Shown(), "can't verify you at this"));
  EXPECT_EQ(Texts().Sent().at(0).number, "15551234567");  // the record's number, no prefix
  EXPECT_EQ(rig_.ExitInfoOnDisk().ExitUser().UserSecurity(), 70);
  EXPECT_TRUE(Has(rig_.ClosingEvent(), "verified in column 3 (LD Verified)"));
}

TEST(TextRoadLocalModeTest, TheSysOpCanTryTheRoadAtTheConsole) {
  TextRoad t(true);
  // In local mode the keys come from the SysOp's keyboard.
  t.rig_.harness.LocalKeysAt(100, "1");
  t.rig_.harness.LocalKeysAt(10 * kSecond, "1");
  t.rig_.harness.clock.Schedule(
      20 * kSecond, [&t] { t.rig_.harness.LocalKeysAt(0, t.Texts().LastCode() + "\r"); });
  t.rig_.harness.LocalKeysAt(30 * kSecond, "secret\r");

  EXPECT_EQ(t.rig_.RunVerification(), 0);

  EXPECT_EQ(t.Texts().Sent().size(), 1u);
  EXPECT_EQ(t.rig_.ExitInfoOnDisk().ExitUser().UserSecurity(), 60);
}

// Every way the code can fail ends as a failed call-back does: the call-back's
// account action, its own closing line and a notice, and no upgrade.
TEST(TextRoadFailureTest, EachFailureEndsLikeAFailedCallback) {
  struct Case {
    const char* name;
    std::function<void(TextRoad&)> script;
    std::string said;
    std::string logged;
    std::string closing;
    std::string why;
  };
  const Case cases[] = {
      {"three wrong codes",
       [](TextRoad& f) {
         for (int i = 0; i < 3; ++i) {
           f.CallerTypes([&f] {
             // Right but for its last digit.
             std::string code = f.Texts().LastCode();
             code.back() = code.back() == '9' ? '0' : static_cast<char>(code.back() + 1);
             return code + "\r";
           });
         }
       },
       "  Sorry, that was the last try.", " - Wrong text message code entered 3 times.",
       " - Run ended: text verification failed: wrong code; caller: \"John Smith\"",
       "a wrong code was entered 3 times."},
      {"the code expires while the caller waits",
       [](TextRoad& f) {
         f.rig_.config.SetTextCodeMinutes(2);
         f.CallerTypesTheCode(150 * kSecond);
       },
       "  Sorry, your code has expired.", " - Text message code expired, caller not verified.",
       " - Run ended: text verification failed: code expired; caller: \"John Smith\"",
       "the code expired before it was entered."},
      {"the text is not sent",
       [](TextRoad& f) { f.Texts().FailWith("exit status 3: cannot send"); },
       "  Sorry, the text message could not be sent.",
       " - Text message not sent (exit status 3: cannot send).",
       " - Run ended: text verification failed: text not sent; sender answer: \"exit status 3: "
       "cannot send\"; caller: \"John Smith\"",
       "the text message could not be sent (exit status 3: cannot send)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextRoad f;
    f.CallerWantsTheText();
    c.script(f);
    f.rig_.harness.CallerAnswers(kPressAKey, "x");

    EXPECT_EQ(f.rig_.RunVerification(), 0);

    EXPECT_TRUE(Has(f.rig_.Shown(), c.said));
    const Events events = f.rig_.LogEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), c.logged);
    EXPECT_EQ(f.rig_.ClosingEvent(), c.closing);
    EXPECT_EQ(f.rig_.ExitInfoOnDisk().ExitUser().UserAttribute() & 1, 1) << "marked for deletion";
    EXPECT_EQ(f.rig_.ExitInfoOnDisk().ExitUser().UserSecurity(), 10);
    EXPECT_EQ(f.rig_.NumberLogText(), "");
    const std::string notice = f.OnlyNotice("Text Verification Failed");
    EXPECT_TRUE(Has(
        notice, "However this user's number could not be verified by text message:\r\n" + c.why +
                    "\r\n\r\nThe code was sent to: +15551234567\r\n\r\n"
                    "The account has been flagged for deletion.\r\n"))
        << notice;
    if (!f.Texts().Sent().empty()) {
      f.ExpectCodeKept(f.Texts().LastCode());
    }
  }
}

TEST_F(TextRoadTest, ASenderThatEchoesTheCodeHasItTakenOutOfTheLog) {
  Texts().FailWith(std::nullopt);
  CallerWantsTheText();
  // The first text goes; the resend fails with the text in its words.
  CallerTypes(
      [this] {
        Texts().FailWith("cannot send \"Noname BBS code: " + Texts().LastCode() + "\"");
        return "\r";
      },
      61 * kSecond);
  CallerTypesTheCode();
  CallerLogsIn({"secret"});

  EXPECT_EQ(rig_.RunVerification(), 0);

  EXPECT_TRUE(Has(rig_.harness.LogText(),
                  " - Code not sent again (cannot send \"Noname BBS code: ******\")."));
  ExpectCodeKept(Texts().LastCode());
  EXPECT_EQ(rig_.ExitInfoOnDisk().ExitUser().UserSecurity(), 60);
}

// One resend of the same code, not within a minute of the first text.
TEST_F(TextRoadTest, OneResendAfterAMinute) {
  CallerWantsTheText();
  CallerTypes([] { return "\r"; }, 10 * kSecond);
  CallerTypes([] { return "\r"; }, 55 * kSecond);
  CallerTypes([] { return "\r"; });
  CallerTypesTheCode();
  CallerLogsIn({"secret"});

  EXPECT_EQ(rig_.RunVerification(), 0);

  const std::string shown = rig_.Shown();
  EXPECT_TRUE(Has(shown, "  A new text can be sent in 50 seconds.")) << shown;
  EXPECT_TRUE(Has(shown, "  The code is on its way once more."));
  EXPECT_TRUE(Has(shown, "  The code has been sent twice already; no more texts can be sent."));
  ASSERT_EQ(Texts().Sent().size(), 2u);
  EXPECT_EQ(Texts().Sent()[0].text, Texts().Sent()[1].text);
  EXPECT_EQ(
      rig_.LogEvents(),
      (Events{kChose, kSentTo, " - Text asked for again after 10 seconds, too early; none sent.",
              " - Code sent again by text message to +15551234567.", kVerified,
              " - Security access upgraded, number verified by text message."}));
  EXPECT_EQ(Lines(Texted()), 2u);
  EXPECT_EQ(rig_.ExitInfoOnDisk().ExitUser().UserSecurity(), 60);
}

// A resend is a text like the first: at a limit it does not go, and the
// code the caller has stays good.
TEST_F(TextRoadTest, AResendAtALimitLeavesTheFirstCodeValid) {
  const std::string earlier =
      "1996-03-14 08:00:00 2 15551234567 A\r\n1996-03-14 08:10:00 3 15551234567 B\r\n";
  rig_.harness.WriteFile(kTexted, earlier);
  CallerWantsTheText();
  CallerTypes([] { return "\r"; }, 61 * kSecond);
  CallerTypesTheCode();
  CallerLogsIn({"secret"});

  EXPECT_EQ(rig_.RunVerification(), 0);

  EXPECT_TRUE(Has(rig_.Shown(),
                  " No more text messages can be sent to this number today.\r\n"
                  "  Your code stays valid.\r\n"));
  EXPECT_EQ(Texts().Sent().size(), 1u);
  EXPECT_EQ(rig_.LogEvents(),
            (Events{kChose, kSentTo,
                    " - Code not sent again: limit of 3 texts to this number in 24 hours reached.",
                    kVerified, " - Security access upgraded, number verified by text message."}));
  EXPECT_EQ(Lines(Texted()), 3u);
  EXPECT_EQ(rig_.ExitInfoOnDisk().ExitUser().UserSecurity(), 60);
}

// The code's prompt is a prompt like any: a caller who types nothing is
// ended by the inactivity limit (5 minutes here) before a 10-minute code
// expires, and nothing is taken from the account.
TEST_F(TextRoadTest, TheInactivityLimitHoldsAtTheCodePrompt) {
  CallerWantsTheText();
  const platform::Millis start = rig_.harness.clock.Monotonic();

  EXPECT_EQ(rig_.RunVerification(), 0);

  const platform::Millis waited = rig_.harness.clock.Monotonic() - start;
  EXPECT_GE(waited, 5 * 60 * kSecond);
  EXPECT_LT(waited, 6 * 60 * kSecond);
  EXPECT_TRUE(Has(rig_.Shown(), "* Inactivity time-out! Returning you to the BBS."));
  EXPECT_FALSE(Has(rig_.Shown(), "expired"));
  EXPECT_EQ(rig_.ExitInfoOnDisk().ExitUser().UserAttribute(), 0);
  EXPECT_TRUE(rig_.Messages().empty());
}

TEST_F(TextRoadTest, WrongEntriesBeforeTheRightCodeAreCounted) {
  CallerWantsTheText();
  CallerTypes([] { return "12x\r"; });  // not digits: only "12" reaches the field
  CallerTypesTheCode();
  CallerLogsIn({"secret"});

  EXPECT_EQ(rig_.RunVerification(), 0);

  // (The field's six blanks, drawn before the cursor went back, show here.)
  EXPECT_TRUE(Has(rig_.Shown(), "  Code:       12\r\n  That is not the code. 2 tries are left."));
  EXPECT_EQ(rig_.ExitInfoOnDisk().ExitUser().UserSecurity(), 60);
}

TEST_F(TextRoadTest, APasswordFailureAfterTheTextSaysHowTheNumberWasVerified) {
  rig_.config.SetActionFailedPassword(AccountAction::kLockOut);
  CallerWantsTheText();
  CallerTypesTheCode();
  CallerLogsIn({"wrong", "wrong", "wrong"});

  EXPECT_EQ(rig_.RunVerification(), 0);

  EXPECT_EQ(rig_.ClosingEvent(), " - Run ended: wrong password; tries: 3; caller: \"John Smith\"");
  EXPECT_TRUE(Has(OnlyNotice("Password Failures"),
                  "However this user failed all password attempts after the number was\r\n"
                  "verified by text message. Lengths of the passwords attempted:\r\n"));
}

// A caller the road cannot serve is told why and left to the SysOp: nothing
// is sent, the record is unchanged, the log says which limit.
TEST(TextRoadManualTest, CallersTheRoadCannotServeAreLeftToTheSysOp) {
  struct Case {
    const char* name;
    std::string texted;  // TEXTED.DAT before
    std::function<void(VerificationRig&)> setup;
    std::string offerKeys;  // empty: no offer is made
    std::string said;
    std::string logged;
    std::string closing;
    std::string notice;
  };
  const Case cases[] = {
      {"three texts to the number today",
       "1996-03-14 08:00:00 2 15551234567 A\r\n1996-03-14 08:10:00 3 15551234567 B\r\n"
       "1996-03-14 08:20:00 4 15551234567 C\r\n",
       nullptr, "1", " No more text messages can be sent to this number today.",
       " - Text message limit reached (3 texts to this number in 24 hours), caller not verified.",
       "left for manual verification: text limit per number reached",
       "However no text message could be sent to this user: the limit of\r\n"
       "3 texts to this number in 24 hours was reached.\r\n"},
      {"three texts for the name today",
       "1996-03-14 08:00:00 2 15550000001 JOHN SMITH\r\n1996-03-14 08:10:00 3 15550000002 John "
       "Smith\r\n1996-03-14 08:20:00 4 15550000003 john smith\r\n",
       nullptr, "1", " No more text messages can be sent for your account today.",
       " - Text message limit reached (3 texts for this caller in 24 hours), caller not verified.",
       "left for manual verification: text limit per caller reached",
       "3 texts for this caller in 24 hours was reached.\r\n"},
      {"the board's daily limit",
       "1996-03-14 08:00:00 2 15550000001 A\r\n1996-03-14 08:10:00 3 15550000002 B\r\n",
       [](VerificationRig& rig) { rig.config.SetTextDailyLimit(2); }, "1",
       " This board has sent all the text messages it may send today.",
       " - Text message limit reached (2 texts in all in 24 hours), caller not verified.",
       "left for manual verification: daily text limit reached",
       "2 texts in all in 24 hours was reached.\r\n"},
      {"a number no text can reach", "",
       [](VerificationRig& rig) { rig.config.SetTextCountryCode(""); }, "",
       " Zarvik can't send a text message to your number 555-123-4567.",
       " - Number cannot take a text message (",
       "left for manual verification: number cannot take a text message",
       "However this user's number cannot take a text message:\r\n"},
      {"the caller chooses the SysOp", "", nullptr, "2",
       " The SysOp will have to manually upgrade your account.",
       " - Caller chose manual verification over a text message.",
       "left for manual verification: caller chose it over a text",
       "However this user chose manual verification over a code by text message.\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VerificationRig rig;
    rig.harness.line.SetHasModem(false);
    rig.SetLocalCalls({{"555-", ""}});
    rig.config.SetTextSender(static_cast<std::uint8_t>(texting::TextSenderKind::kSpool));
    rig.config.SetTextCountryCode("1");
    rig.config.SetWarnNoAutoVerify(true);
    rig.config.SetActionDialbackFailed(AccountAction::kLockOut);
    if (c.setup) {
      c.setup(rig);
    }
    if (!c.texted.empty()) {
      rig.harness.WriteFile(kTexted, c.texted);
    }
    rig.harness.CallerAnswers(std::string(VerificationRig::kWhichNumber), "1");
    if (!c.offerKeys.empty()) {
      rig.harness.CallerAnswers(kOffer, c.offerKeys);
    }
    rig.harness.CallerAnswers(kPressAKey, "x");

    EXPECT_EQ(rig.RunVerification(), 0);

    EXPECT_TRUE(Has(rig.Shown(), c.said + "\r\n"));
    EXPECT_TRUE(Has(rig.Shown(), " The SysOp will have to manually upgrade your account."));
    EXPECT_TRUE(rig.LogEvents().back().starts_with(c.logged)) << rig.LogEvents().back();
    EXPECT_EQ(rig.ClosingEvent(),
              " - Run ended: " + c.closing + "; number: \"555-123-4567\"; caller: \"John Smith\"");
    EXPECT_TRUE(rig.harness.texts.Sent().empty());
    EXPECT_EQ(rig.harness.ReadFile(kTexted), c.texted);
    EXPECT_EQ(rig.ExitInfoOnDisk().ExitUser().UserSecurity(), 10);
    EXPECT_EQ(rig.ExitInfoOnDisk().ExitUser().UserAttribute(), 0);
    const auto messages = rig.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].subject, "Manual Verification Required");
    EXPECT_TRUE(Has(MessageBody(messages[0]), c.notice)) << MessageBody(messages[0]);
  }
}

TEST_F(TextRoadTest, EscAtTheOfferReturnsToTheMenuWithNothingDone) {
  rig_.harness.CallerAnswers(kOffer, "\x1B\x1B");

  EXPECT_EQ(rig_.RunVerification(), std::nullopt);

  EXPECT_EQ(rig_.LogEvents(), Events{kChose});
  EXPECT_TRUE(Texts().Sent().empty());
  EXPECT_EQ(Texted(), "");
  EXPECT_TRUE(rig_.Messages().empty());
}

// A line with a modem keeps its call-back whatever sender is set.
TEST_F(TextRoadTest, ALineWithAModemIsCalledBack) {
  rig_.harness.line.SetHasModem(true);
  rig_.harness.CallerAnswers(std::string(VerificationRig::kPressAKey), "x");
  rig_.harness.CallerAnswers("Springfield, Il? ", "n");

  EXPECT_EQ(rig_.RunVerification(), std::nullopt);

  EXPECT_FALSE(Has(rig_.Shown(), kOffer));
  EXPECT_TRUE(Texts().Sent().empty());
}

}  // namespace
}  // namespace zvk
