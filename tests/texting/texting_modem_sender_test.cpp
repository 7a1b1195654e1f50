/*
 * Tests MakeModemSender and CheckModem against a FakeGsmModem on a pseudo-terminal. The sender
 * must say AT, switch to text mode, send the number with a + and then the text, and report the
 * modem's +CMGS answer. Refusals, silence, a missing device and a device locked by another node
 * become failures whose detail never contains the text. Tests that must wait out a timeout use
 * PollFirstClock or FakeClock, so those waits pass in virtual time; the others use the system
 * clock.
 */
#include "texting/modem_sender.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "texting/support/fake_gsm_modem.h"
#include "texting/support/poll_first_clock.h"

namespace zvk::texting {
namespace {

using test::FakeGsmModem;

constexpr char kText[] = "Night Owl BBS code: 042917 (valid 10 minutes)";

TEST(ModemSender, SendsTheTextInTextModeAndReportsTheReference) {
  FakeGsmModem modem;
  const auto clock = platform::MakeSystemClock();
  // 10 is the response time in seconds, which the silence test's detail shows for 7.
  const SendResult result =
      MakeModemSender(modem.DevicePath(), 10, *clock)->Send("447700900123", kText);
  ASSERT_TRUE(result.sent) << result.detail;
  // The fake's first reference is 1, so the detail is its +CMGS line.
  EXPECT_EQ(result.detail, "+CMGS: 1");
  // The number goes to the modem quoted and with a leading +.
  const std::vector<std::string> commands = {"AT", "AT+CMGF=1", "AT+CMGS=\"+447700900123\""};
  EXPECT_EQ(modem.Commands(), commands);
  ASSERT_EQ(modem.Texts().size(), 1u);
  EXPECT_EQ(modem.Texts()[0].number, "+447700900123");
  EXPECT_EQ(modem.Texts()[0].text, kText);
  EXPECT_FALSE(modem.Garbled());
}

TEST(ModemSender, RefusalsAreFailuresInTheModemsWords) {
  const struct {
    const char* name;
    void (*set)(FakeGsmModem&);
    std::string detail;
  } cases[] = {
      {"network error", [](FakeGsmModem& m) { m.AnswerTextsWith("+CMS ERROR: 330"); },
       "the modem answered the text with \"+CMS ERROR: 330\""},
      {"plain error", [](FakeGsmModem& m) { m.AnswerTextsWith("ERROR"); },
       "the modem answered the text with \"ERROR\""},
      {"no text mode", [](FakeGsmModem& m) { m.RefuseTextMode(true); },
       "the modem answered AT+CMGF=1 with \"ERROR\""},
  };
  const auto clock = platform::MakeSystemClock();
  for (const auto& c : cases) {
    FakeGsmModem modem;
    c.set(modem);
    const SendResult result =
        MakeModemSender(modem.DevicePath(), 10, *clock)->Send("447700900123", kText);
    EXPECT_FALSE(result.sent) << c.name;
    EXPECT_EQ(result.detail, c.detail) << c.name;
    // No detail may quote the digits of the code in kText.
    EXPECT_EQ(result.detail.find("042917"), std::string::npos) << c.name;
  }
}

// The modem echoes the text; a text that reads like an answer must not carry
// its code into the log.
TEST(ModemSender, TheEchoOfTheTextNeverPutsTheCodeInTheDetail) {
  const auto clock = platform::MakeSystemClock();
  FakeGsmModem failing;
  failing.AnswerTextsWith("+CMS ERROR: 500");
  const SendResult failed =
      MakeModemSender(failing.DevicePath(), 10, *clock)->Send("447700900123", "+CMS ERROR 042917");
  EXPECT_FALSE(failed.sent);
  EXPECT_EQ(failed.detail.find("042917"), std::string::npos) << failed.detail;
  EXPECT_EQ(failed.detail, "the modem answered the text with \"+CMS ERROR: 500\"");

  FakeGsmModem sending;
  const SendResult sent =
      MakeModemSender(sending.DevicePath(), 10, *clock)->Send("447700900123", "+CMGS: 042917");
  EXPECT_TRUE(sent.sent);
  EXPECT_EQ(sent.detail, "+CMGS: 1");
}

TEST(ModemSender, SilenceIsAFailureAfterTheResponseTime) {
  FakeGsmModem modem;
  modem.SetSilent(true);
  // PollFirstClock lets the silent modem cost only the real grace while the 7-second wait passes
  // in virtual time.
  test::PollFirstClock clock;
  const SendResult result =
      MakeModemSender(modem.DevicePath(), 7, clock)->Send("447700900123", kText);
  EXPECT_FALSE(result.sent);
  EXPECT_EQ(result.detail, "no answer from the modem to AT within 7 seconds");
  // The virtual clock must have moved by at least the full response time.
  EXPECT_GE(clock.Monotonic(), 7000);
  EXPECT_TRUE(modem.Texts().empty());
}

TEST(ModemSender, ASendLeftUnansweredIsWaitedForAMinute) {
  FakeGsmModem modem;
  // An empty custom answer makes the fake record the text but never reply after Ctrl-Z.
  modem.AnswerTextsWith("");
  test::PollFirstClock clock;
  const SendResult result =
      MakeModemSender(modem.DevicePath(), 10, clock)->Send("447700900123", kText);
  EXPECT_FALSE(result.sent);
  EXPECT_EQ(result.detail, "no answer from the modem to the text within 60 seconds");
  // The text waits 60 seconds rather than the 10 given as the response time.
  EXPECT_GE(clock.Monotonic(), 60000);
  // The text did reach the modem; only the answer is missing.
  EXPECT_EQ(modem.Texts().size(), 1u);
}

TEST(ModemSender, AMissingDeviceSaysSo) {
  platform::FakeClock clock;
  const SendResult result =
      MakeModemSender("/dev/zvk-no-such-modem", 10, clock)->Send("447700900123", kText);
  EXPECT_FALSE(result.sent);
  EXPECT_EQ(result.detail, "cannot open /dev/zvk-no-such-modem: No such file or directory");
  const SendResult unset = MakeModemSender("", 10, clock)->Send("447700900123", kText);
  EXPECT_EQ(unset.detail, "no modem device is set (TextDevice)");
}

TEST(ModemSender, ADeviceHeldByAnotherNodeIsWaitedForThirtySeconds) {
  FakeGsmModem modem;
  // A second descriptor on the same device takes an exclusive flock, as another node would, so the
  // sender cannot get the device.
  const int other = open(modem.DevicePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  ASSERT_EQ(flock(other, LOCK_EX), 0);
  platform::FakeClock clock;
  const SendResult result =
      MakeModemSender(modem.DevicePath(), 10, clock)->Send("447700900123", kText);
  EXPECT_FALSE(result.sent);
  EXPECT_EQ(result.detail, modem.DevicePath() + " stayed in use by another node for 30 seconds");
  // A fresh FakeClock's reading is the starting point, so the difference is the virtual time the
  // sender waited.
  EXPECT_GE(clock.Monotonic() - platform::FakeClock().Monotonic(), 30000);
  // Nothing was said to the modem while the lock was held.
  EXPECT_TRUE(modem.Commands().empty());
  close(other);
}

TEST(ModemSender, TwoNodesShareOneModemOneConversationAtATime) {
  FakeGsmModem modem;
  // A 30 ms answer delay widens the window in which the two senders could interleave.
  modem.SetTextDelayMillis(30);
  constexpr int kTextsEach = 3;
  auto node = [&modem](std::string number, std::vector<SendResult>& results) {
    const auto clock = platform::MakeSystemClock();
    const auto sender = MakeModemSender(modem.DevicePath(), 10, *clock);
    for (int i = 0; i < kTextsEach; ++i) {
      // Each text names its own number, so a text sent under the other node's AT+CMGS shows up as
      // a mismatch.
      results.push_back(sender->Send(number, "code for " + number + " #" + std::to_string(i)));
    }
  };
  std::vector<SendResult> first;
  std::vector<SendResult> second;
  std::thread one(node, "447700900001", std::ref(first));
  std::thread two(node, "447700900002", std::ref(second));
  one.join();
  two.join();
  for (const auto& results : {first, second}) {
    for (const SendResult& result : results) {
      EXPECT_TRUE(result.sent) << result.detail;
    }
  }
  EXPECT_FALSE(modem.Garbled());
  const auto texts = modem.Texts();
  ASSERT_EQ(texts.size(), 2u * kTextsEach);
  for (const auto& text : texts) {
    // Characters 1 to 12 of the recorded number are the 12 digits after its +, and "code for "
    // with them and " #" makes 23 characters.
    EXPECT_EQ(text.text.substr(0, 23), "code for " + text.number.substr(1, 12) + " #") << text.text;
  }
}

TEST(CheckModem, AnswersAtOrSaysWhyNot) {
  FakeGsmModem modem;
  const auto clock = platform::MakeSystemClock();
  const SendResult good = CheckModem(modem.DevicePath(), 10, *clock);
  EXPECT_TRUE(good.sent) << good.detail;
  // CheckModem says only AT.
  EXPECT_EQ(modem.Commands(), std::vector<std::string>{"AT"});

  modem.SetSilent(true);
  test::PollFirstClock virtualTime;
  // The same modem, now silent, with a response time of 3 seconds.
  const SendResult silent = CheckModem(modem.DevicePath(), 3, virtualTime);
  EXPECT_FALSE(silent.sent);
  EXPECT_EQ(silent.detail, "no answer from the modem to AT within 3 seconds");
}

}  // namespace
}  // namespace zvk::texting
