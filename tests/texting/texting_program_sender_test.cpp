/*
 * Tests the sender that runs a configured command line to deliver a text. ProgramArguments splits
 * the command template into words first and only then puts the number and text into the %NUMBER%
 * and %TEXT% markers. MakeProgramSender wraps that in a sender which starts the resulting words
 * directly and times the run on the given clock. Send returns a SendResult: sent follows a zero
 * exit status, and detail carries the program's output line with the code masked, or names a
 * timeout, signal, missing program or empty setting. Small shell scripts in a scratch directory
 * play the program, and the last test uses gammu-smsd-inject when it is installed.
 */
#include "texting/program_sender.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/process.h"
#include "platform/support/scratch_dir.h"

namespace zvk::texting {
namespace {

using Words = std::vector<std::string>;

// The six-digit 042917 is what the failure tests expect to see replaced by *** in a detail.
constexpr char kText[] = "Night Owl BBS code: 042917 (valid 10 minutes)";

// A program made of a shell script in the scratch directory (the sender
// itself starts it without a shell).
std::string Script(const test::ScratchDir& scratch, std::string_view name, std::string_view body) {
  // The #!/bin/sh line lets the kernel hand the file to sh when the sender executes the path, and
  // the 0755 mode set next makes it executable.
  const std::string path = scratch.Write(name, "#!/bin/sh\n" + std::string(body) + "\n");
  chmod(path.c_str(), 0755);
  return path;
}

// Quoting and word breaks come only from the template: runs of spaces and tabs separate words,
// double quotes group and are dropped, and a marker fills in only inside its own word. So "a b  c"
// stays one word, shell characters in the text pass through as written, a text holding "%NUMBER%
// %TEXT%" is not filled in again, "" gives an empty word, two adjacent markers give "1212", and an
// empty command gives no words.
TEST(ProgramArguments, SplitFirstThenFilledInInsideOneWord) {
  const struct {
    const char* command;
    const char* number;
    const char* text;
    Words words;
  } cases[] = {
      {"gammu-smsd-inject TEXT +%NUMBER% -text %TEXT%",
       "447700900123",
       "a b  c",
       {"gammu-smsd-inject", "TEXT", "+447700900123", "-text", "a b  c"}},
      {"  send   --to=%NUMBER%\t--body=\"<%TEXT%>\"  ",
       "15551234567",
       "x",
       {"send", "--to=15551234567", "--body=<x>"}},
      {"send %TEXT%",
       "1",
       "; rm -rf / $(reboot) `id` \"q\" 'q' \\",
       {"send", "; rm -rf / $(reboot) `id` \"q\" 'q' \\"}},
      {"send %TEXT% %NUMBER%", "1", "%NUMBER% %TEXT%", {"send", "%NUMBER% %TEXT%", "1"}},
      {"send \"\" %NUMBER%%NUMBER%", "12", "", {"send", "", "1212"}},
      {"", "1", "x", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ProgramArguments(c.command, c.number, c.text), c.words) << c.command;
  }
}

TEST(ProgramSender, StartsTheProgramWithoutAShellAndExitZeroIsSent) {
  test::ScratchDir scratch;
  // The script writes each argument it received on its own line to the words file, puts one line
  // on stderr and "queued as 17" on stdout; the expected detail is the stdout line.
  const std::string program =
      Script(scratch, "send.sh",
             "for word in \"$@\"; do printf '%s\\n' \"$word\"; done > '" + (scratch / "words") +
                 "'\necho 'checking the phone' >&2\necho 'queued as 17'");
  // The appended $(touch ...) and backticks would create the pwned file if a shell read the
  // command; the test expects the whole text to arrive as one unchanged argument and pwned to be
  // absent.
  const std::string text = std::string(kText) + " $(touch " + (scratch / "pwned") + "); `id`";
  const auto clock = platform::MakeSystemClock();
  const SendResult result =
      MakeProgramSender(program + " -n %NUMBER% -t %TEXT%", *clock)->Send("447700900123", text);
  ASSERT_TRUE(result.sent) << result.detail;
  EXPECT_EQ(result.detail, "queued as 17");
  EXPECT_EQ(scratch.Read("words"), "-n\n447700900123\n-t\n" + text + "\n");
  EXPECT_FALSE(std::filesystem::exists(scratch / "pwned"));
}

TEST(ProgramSender, FailuresTellTheFirstLineWithoutTheText) {
  test::ScratchDir scratch;
  const struct {
    const char* name;
    const char* body;
    std::string detail;
  } cases[] = {
      {"status", "echo; echo '  modem not ready  ' >&2; echo second; exit 3",
       "ended with exit status 3:   modem not ready"},
      {"quiet", "exit 1", "ended with exit status 1"},
      {"echoes", "echo \"cannot send: $2\"; exit 2", "ended with exit status 2: cannot send: ***"},
      {"code", "echo \"rejected code 042917\"; exit 4",
       "ended with exit status 4: rejected code ***"},
      {"signal", "kill -TERM $$", "was ended by signal 15"},
  };
  const auto clock = platform::MakeSystemClock();
  // The expected detail is the program path, "ended with exit status N" or the signal, then ": "
  // and one output line. In the status case the empty first stdout line is skipped and the stderr
  // line wins over the later "second", keeping its leading spaces but losing its trailing ones. In
  // echoes, $2 is the whole text and becomes ***; in code, only the digits are masked. A program
  // that prints nothing gets no colon.
  for (const auto& c : cases) {
    const std::string program = Script(scratch, c.name, c.body);
    const SendResult result =
        MakeProgramSender(program + " %NUMBER% %TEXT%", *clock)->Send("447700900123", kText);
    EXPECT_FALSE(result.sent) << c.name;
    EXPECT_EQ(result.detail, program + " " + c.detail) << c.name;
  }
}

// On virtual time the limit comes before the program may have printed
// anything, so only the start of the detail is certain.
TEST(ProgramSender, AProgramStillRunningAfterThirtySecondsIsStopped) {
  test::ScratchDir scratch;
  // exec makes sleep replace the shell, so the process the sender stops is the sleep itself.
  const std::string program = Script(scratch, "hang.sh", "exec sleep 600");
  platform::FakeClock clock;
  const platform::Millis start = clock.Monotonic();
  // The command has no markers, so the script receives no arguments.
  const SendResult result = MakeProgramSender(program, clock)->Send("447700900123", kText);
  EXPECT_FALSE(result.sent);
  EXPECT_EQ(result.detail, program + " did not finish within 30 seconds and was stopped");
  // The fake clock must have moved at least 30000 ms, so the limit is measured on the sender's
  // clock, not in real time.
  EXPECT_GE(clock.Monotonic() - start, 30000);
}

TEST(ProgramSender, AMissingProgramIsNamed) {
  platform::FakeClock clock;
  // Only the first word of the command is named in the detail; a command of only spaces is
  // reported as an unset TextProgram setting.
  EXPECT_EQ(MakeProgramSender("zvk-no-such-sender %NUMBER%", clock)->Send("1", kText).detail,
            "program not found: zvk-no-such-sender");
  EXPECT_EQ(MakeProgramSender("   ", clock)->Send("1", kText).detail,
            "no program is set (TextProgram)");
}

// gammu-smsd with its dummy phone and the files service: the text lands in
// the outbox directory, where gammu-smsd would pick it up.
TEST(ProgramSender, GammuSmsdInjectQueuesTheTextInTheOutbox) {
  if (!platform::FindOnPath("gammu-smsd-inject", platform::Environment::FromProcess())) {
    GTEST_SKIP() << "gammu-smsd-inject is not installed (Debian package gammu-smsd)";
  }
  test::ScratchDir scratch;
  // The dummy phone needs its device directory and the files service its inbox, outbox, sent and
  // error directories before gammu-smsd-inject can queue anything.
  for (const char* directory : {"phone", "inbox", "outbox", "sent", "error"}) {
    scratch.MakeDir(directory);
  }
  const std::string config = scratch.Write(
      "smsdrc", "[gammu]\nmodel = dummy\nconnection = none\ndevice = " + (scratch / "phone") +
                    "\n\n[smsd]\nservice = files\ninboxpath = " + (scratch / "inbox/") +
                    "\noutboxpath = " + (scratch / "outbox/") + "\nsentsmspath = " +
                    (scratch / "sent/") + "\nerrorsmspath = " + (scratch / "error/") +
                    "\nlogfile = " + (scratch / "smsd.log") + "\n");
  const auto clock = platform::MakeSystemClock();
  const SendResult result =
      MakeProgramSender("gammu-smsd-inject -c " + config + " TEXT +%NUMBER% -text %TEXT%", *clock)
          ->Send("447700900123", kText);
  ASSERT_TRUE(result.sent) << result.detail;
  // "Written message with ID " is 24 characters, so the 27-character prefix adds the first three
  // characters of the scratch path: the detail must start with the message ID that begins with
  // that path.
  EXPECT_EQ(result.detail.substr(0, 27), "Written message with ID " + scratch.Path().substr(0, 3))
      << result.detail;
  EXPECT_EQ(result.detail.find("042917"), std::string::npos) << result.detail;

  std::vector<std::filesystem::path> queued;
  for (const auto& entry : std::filesystem::directory_iterator(scratch / "outbox")) {
    queued.push_back(entry.path());
  }
  // Exactly one file must be queued, its name carrying "_+447700900123_", its body carrying the
  // number and the text on a line after "; ".
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_NE(queued[0].filename().string().find("_+447700900123_"), std::string::npos) << queued[0];
  const std::string message = scratch.Read("outbox/" + queued[0].filename().string());
  EXPECT_NE(message.find("Number = \"+447700900123\""), std::string::npos) << message;
  EXPECT_NE(message.find(std::string("; ") + kText + "\n"), std::string::npos) << message;
}

}  // namespace
}  // namespace zvk::texting
