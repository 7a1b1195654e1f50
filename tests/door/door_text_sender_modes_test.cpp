// The text sender from the SysOp's shell: ZARVIK --check tries the sender
// set in ZARVIK.CFG, and ZARVIK --send-test NUMBER (the real program) sends
// one text through it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "door/support/door_calls.h"
#include "door/tools/installation_check.h"
#include "messages/support/scratch_directory.h"
#include "platform/environment.h"
#include "platform/process.h"
#include "shared/config_record.h"
#include "texting/support/fake_gsm_modem.h"

namespace zvk {
namespace {

// Every test gets its own copy of the demo board and runs with that copy as the current directory.
// The destructor goes back to where the test started, so the directory change never reaches the
// next test.
class TextSenderModesTest : public ::testing::Test {
 protected:
  // The copy has to exist before the directory change. The recursive copy brings the whole demo
  // tree, including the ZARVIK.CFG that Configure edits.
  TextSenderModesTest() {
    std::filesystem::copy(std::string(ZVK_SOURCE_DIR) + "/examples/demo", board.Path(),
                          std::filesystem::copy_options::recursive);
    std::filesystem::current_path(board.Path());
  }
  ~TextSenderModesTest() override { std::filesystem::current_path(startDirectory); }

  // Before the case's own change, every call sets texting for the UK (country code 44, trunk
  // prefix 0, international prefix 00) and the BBS name, so a case can still override any of them.
  // With these values "07700 900123" becomes +447700900123: the trunk 0 is dropped and 44 is put
  // in front.
  void Configure(const std::function<void(ConfigRecord&)>& change) {
    test::ChangeBoardConfig(board.Path(), [&change](ConfigRecord& config) {
      config.SetTextCountryCode("44");
      config.SetTextTrunkPrefix("0");
      config.SetTextInternationalPrefix("00");
      config.SetBbsName("Night Owl BBS");
      change(config);
    });
  }

  // Runs the installation check in this process, with ZRVK naming the board and PATH limited to
  // /usr/bin:/bin. Whether a sender program is "found" therefore depends only on those two
  // directories. A wrong exit code prints the whole report, and the report is returned for
  // substring checks.
  std::string Check(int expectedExit) {
    platform::Environment environment({{"ZRVK", board.Path()}, {"PATH", "/usr/bin:/bin"}});
    std::ostringstream out;
    EXPECT_EQ(CheckInstallation(platform::FileSystem::FromEnvironment(environment), environment,
                                {"/D:" + board.Path()}, "/nowhere/ZARVIK", out),
              expectedExit)
        << out.str();
    return out.str();
  }

  // Runs the real program with ZRVK naming the board; what it printed.
  std::string SendTest(const std::string& number, int expectedExit) {
    // The child's output goes to a file in the board so it can be read back after the child exits.
    const std::string outputPath = board.File("send-test.out");
    // The descriptor is created or truncated with mode 0600 and marked close-on-exec. It becomes
    // both stdout and stderr of the child, and stdin is -1.
    const int output = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    platform::Environment environment = platform::Environment::FromProcess();
    environment.Set("ZRVK", board.Path());
    platform::ChildProcess door;
    EXPECT_EQ(door.StartWithStdio(std::string(ZVK_BINARY_DIR) + "/ZARVIK", {"--send-test", number},
                                  environment, {-1, output, output}),
              platform::dos::kOk);
    // The parent's copy is closed once the child has started. The later ReadBytes calls see what
    // the child wrote.
    close(output);
    EXPECT_EQ(door.Wait(), expectedExit) << testing::ReadBytes(outputPath);
    return testing::ReadBytes(outputPath);
  }

