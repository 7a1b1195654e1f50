// The dial-back and its modem dialogue against the simulated Hayes modem:
// command strings, answers, waits, redials, the SysOp's ESC, and the dialing
// display on the local screen.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "door/support/verification_rig.h"
#include "door/verify/dial_back.h"
#include "door/verify/dialing_display.h"
#include "door/verify/modem_command.h"

namespace zvk {
namespace {

using test::DialOutcome;
using test::VerificationRig;

// The initialisation string the dial-back sends when the config sets none of its own.
constexpr char kInit[] = "ATE1M0L0H0S0=0";
constexpr char kNumber[] = "555-1234";

// Counts overlapping matches, since each search resumes one character after the previous match.
std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// Looks at the local screen every 100 ms of virtual time and keeps every new
// content of every row with the time it was first seen.
class ScreenWatch {
 public:
  // One change of one row, stamped with the virtual time of the poll that saw it.
  struct Seen {
    platform::Millis time;
    int row;
    std::string text;
  };

  // Rows are numbered from 1, so last_ has one more entry than there are rows and index 0 stays
  // unused. The first Poll records the screen as it is before the dial-back starts.
  explicit ScreenWatch(test::DoorHarness& harness) : harness_(harness) {
    last_.resize(platform::kScreenRows + 1);
    Poll();
  }

  // When a row first held text; nothing when none ever did.
  std::optional<platform::Millis> FirstSeen(std::string_view text) const {
    // seen_ grows in time order, so the first match is the earliest time the text was shown. The
    // times are only as precise as the 100 ms between polls.
    for (const Seen& seen : seen_) {
      if (seen.text.find(text) != std::string::npos) {
        return seen.time;
      }
    }
    return std::nullopt;
  }

  // The contents a row had, in order.
  std::vector<std::string> RowHistory(int row) const {
    std::vector<std::string> history;
    for (const Seen& seen : seen_) {
      if (seen.row == row) {
        history.push_back(seen.text);
      }
    }
    return history;
  }

 private:
  // A row is recorded only when it differs from its last recorded content. A content that lasts
  // less than one poll interval is never seen.
  void Poll() {
    for (int row = 1; row <= platform::kScreenRows; ++row) {
      std::string text = harness_.LocalRow(row);
      if (text != last_[static_cast<std::size_t>(row)]) {
        seen_.push_back({harness_.clock.Monotonic(), row, text});
        last_[static_cast<std::size_t>(row)] = std::move(text);
      }
    }
    // Each poll schedules the next on the harness clock, so polling goes on for as long as that
    // clock runs. The callback holds this.
    harness_.clock.Schedule(100, [this] { Poll(); });
  }

  test::DoorHarness& harness_;
  std::vector<std::string> last_;
  std::vector<Seen> seen_;
};

class DialBackTest : public ::testing::Test {
 protected:
  // start_ is taken just before the run, so Elapsed measures only the dial-back.
  std::optional<int> RunDialBack() {
    start_ = rig_.harness.clock.Monotonic();
    return rig_.harness.Run([this] { DialBack(door_, number_); });
  }
  platform::Millis Elapsed() const { return rig_.harness.clock.Monotonic() - start_; }
  std::string FromDoor() const { return rig_.harness.line.FromDoor(); }

