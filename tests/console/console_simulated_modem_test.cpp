// The simulated modem is what the dial-back is tested against, so it is
// checked here against the Hayes behaviour the door relies on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/support/simulated_modem.h"

namespace zvk::test {
namespace {

// Each test starts with the line open and DTR dropped and raised again, so the modem is in command
// mode, on hook, with echo on.
class SimulatedModemTest : public testing::Test {
 protected:
  // Takes the modem off line the way the dial-back does: DTR pulse.
  void SetUp() override {
    line_.Open();
    line_.SetDtr(false);
    line_.SetDtr(true);
  }
  // Sends a command line and collects what comes back within the time.
  std::string Command(const std::string& text, platform::Millis wait = 100) {
    // The line ends in CR LF. The fake clock is then advanced by wait, 100 ms unless given, so the
    // modem has time to answer.
    line_.Transmit(text + "\r\n");
    line_.Flush();
    clock_.Advance(wait);
    std::string answer;
    // Reads until nothing is waiting. Anything the modem sends after the wait is left for the next
    // call.
    while (line_.Status().dataWaiting) {
      answer.push_back(static_cast<char>(line_.Receive()));
    }
    return answer;
  }

  platform::FakeClock clock_;
  SimulatedModemLine line_{clock_};
};

TEST_F(SimulatedModemTest, EchoesAndAnswersCommands) {
  EXPECT_FALSE(line_.Carrier());
  // With echo on, the reply is the command echoed with CR LF, followed by the verbose result
  // "\r\nOK\r\n".
  EXPECT_EQ(Command("ATZ"), "ATZ\r\n\r\nOK\r\n");
  EXPECT_EQ(Command("AT&C1&D2S0=0M1L2V1X4"), "AT&C1&D2S0=0M1L2V1X4\r\n\r\nOK\r\n");
  // ATE0's own echo stops after its CR. From then on, replies hold only the result.
  EXPECT_EQ(Command("ATE0"), "ATE0\r\r\nOK\r\n");
  EXPECT_EQ(Command("ATH1"), "\r\nOK\r\n");
  EXPECT_TRUE(line_.OffHook());
  EXPECT_EQ(Command("ATH0"), "\r\nOK\r\n");
  EXPECT_FALSE(line_.OffHook());
  // A line that doesn't start with AT gets ERROR.
  EXPECT_EQ(Command("HELLO"), "\r\nERROR\r\n");
  EXPECT_EQ(Command("ATM1|ATL2"), "\r\nERROR\r\n") << "a | must never reach the modem";
  // An empty scripted reply makes the modem answer nothing to AT&F.
  line_.SetReplyFor("AT&F", "");
  EXPECT_EQ(Command("AT&F"), "");
  line_.SetSilent(true);
  EXPECT_EQ(Command("ATZ"), "");
  // Eight lines were taken, ATZ through AT&F. The rejected HELLO and the line with '|' count too,
  // and only the silent ATZ is missing.
  EXPECT_EQ(line_.Commands().size(), 8u) << "a silent modem takes nothing in";
}

struct DialCase {
  DialOutcome outcome;
  std::string answer;
  bool carrier;
};

TEST_F(SimulatedModemTest, DialsAsScripted) {
  // Each case gives the scripted outcome, the exact reply expected, and whether carrier is up and
  // the modem on line afterwards. Only outcomes ending in CONNECT leave both true.
  const std::vector<DialCase> cases = {
      {DialOutcome::Connect("14400", 12000), "\r\nCONNECT 14400\r\n", true},
      {DialOutcome::Failure("BUSY"), "\r\nBUSY\r\n", false},
      {DialOutcome::Failure("NO ANSWER"), "\r\nNO ANSWER\r\n", false},
      {DialOutcome::Failure("NO DIALTONE"), "\r\nNO DIALTONE\r\n", false},
      {DialOutcome::Failure("NO CARRIER"), "\r\nNO CARRIER\r\n", false},
      {DialOutcome::CarrierFirst("2400", 9000, 12000), "\r\nCARRIER 2400\r\n\r\nCONNECT 2400\r\n",
       true},
      {DialOutcome::CarrierFirst("2400", 9000, std::nullopt), "\r\nCARRIER 2400\r\n", false},
  };
  // With echo off, each dial's reply holds only the result codes.
  Command("ATE0");
  for (const DialCase& c : cases) {
    line_.ScriptDial(c.outcome);
    // The 40-second wait lets every scripted outcome finish before the reply is read.
    EXPECT_EQ(Command("ATDT5551234", 40000), c.answer);
    EXPECT_EQ(line_.Carrier(), c.carrier) << c.answer;
    EXPECT_EQ(line_.OnLine(), c.carrier) << c.answer;
    line_.SetDtr(false);  // hang up for the next case
    line_.SetDtr(true);
  }
  // One dial per case is recorded, and each holds the text after "ATD", dial prefix included.
  EXPECT_EQ(line_.Dialled().size(), cases.size());
  EXPECT_EQ(line_.Dialled()[0], "T5551234");
}

TEST_F(SimulatedModemTest, EscapeNeedsItsGuardTimes) {
  line_.ScriptDial(DialOutcome::Connect("9600", 100));
  Command("ATE0");
  Command("ATD555", 200);
  ASSERT_TRUE(line_.OnLine());

  line_.Transmit("text+++");  // no silence before: data
  line_.Flush();
  clock_.Advance(2000);
  EXPECT_TRUE(line_.OnLine());
  // This +++ follows 2000 ms of silence, but 'x' comes within 500 ms, so it remains data.
  line_.Transmit("+++");
  line_.Flush();
  clock_.Advance(500);
  line_.Transmit("x");  // no silence after: data
  line_.Flush();
  clock_.Advance(2000);
  EXPECT_TRUE(line_.OnLine());

  line_.Transmit("+++");
  line_.Flush();
  // The escape takes effect exactly 1000 ms after the last '+': still on line at 999 ms, off line
  // at 1000 ms.
  clock_.Advance(999);
  EXPECT_TRUE(line_.OnLine());
  clock_.Advance(1);
  EXPECT_FALSE(line_.OnLine());
  EXPECT_TRUE(line_.Carrier()) << "the escape keeps the connection";
  // Every '+' passes to the caller, including those of the escape that worked.
  EXPECT_EQ(line_.ToCaller(), "text++++++x+++");
  // ATO returns to on line, answering OK and then CONNECT.
  EXPECT_EQ(Command("ATO"), "\r\nOK\r\n\r\nCONNECT\r\n");
  EXPECT_TRUE(line_.OnLine());
}

}  // namespace
}  // namespace zvk::test
