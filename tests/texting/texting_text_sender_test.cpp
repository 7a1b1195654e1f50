/*
 * Checks that each of the three senders built by MakeTextSender (modem, external program and spool
 * directory) refuses a number or text that could break out of its field, and that a refusal leaves
 * its output untouched. A fake modem records every command it gets, a script leaves a marker file
 * when it runs, and a scratch directory serves as the spool. All three outputs are checked only
 * once every sender has handled every case. Default settings give no sender at all.
 */
#include "texting/text_sender.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "platform/clock.h"
#include "platform/support/scratch_dir.h"
#include "texting/support/fake_gsm_modem.h"

namespace zvk::texting {
namespace {

// Whatever a sender is given, nothing can be smuggled into the AT commands,
// the spool file's headers or the program's arguments.
TEST(TextSenders, ANumberOrTextThatCouldAddCommandsIsRefusedByEverySender) {
  test::ScratchDir scratch;
  test::FakeGsmModem modem;
  const std::string spool = scratch.MakeDir("outgoing");
  // The script's only effect is to create the file "ran", so that file existing afterwards shows
  // the program was started at least once.
  const std::string program =
      scratch.Write("send.sh", "#!/bin/sh\ntouch '" + (scratch / "ran") + "'\n");
  chmod(program.c_str(), 0755);
  platform::FakeClock clock;
  TextSettings modemSettings;
  modemSettings.sender = TextSenderKind::kModem;
  modemSettings.device = modem.DevicePath();
  TextSettings programSettings;
  programSettings.sender = TextSenderKind::kProgram;
  programSettings.program = program + " %NUMBER% %TEXT%";
  TextSettings spoolSettings;
  spoolSettings.sender = TextSenderKind::kSpool;
  spoolSettings.spool_dir = spool;

  // Each case pairs a bad input with the exact detail expected, and the same detail is expected
  // from all three kinds, so the wording of a refusal does not depend on the sender.
  const struct {
    const char* number;
    const char* text;
    const char* why;
  } cases[] = {
      {"44\"\rAT+CMGS=\"+900", "code", "the number is not 1 to 15 digits in international form"},
      {"447700900123\nTo: 900", "code", "the number is not 1 to 15 digits in international form"},
      {"+447700900123", "code", "the number is not 1 to 15 digits in international form"},
      {"", "code", "the number is not 1 to 15 digits in international form"},
      {"1234567890123456", "code", "the number is not 1 to 15 digits in international form"},
      {"447700900123",
       "code\x1a"
       "AT+CMGS=\"+900\"\r",
       "the text holds a control character"},
      {"447700900123", "code\n\nTo: 900", "the text holds a control character"},
  };
  // Every kind gets the same seven cases and the one FakeClock.
  for (const TextSettings& settings : {modemSettings, programSettings, spoolSettings}) {
    const auto sender = MakeTextSender(settings, clock);
    ASSERT_NE(sender, nullptr);
    for (const auto& c : cases) {
      const SendResult result = sender->Send(c.number, c.text);
      EXPECT_FALSE(result.sent) << TextSenderName(settings.sender) << " " << c.number;
      EXPECT_EQ(result.detail, c.why) << TextSenderName(settings.sender) << " " << c.number;
    }
  }
  // With 3 senders and 7 cases, 21 sends were refused: no command reached the modem, the script
  // never ran and no spool file was written.
  EXPECT_TRUE(modem.Commands().empty());
  EXPECT_FALSE(std::filesystem::exists(scratch / "ran"));
  EXPECT_TRUE(std::filesystem::is_empty(spool));
}

TEST(TextSenders, OffHasNoSender) {
  platform::FakeClock clock;
  // A default TextSettings gives nullptr rather than a sender.
  EXPECT_EQ(MakeTextSender(TextSettings{}, clock), nullptr);
}

}  // namespace
}  // namespace zvk::texting
