// The Spool sender against the real smstools daemon: smsd reads the spool the
// sender writes into and sends each text through a GSM modem, here the fake
// modem on a pty, which decodes the PDU smsd gives it.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/environment.h"
#include "platform/process.h"
#include "platform/support/scratch_dir.h"
#include "texting/spool_sender.h"
#include "texting/support/fake_gsm_modem.h"

namespace zvk::texting {
namespace {

TEST(FakeGsmModemPdu, DecodesTheSubmitSmsdSends) {
  // The decoder must return the number with a leading + and the text; input that is too short or
  // not hex gives no result.
  const auto decoded = test::DecodeSubmitPdu(
      "0011000C914477000910320000FF20CEF4194D073DEF6C905038058DDFE4B20E04A3C972B11B6883C26F52");
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->number, "+447700900123");
  EXPECT_EQ(decoded->text, "Night Owl BBS code: 042917 {x}");
  EXPECT_FALSE(test::DecodeSubmitPdu("0011"));
  EXPECT_FALSE(test::DecodeSubmitPdu("zz"));
}

std::string UserName() {
  // getpwuid can return null; "root" is the fallback. The name is passed to smsd with -u so the
  // daemon runs as the test's user.
  const passwd* user = getpwuid(geteuid());
  return user ? user->pw_name : "root";
}

std::string GroupName() {
  // Same fallback for the group, passed to smsd with -g.
  const group* found = getgrgid(getegid());
  return found ? found->gr_name : "root";
}

// Waits, in real time, for the daemon to act; true when done() came true.
bool WaitFor(const std::function<bool()>& done) {
  // Polls every 50 ms on the steady clock for up to 30 seconds; the last check after the deadline
  // counts a condition met during the final sleep.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

TEST(SpoolSenderWithSmstools, SmsdSendsTheFileAndLeavesHiddenNamesAlone) {
  // Searches a fixed PATH that includes sbin directories rather than the process's PATH.
  const std::optional<std::string> smsd = platform::FindOnPath(
      "smsd",
      platform::Environment({{std::string("PATH"), std::string("/usr/sbin:/usr/bin:/sbin")}}));
  if (!smsd) {
    GTEST_SKIP() << "smsd is not installed (Debian package smstools)";
  }
  test::ScratchDir scratch;
  // smsd is configured with all five directories, so each must exist before it starts.
  for (const char* directory : {"outgoing", "checked", "failed", "incoming", "sent"}) {
    scratch.MakeDir(directory);
  }
  // The fake modem offers a pty whose path is the device smsd is told to open.
  test::FakeGsmModem modem;
  // delaytime values of 1 make smsd check the spool often, and incoming = no with
  // receive_before_send = no keep it from reading messages off the modem.
  const std::string config = scratch.Write(
      "smsd.conf", "devices = GSM1\noutgoing = " + (scratch / "outgoing") + "\nchecked = " +
                       (scratch / "checked") + "\nfailed = " + (scratch / "failed") +
                       "\nincoming = " + (scratch / "incoming") + "\nsent = " + (scratch / "sent") +
                       "\nlogfile = " + (scratch / "smsd.log") + "\nloglevel = 7\ninfofile = " +
                       (scratch / "smsd.working") + "\npidfile = " + (scratch / "smsd.pid") +
                       "\ndelaytime = 1\ndelaytime_mainprocess = 1\nreceive_before_send = no\n"
                       "\n[GSM1]\ndevice = " +
                       modem.DevicePath() + "\nincoming = no\npin = ignore\n");
  // A scratch name as the sender uses while it writes: smsd must not take it.
  const std::string half = scratch.Write("outgoing/.zarvik-half", "To: 4477009");

  platform::ChildProcess daemon;
  ASSERT_EQ(daemon.Start(*smsd, {"-c" + config, "-t", "-u" + UserName(), "-g" + GroupName()},
                         platform::Environment::FromProcess()),
            platform::dos::kOk);
  // sent only means the file is in the spool; delivery is then awaited on the modem and the sent
  // directory.
  const SendResult result = MakeSpoolSender(scratch / "outgoing")
                                ->Send("447700900123", "Night Owl BBS code: 042917 [10 min]");
  ASSERT_TRUE(result.sent) << result.detail;
  const bool sent = WaitFor(
      [&] { return !modem.Texts().empty() && !std::filesystem::is_empty(scratch / "sent"); });
  // The daemon is stopped before the assertions, so a failing assertion does not leave it running.
  daemon.Kill(SIGTERM);
  daemon.Wait();

  // On failure the smsd log is printed to show why nothing arrived.
  ASSERT_TRUE(sent) << scratch.Read("smsd.log");
  ASSERT_EQ(modem.Texts().size(), 1u);
  EXPECT_EQ(modem.Texts()[0].number, "+447700900123");
  EXPECT_EQ(modem.Texts()[0].text, "Night Owl BBS code: 042917 [10 min]");
  // The dot file must still be in the spool and nothing in failed, so smsd neither took nor
  // rejected it.
  EXPECT_TRUE(std::filesystem::exists(half));
  EXPECT_TRUE(std::filesystem::is_empty(scratch / "failed"));
}

}  // namespace
}  // namespace zvk::texting