  VerificationRig rig_;
  Door& door_ = rig_.door;
  CallbackNumber number_{kNumber, kNumber, true};
  test::SimulatedModemLine& modem_ = rig_.harness.line;
  // Declared after rig_, so the harness exists when the watch starts polling.
  ScreenWatch watch_{rig_.harness};
  platform::Millis start_ = 0;
};

TEST_F(DialBackTest, DropsTheCallerThenInitialisesAndDials) {
  modem_.ScriptDial(DialOutcome::Connect());

  EXPECT_EQ(RunDialBack(), std::nullopt);

  EXPECT_EQ(modem_.DtrDrops(), 1);
  // The caller is dropped with one DTR drop. The modem is then initialised, taken off hook with
  // ATH1, put back on hook with ATH0, and dialled with tone.
  EXPECT_EQ(modem_.Commands(), (std::vector<std::string>{kInit, "ATH1", "ATH0", "ATDT555-1234"}));
  EXPECT_TRUE(modem_.Carrier());
  EXPECT_EQ(rig_.harness.LocalRow(DialingDisplay::kMessageRow).substr(0, 65),
            "   \xDD         Connection established, waiting for remote response.");
  // The console is as it was: local echo, carrier watch and blinking back.
  EXPECT_TRUE(rig_.harness.console.Switches().ConsoleLocalOutput);
  // Window compared with a default TextWindow checks that the full screen is the window again.
  EXPECT_TRUE(rig_.harness.screen.BlinkMode());
  EXPECT_EQ(rig_.harness.screen.Window(), platform::TextWindow{});
  EXPECT_EQ(rig_.LogEvents(), std::vector<std::string>{});
}

TEST_F(DialBackTest, AModemIgnoringDtrIsHungUpWithItsEscape) {
  modem_.SetIgnoresDtr(true);
  modem_.ScriptDial(DialOutcome::Connect());

  EXPECT_EQ(RunDialBack(), std::nullopt);

  // When DTR does not hang up, one escape is sent and ATH0 comes first, before the initialisation
  // string.
  EXPECT_EQ(modem_.Escapes(), 1);
  EXPECT_EQ(modem_.Commands().front(), "ATH0");
  EXPECT_EQ(modem_.Dialled(), std::vector<std::string>{"T555-1234"});
}

TEST_F(DialBackTest, EachBarOfAnInitialisationStringEndsACommandLine) {
  // Each bar ends one command line, so three commands go out and the modem answers each one.
  rig_.config.SetModemInitString("ATZ|ATX4|AT&C1");
  modem_.ScriptDial(DialOutcome::Connect());

  EXPECT_EQ(RunDialBack(), std::nullopt);

  EXPECT_EQ(Count(FromDoor(), "ATZ\r\nATX4\r\nAT&C1\r\n"), 1u);
  EXPECT_EQ(modem_.Commands(),
            (std::vector<std::string>{"ATZ", "ATX4", "AT&C1", "ATH1", "ATH0", "ATDT555-1234"}));
}

TEST_F(DialBackTest, TheNumberGoesToTheModemAsItIsAfterTheDialString) {
  number_.toDial = "9,1-555|1234";
  modem_.ScriptDial(DialOutcome::Connect());

  EXPECT_EQ(RunDialBack(), std::nullopt);

  // A bar in the number (here from a local-table replacement) starts no
  // command line of its own.
  EXPECT_EQ(Count(FromDoor(), "ATDT9,1-555|1234\r\n"), 1u);
  EXPECT_EQ(modem_.Dialled(), std::vector<std::string>{"T9,1-555|1234"});
}

TEST_F(DialBackTest, AConnectWithASpeedEndsTheDialWaitAtOnce) {
  // The dial time is 60 s, but CONNECT comes at 15 s. An elapsed time under 15.5 s from the
  // Calling line shows the wait ends at the answer.
  rig_.config.SetDialingTime(60);
  modem_.ScriptDial(DialOutcome::Connect("14400", 15000));

  EXPECT_EQ(RunDialBack(), std::nullopt);

  const std::optional<platform::Millis> calling = watch_.FirstSeen("\xFA Calling John Smith");
  ASSERT_TRUE(calling);
  // The dial command goes out 200 ms after the line is shown.
  EXPECT_LT(Elapsed() - (*calling - start_), 15500);
  EXPECT_NE(rig_.harness.LocalRow(DialingDisplay::kTextTop + 1).find("Result : CONNECT 14400"),
            std::string::npos);
}

TEST_F(DialBackTest, ACarrierAnswerWaitsThirtySecondsForCarrierDetect) {
  rig_.config.SetCallAttempts(1);
  rig_.config.SetActionDialbackFailed(AccountAction::kLockOut);
  // CARRIER comes after 5 s and carrier detect never does. With one attempt, the lock-out sets the
  // security to 0 once the 30-second wait has run out.
  modem_.ScriptDial(DialOutcome::CarrierFirst("14400", 5000, std::nullopt));

  EXPECT_EQ(RunDialBack(), std::nullopt);

  const auto waiting = watch_.FirstSeen("\xFA Carrier detected, waiting for CONNECTion");
  const auto elapsed = watch_.FirstSeen("All verification attempts have elapsed.");
  ASSERT_TRUE(waiting && elapsed);
  // The window from 29 to 31.2 s allows for the 100 ms polls and the display's short pauses.
  EXPECT_GE(*elapsed - *waiting, 29000);
  EXPECT_LE(*elapsed - *waiting, 31200);
  EXPECT_EQ(rig_.ExitInfoOnDisk().ExitUser().UserSecurity(), 0);
}

TEST_F(DialBackTest, ACarrierAnswerFollowedByCarrierDetectConnects) {
  // Carrier detect comes at 20 s, inside the 30-second wait, so the call connects without a
  // redial.
  modem_.ScriptDial(DialOutcome::CarrierFirst("14400", 5000, 20000));

  EXPECT_EQ(RunDialBack(), std::nullopt);

  EXPECT_TRUE(modem_.Carrier());
  EXPECT_NE(rig_.harness.LocalRow(DialingDisplay::kMessageRow).find("Connection established"),
            std::string::npos);
  EXPECT_FALSE(watch_.FirstSeen("Delaying"));
}

TEST_F(DialBackTest, ASilentModemCostsFourInitialisationSendsThenEndsTheDoor) {
  modem_.SetSilent(true);

  // Exit code 0 rather than nullopt means the silent modem ended the door.
  EXPECT_EQ(RunDialBack(), 0);

  EXPECT_EQ(Count(FromDoor(), std::string(kInit) + "\r\n"), 4u);
  EXPECT_EQ(Count(FromDoor(), "ATD"), 0u);
  // Each send: 16 s for a first answer, 3 s pause, and the 200 ms around it.
  EXPECT_GE(Elapsed(), 4 * 19000);
  // Each of the 4 sends takes 19000 to 19300 ms. The extra 6000 ms is slack for the rest of the
  // run.
  EXPECT_LE(Elapsed(), 4 * 19300 + 6000);
  EXPECT_TRUE(watch_.FirstSeen("\xFA Initialization Error, Program Aborting."));
  EXPECT_EQ(rig_.LogEvents(),
            std::vector<std::string>{" - MODEM initialization failure, program aborted."});
  // The silent modem's last answer is none.
  EXPECT_EQ(
      rig_.ClosingEvent(),
      " - Run ended: call-back failed; modem answer: \"\"; attempts: 1; caller: \"John Smith\"");
}

TEST_F(DialBackTest, AGoodFourthAnswerToTheInitialisationCounts) {
  modem_.SetSilent(true);
  // Three sends go unanswered; the fourth is heard.
  std::function<void()> listen = [&] {
    if (Count(FromDoor(), std::string(kInit) + "\r\n") >= 3) {
      modem_.SetSilent(false);
    } else {
      rig_.harness.clock.Schedule(100, listen);
    }
  };
  listen();
  modem_.ScriptDial(DialOutcome::Connect());

  EXPECT_EQ(RunDialBack(), std::nullopt);

  EXPECT_EQ(Count(FromDoor(), std::string(kInit) + "\r\n"), 4u);
  EXPECT_TRUE(modem_.Carrier());
}

TEST_F(DialBackTest, EscDuringTheInitialisationAndYesEndsTheDoor) {
  modem_.SetSilent(true);
  // ESC comes at 5 s, "x" at 9 s is not taken as an answer, and "y" at 10 s confirms. The single
  // initialisation send shows that the box holds everything else.
  rig_.harness.LocalKeysAt(5000, "\x1B");
  rig_.harness.LocalKeysAt(9000, "x");
  rig_.harness.LocalKeysAt(10000, "y");

  EXPECT_EQ(RunDialBack(), 0);

  EXPECT_TRUE(
      watch_.FirstSeen("    SysOp hit ESC; Abort callback verification - are you sure? (y/n)"));
  EXPECT_EQ(Count(FromDoor(), std::string(kInit) + "\r\n"), 1u);
  EXPECT_EQ(rig_.LogEvents(), std::vector<std::string>{" - Sysop hit ESC, program aborted."});
  EXPECT_EQ(rig_.ClosingEvent(), " - Run ended: aborted by the SysOp; caller: \"John Smith\"");
  EXPECT_GE(Elapsed(), 10000);
}

// The dial-back switches the local output off while its display owns the
// local screen; an ending in the middle of it gives the screen back.
TEST_F(DialBackTest, AnEndDuringTheDialBackPutsTheLocalOutputBack) {
  modem_.SetSilent(true);
  rig_.harness.LocalKeysAt(5000, "\x1B");
  rig_.harness.LocalKeysAt(6000, "y");

  EXPECT_EQ(RunDialBack(), 0);

  // Even though the run ended inside the dial-back, the door's local output and blink mode are
  // back on.
  EXPECT_TRUE(door_.io.console.Switches().ConsoleLocalOutput);
  EXPECT_TRUE(door_.io.screen.BlinkMode());
}

TEST_F(DialBackTest, EscDuringTheInitialisationAndNoGoesOnWithTheNextAttempt) {
  modem_.SetSilent(true);
  rig_.harness.LocalKeysAt(5000, "\x1B");
  // The modem can speak again at 9 s, before the SysOp answers "N" at 10 s.
  rig_.harness.clock.Schedule(9000, [this] { modem_.SetSilent(false); });
  rig_.harness.LocalKeysAt(10000, "N");
  modem_.ScriptDial(DialOutcome::Connect());

  EXPECT_EQ(RunDialBack(), std::nullopt);

  const auto box = watch_.FirstSeen("SysOp hit ESC");
  const auto second = watch_.FirstSeen("\xFE Attempt #2");
  ASSERT_TRUE(box && second);
  // Three seconds after the answer the screen comes back and the attempt counts.
  EXPECT_GE(*second - start_, 13000);
  EXPECT_EQ(rig_.harness.LocalRow(10).substr(3, 13), "\xDD\xFE Attempt #2");
  EXPECT_EQ(modem_.Dialled(), std::vector<std::string>{"T555-1234"});
  EXPECT_TRUE(modem_.Carrier());
  EXPECT_EQ(rig_.LogEvents(), std::vector<std::string>{});
}

TEST_F(DialBackTest, AFailedDialIsRedialledAfterACountdown) {
  rig_.config.SetCallAttempts(2);
  // With a 15-second delay the field first shows padding only, then counts 14 down to 1. Each
  // count is padded to 3 bytes with 0xB0.
  rig_.config.SetRedialDelay(15);
  modem_.ScriptDial(DialOutcome::Failure("BUSY"));
  modem_.ScriptDial(DialOutcome::Connect());

  EXPECT_EQ(RunDialBack(), std::nullopt);

  std::vector<std::string> fields;
  for (const std::string& row : watch_.RowHistory(DialingDisplay::kMessageRow)) {
    const std::size_t at = row.find("Delaying ");
    if (at != std::string::npos) {
      fields.push_back(row.substr(at + 9, 3));
      EXPECT_EQ(row.substr(at + 12, 23), " seconds before redial.");
    }
  }
  std::vector<std::string> expected = {"\xB0\xB0\xB0"};
  for (int count = 14; count >= 1; --count) {
    std::string field = std::to_string(count);
    field.resize(3, '\xB0');
    expected.push_back(field);
  }
  EXPECT_EQ(fields, expected);
  // The count goes on to 0 (shown for no time) before the redial.
  const auto one = watch_.FirstSeen("Delaying 1\xB0\xB0");
  const auto redial = watch_.FirstSeen("\xFE Attempt #2");
  ASSERT_TRUE(one && redial);
  EXPECT_GE(*redial - *one, 900);
  EXPECT_EQ(modem_.Dialled(), (std::vector<std::string>{"T555-1234", "T555-1234"}));
  EXPECT_TRUE(watch_.FirstSeen("Result : BUSY"));
  EXPECT_TRUE(modem_.Carrier());
}

TEST_F(DialBackTest, WithOneAttemptAFailedDialAppliesTheActionWithoutARedial) {
  rig_.config.SetCallAttempts(1);
  rig_.config.SetActionDialbackFailed(AccountAction::kMarkForDeletion);
  modem_.ScriptDial(DialOutcome::Failure("NO ANSWER"));

  EXPECT_EQ(RunDialBack(), std::nullopt);

  EXPECT_FALSE(watch_.FirstSeen("Delaying"));
  EXPECT_TRUE(watch_.FirstSeen(
      "   \xDD   All verification attempts have elapsed. Zarvik will now shutdown."));
  EXPECT_EQ(modem_.Dialled().size(), 1u);
  // Marking for deletion sets bit 0 of the user's attribute in the exit info.
  EXPECT_EQ(rig_.ExitInfoOnDisk().ExitUser().UserAttribute() & 1, 1);
  EXPECT_FALSE(modem_.Carrier());
}

TEST_F(DialBackTest, EscWhileDiallingStopsTheAttemptsWithoutAnAction) {
  rig_.config.SetCallAttempts(3);
  rig_.config.SetActionDialbackFailed(AccountAction::kLockOut);
  modem_.ScriptDial(DialOutcome::Failure("NO ANSWER", 30000));
  // ESC at 20 s falls inside a dial that would fail at 30 s. The attempts stop at once, and the
  // failed-dial action is not applied.
  rig_.harness.LocalKeysAt(20000, "\x1B");

  EXPECT_EQ(RunDialBack(), std::nullopt);

  EXPECT_EQ(modem_.Dialled().size(), 1u);
  EXPECT_FALSE(watch_.FirstSeen("Delaying"));
  EXPECT_FALSE(watch_.FirstSeen("All verification attempts"));
  EXPECT_LT(Elapsed(), 25000);
  EXPECT_EQ(rig_.ExitInfoOnDisk().ExitUser().UserSecurity(), test::DoorHarness::kSecurity);
  EXPECT_EQ(door_.outcome.kind, RunEnd::kSysOpAbort);
}

TEST_F(DialBackTest, EscDuringTheRedialCountdownStopsTheAttempts) {
  rig_.config.SetCallAttempts(3);
  modem_.ScriptDial(DialOutcome::Failure("BUSY"));
  modem_.ScriptDial(DialOutcome::Connect());
  // The BUSY comes at once, so ESC at 25 s lands in the countdown. No second dial follows, and the
  // line stays without carrier.
  rig_.harness.LocalKeysAt(25000, "\x1B");

  EXPECT_EQ(RunDialBack(), std::nullopt);

  EXPECT_TRUE(watch_.FirstSeen("Delaying"));
  EXPECT_EQ(modem_.Dialled().size(), 1u);
  EXPECT_FALSE(modem_.Carrier());
}

TEST_F(DialBackTest, TheDialingDisplayShowsTheCallOnTheLocalScreenOnly) {
  const std::size_t shownBefore = rig_.harness.ToCaller().size();
  number_.local = false;
  modem_.ScriptDial(DialOutcome::Connect("14400", 15000));
  std::vector<std::string> rows;
  // A snapshot of all 25 rows is taken at 20 s of virtual time, after the CONNECT at 15 s. rows is
  // indexed from 0, so rows[1] is screen row 2.
  rig_.harness.clock.Schedule(20000, [&] {
    for (int row = 1; row <= 25; ++row) {
      rows.push_back(rig_.harness.LocalRow(row));
    }
  });

  EXPECT_EQ(RunDialBack(), std::nullopt);

  ASSERT_EQ(rows.size(), 25u);
  // The title has 33 characters, and 40 - 33 / 2 = 24 is its zero-based column when centred on 80
  // columns.
  EXPECT_EQ(rows[1].find("Noname BBS Call Back Verification"), 40u - 33u / 2u);
  EXPECT_NE(rows[2].find("Zarvik v0.50 "), std::string::npos);
  EXPECT_EQ(rows[4], std::string(80, '\xDF'));
  EXPECT_EQ(rows[6].substr(3, 11), "\xDD Sending: ");
  EXPECT_EQ(rows[6].substr(14, 12), "ATDT555-1234");
  EXPECT_EQ(rows[7].substr(3, 10), "\xDD Result :");
  EXPECT_EQ(rows[8].substr(4, 48), std::string(48, '\xC4'));
  EXPECT_EQ(rows[9].substr(4, 12), "\xFE Attempt #1");
  EXPECT_EQ(rows[11].substr(4, 37), "\xFA Sending Modem Initialization String");
  EXPECT_EQ(rows[12].substr(4, 23), "\xFA Taking MODEM Off-hook");
  EXPECT_EQ(rows[13].substr(4, 23), "\xFA Placing MODEM On-hook");
  EXPECT_EQ(rows[14].find("\xFA Calling John Smith (555-1234)"), 4u);
  EXPECT_EQ(rows[7].substr(61, 11), "ESC - Abort");
  // local = false on number_ gives the L-D Caller label.
  EXPECT_EQ(rows[18].substr(59, 13), "   L-D Caller");
  // The caller, disconnected, got none of it.
  EXPECT_EQ(rig_.harness.ToCaller().size(), shownBefore);
}

TEST(ModemCommandTest, RecognisesTheAnswerLineAmongOthers) {
  struct Case {
    std::string reply;  // what the modem answers to the command
    std::string answer;
    bool failed;
    bool waitsOut;  // no result word came: the 5-second answer wait runs out
  };
  const Case cases[] = {
      {"NO CARRIER", "NO CARRIER", false, false},
      {"CONNECT 2400/ARQ", "CONNECT 2400/ARQ", false, false},
      {"ERROR", "ERROR", true, false},
      {"+CME ERROR: 3", "+CME ERROR: 3", false, false},
      {"HELLO THERE", "ERROR", true, true},
      {"", "ERROR", true, true},  // only the echo comes
  };
  for (const Case& c : cases) {
    VerificationRig rig;
    // The caller is hung up first, as in the dial-back, which talks to the modem only after
    // dropping the caller.
    rig.harness.line.CallerHangsUp();
    rig.harness.line.SetReplyFor("ATI", c.reply);
    DialingDisplay display(rig.door);
    ModemDialogue modem(rig.door, display);
    const platform::Millis start = rig.harness.clock.Monotonic();
    std::string answer;
    EXPECT_EQ(rig.harness.Run([&] { answer = modem.ModemCommand("ATI", 5); }), std::nullopt);
    EXPECT_EQ(answer, c.answer) << c.reply;
    EXPECT_EQ(modem.ModemResult(), c.answer);
    EXPECT_EQ(modem.ModemFailed(), c.failed) << c.reply;
    const platform::Millis elapsed = rig.harness.clock.Monotonic() - start;
    // A reply without a result word counts as "ERROR" and failure, but only after the 5-second
    // wait has nearly run out. "+CME ERROR: 3" is taken as an answer that is not a failure.
    if (c.waitsOut) {
      EXPECT_GE(elapsed, 4000) << c.reply;
    } else {
      EXPECT_LT(elapsed, 1000) << c.reply;
      // An answer that is recognised at once is shown on the Result row, from column 15.
      EXPECT_EQ(rig.harness.LocalRow(DialingDisplay::kTextTop + 1).substr(14), c.answer);
    }
    const std::string sending = rig.harness.LocalRow(DialingDisplay::kTextTop);
    EXPECT_EQ(sending.substr(14), "ATI") << sending;
  }
}

TEST(ModemCommandTest, AnEmptyCommandSendsNothing) {
  VerificationRig rig;
  rig.harness.line.CallerHangsUp();
  DialingDisplay display(rig.door);
  ModemDialogue modem(rig.door, display);
  // The failure flag is set beforehand to show that an empty command leaves it alone as well as
  // sending nothing.
  modem.SetModemFailed(true);
  const std::size_t sent = rig.harness.line.FromDoor().size();

  EXPECT_EQ(modem.ModemCommand("", 5), "");

  EXPECT_TRUE(modem.ModemFailed());
  EXPECT_EQ(rig.harness.line.FromDoor().size(), sent);
}

TEST(ModemCommandTest, AModemWithoutEchoThatStaysSilentFailsAfterSixteenSeconds) {
  VerificationRig rig;
  rig.harness.line.CallerHangsUp();
  rig.harness.line.SetSilent(true);
  DialingDisplay display(rig.door);
  ModemDialogue modem(rig.door, display);
  const platform::Millis start = rig.harness.clock.Monotonic();

  // The 60-second argument does not apply here: with no echo and no answer the command gives up
  // after about 16 s.
  EXPECT_EQ(modem.ModemCommand("ATZ", 60), "");

  EXPECT_TRUE(modem.ModemFailed());
  const platform::Millis elapsed = rig.harness.clock.Monotonic() - start;
  EXPECT_GE(elapsed, 15000);
  EXPECT_LE(elapsed, 16400);
}

TEST(DialingDisplayTest, TheRedialFieldShowsTheCountPaddedWithShades) {
  VerificationRig rig;
  DialingDisplay display(rig.door);
  display.RedialBox();
  // The zero-based column of the three-byte redial count within the message row.
  const std::size_t field = DialingDisplay::kMessageColumn - 1 + 42;
  EXPECT_EQ(rig.harness.LocalRow(DialingDisplay::kMessageRow).substr(field, 3), "\xB0\xB0\xB0");
  // The count is left-aligned and padded with 0xB0 up to three bytes; 250 fills the field.
  for (const auto& [count, shown] : {std::pair{0, "0\xB0\xB0"}, std::pair{9, "9\xB0\xB0"},
                                     std::pair{14, "14\xB0"}, std::pair{250, "250"}}) {
    display.ShowRedialCount(count);
    EXPECT_EQ(rig.harness.LocalRow(DialingDisplay::kMessageRow).substr(field, 3), shown);
  }
}

TEST(ModemResultTest, AnyResultWordAnywhereInTheLine) {
  EXPECT_TRUE(IsModemResult("CONNECT 14400"));
  EXPECT_TRUE(IsModemResult("CARRIER 28800"));
  // Result words are matched anywhere in the line and only in upper case. The dial command's own
  // echo holds none of them.
  EXPECT_TRUE(IsModemResult("xxOKxx"));
  EXPECT_FALSE(IsModemResult("ATDT555-1234"));
  EXPECT_FALSE(IsModemResult("connect"));
  EXPECT_FALSE(IsModemResult(""));
}

}  // namespace
}  // namespace zvk