  // Declared first, so it is initialised before board and before the constructor body changes the
  // current directory; it keeps the directory to return to.
  const std::filesystem::path startDirectory = std::filesystem::current_path();
  testing::ScratchDirectory board;
  // A separate scratch directory for queued texts, outside the board copy. It starts empty, so the
  // spool test can count files.
  testing::ScratchDirectory spool;
  platform::FileSystem files;
};

TEST_F(TextSenderModesTest, CheckReportsTheSenderAndWhatItNeeds) {
  test::FakeGsmModem modem;
  // A regular file handed over as the spool directory, to get the "is not a directory" failure.
  const std::string notADirectory = spool.File("file");
  testing::WriteBytes(notADirectory, "x");
  const struct {
    const char* name;
    std::function<void(ConfigRecord&)> set;
    int exit;
    std::string line;
  } cases[] = {
      {"off", [](ConfigRecord&) {}, 0,
       "  ok    Text messages: off (TextSender): callers without a modem wait for a manual "
       "verification\n"},
      {"spool", [&](ConfigRecord& c) { c.SetTextSender(3), c.SetTextSpoolDir(spool.Path()); }, 0,
       "  ok    Text messages: Spool " + spool.Path() + ": writable\n"},
      {"spool file", [&](ConfigRecord& c) { c.SetTextSender(3), c.SetTextSpoolDir(notADirectory); },
       1, "  FAIL  Text messages: Spool " + notADirectory + " is not a directory\n"},
      {"spool unset", [](ConfigRecord& c) { c.SetTextSender(3); }, 1,
       "  FAIL  Text messages: Spool sender, but no directory is set (TextSpoolDir)\n"},
      {"program",
       [](ConfigRecord& c) { c.SetTextSender(2), c.SetTextProgram("true %NUMBER% %TEXT%"); }, 0,
       "  ok    Text messages: Program \"true %NUMBER% %TEXT%\": true found as /"},
      {"program missing",
       [](ConfigRecord& c) { c.SetTextSender(2), c.SetTextProgram("zvk-sms %NUMBER% %TEXT%"); }, 1,
       "  FAIL  Text messages: Program \"zvk-sms %NUMBER% %TEXT%\": zvk-sms not found on PATH\n"},
      {"program without number",
       [](ConfigRecord& c) { c.SetTextSender(2), c.SetTextProgram("true %TEXT%"); }, 1,
       "  FAIL  Text messages: Program \"true %TEXT%\" lacks %NUMBER% or %TEXT%"},
      {"modem", [&](ConfigRecord& c) { c.SetTextSender(1), c.SetTextDevice(modem.DevicePath()); },
       0, "  ok    Text messages: Modem on " + modem.DevicePath() + ": opens and answers AT\n"},
      {"modem missing",
       [](ConfigRecord& c) { c.SetTextSender(1), c.SetTextDevice("/dev/zvk-no-modem"); }, 1,
       "  FAIL  Text messages: Modem on /dev/zvk-no-modem: cannot open /dev/zvk-no-modem: No "
       "such file or directory\n"},
      {"bad template",
       [&](ConfigRecord& c) {
         // The comma operator chains the setters into one expression statement; each is still
         // called, from left to right.
         c.SetTextSender(3), c.SetTextSpoolDir(spool.Path()), c.SetTextTemplate("no code");
       },
       1,
       "  FAIL  Text messages: Template: the template has no %CODE%, so the text would not carry "
       "the code\n"},
      {"no country code",
       [&](ConfigRecord& c) {
         c.SetTextSender(3), c.SetTextSpoolDir(spool.Path()), c.SetTextCountryCode("");
       },
       0,
       "  warn  Text messages: no country code is set (TextCountryCode): only numbers written "
       "with + or the international prefix can get a text\n"},
  };
  // Each case is matched as a substring of the whole report. Expected lines without a trailing
  // newline, such as the "program" one ending in "found as /", accept any rest of the line.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Sender, spool directory and template are reset before the case's own change, so a setting
    // from an earlier case in the loop cannot carry into this one.
    Configure([&](ConfigRecord& config) {
      config.SetTextSender(0);
      config.SetTextSpoolDir("");
      config.SetTextTemplate("");
      c.set(config);
    });
    const std::string report = Check(c.exit);
    EXPECT_NE(report.find(c.line), std::string::npos) << report;
  }
  // Across all cases the fake modem heard a single AT, from the "modem" case. The "modem missing"
  // case points at another device and never reaches it.
  EXPECT_EQ(modem.Commands(), std::vector<std::string>{"AT"});
}

TEST_F(TextSenderModesTest, SendTestPutsOneTextThroughTheSpool) {
  Configure([&](ConfigRecord& c) { c.SetTextSender(3), c.SetTextSpoolDir(spool.Path()); });
  // With trunk prefix 0 and country 44, "07700 900123" is sent to +447700900123.
  const std::string output = SendTest("07700 900123", 0);
  EXPECT_NE(output.find("Sending to +447700900123 through the Spool sender: \"Night Owl BBS "
                        "code: 123456 (valid 10 minutes)\"\nSent (queued as " +
                        spool.Path() + "/zarvik-"),
            std::string::npos)
      << output;
  // One send leaves exactly one file. Its name is looked up because only the "zarvik-" prefix is
  // fixed. The file's To: line carries the number without the plus.
  const std::vector<std::string> queued = testing::ListNames(spool.Path());
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(testing::ReadBytes(spool.File(queued[0])),
            "To: 447700900123\n\nNight Owl BBS code: 123456 (valid 10 minutes)");
}

TEST_F(TextSenderModesTest, SendTestTalksToTheModem) {
  test::FakeGsmModem modem;
  Configure([&](ConfigRecord& c) { c.SetTextSender(1), c.SetTextDevice(modem.DevicePath()); });
  // The international prefix 00 is replaced by +, and the spaces go, giving +49301234567.
  const std::string output = SendTest("0049 30 1234567", 0);
  EXPECT_NE(output.find("Sent (+CMGS: 1).\n"), std::string::npos) << output;
  ASSERT_EQ(modem.Texts().size(), 1u);
  EXPECT_EQ(modem.Texts()[0].number, "+49301234567");
  EXPECT_EQ(modem.Texts()[0].text, "Night Owl BBS code: 123456 (valid 10 minutes)");

  // From here on the fake modem refuses every text. The next send must exit 1 and print the
  // modem's answer word for word.
  modem.AnswerTextsWith("+CMS ERROR: 500");
  EXPECT_NE(SendTest("07700 900123", 1)
                .find("Not sent: the modem answered the text with \"+CMS ERROR: 500\"\n"),
            std::string::npos);
}

// Two nodes sending at once through one modem: each waits for the device's
// lock, so the modem hears one conversation at a time.
TEST_F(TextSenderModesTest, TwoDoorsAtOnceShareOneModem) {
  test::FakeGsmModem modem;
  // Each text takes 100 ms at the modem, so the two children's conversations would overlap if
  // nothing held them apart.
  modem.SetTextDelayMillis(100);
  Configure([&](ConfigRecord& c) { c.SetTextSender(1), c.SetTextDevice(modem.DevicePath()); });
  platform::Environment environment = platform::Environment::FromProcess();
  environment.Set("ZRVK", board.Path());
  // Neither child's output is checked here, so both write to /dev/null.
  const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
  platform::ChildProcess doors[2];
  const char* numbers[2] = {"07700 900001", "07700 900002"};
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(doors[i].StartWithStdio(std::string(ZVK_BINARY_DIR) + "/ZARVIK",
                                      {"--send-test", numbers[i]}, environment, {-1, quiet, quiet}),
              platform::dos::kOk);
  }
  // The children keep their own copies of the descriptor, so the parent can close its copy once
  // both have started.
  close(quiet);
  EXPECT_EQ(doors[0].Wait(), 0);
  EXPECT_EQ(doors[1].Wait(), 0);
  // Garbled stays false only if the two children's commands never interleaved on the device.
  EXPECT_FALSE(modem.Garbled());
  std::vector<std::string> received;
  for (const test::ReceivedText& text : modem.Texts()) {
    received.push_back(text.number);
    EXPECT_EQ(text.text, "Night Owl BBS code: 123456 (valid 10 minutes)");
  }
  // Which child takes the lock first is not fixed, so the numbers are sorted before comparing.
  std::sort(received.begin(), received.end());
  EXPECT_EQ(received, (std::vector<std::string>{"+447700900001", "+447700900002"}));
}

TEST_F(TextSenderModesTest, SendTestSaysWhyNothingWasSent) {
  // With no Configure call yet, the copied demo config has the sender off, and the run exits 1
  // with the whole message as its only output.
  EXPECT_EQ(SendTest("07700 900123", 1),
            "Not sent: text messages are off (TextSender); choose a sender in ZVKCFG, Modem > "
            "Text Messages.\n");
  Configure([&](ConfigRecord& c) { c.SetTextSender(3), c.SetTextSpoolDir(spool.Path()); });
  // Letters in the number are refused before anything reaches the spool, which stays empty.
  EXPECT_EQ(SendTest("0800 FLOWERS", 1),
            "Not sent: the number holds characters other than digits.\n");
  EXPECT_TRUE(testing::ListNames(spool.Path()).empty());
}

}  // namespace
}  // namespace zvk
