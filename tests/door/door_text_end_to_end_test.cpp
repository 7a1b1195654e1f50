// The real door on the demo board with a Program text sender: a small script
// that writes each text into a file, where the caller reads the code. A
// caller on a socket and one on the door's standard input and output (a pty)
// go the text road to its endings; then ZARVIK --report counts them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "door/support/door_calls.h"
#include "platform/file_system.h"
#include "platform/support/scratch_dir.h"
#include "platform/support/tmux_session.h"
#include "shared/config_record.h"

namespace zvk {
namespace {

using test::DoorCall;

// The phone: the number and the text of each message, one line each.
constexpr char kPhone[] =
    "#!/bin/sh\n"
    "printf '%s %s\\n' \"$1\" \"$2\" >> \"$(dirname \"$0\")/TEXTS.TXT\"\n";
// A sender whose network is down.
constexpr char kBrokenPhone[] =
    "#!/bin/sh\n"
    "echo 'no network' >&2\n"
    "exit 2\n";

// The code's entry field (its cursor save): the prompt's words come in the
// colours of their letters' classes, one escape sequence apart.
constexpr char kCodeField[] = "\x1B[s      \x1B[u";

class TextEndToEndTest : public ::testing::Test {
 protected:
  TextEndToEndTest() : board_(test::CopyDemoBoard(scratch_)) {
    test::WriteDemoDropFile(board_, "38400 BAUD,N,8,1");
    exitInfo_ = test::ReadWholeFile(board_ + "/EXITINFO.BBS");
    WriteScript("sendtext", kPhone);
    WriteScript("broken", kBrokenPhone);
    Configure([this](ConfigRecord& config) {
      config.SetTextSender(2);  // Program
      config.SetTextProgram(board_ + "/sendtext %NUMBER% %TEXT%");
      config.SetTextCountryCode("1");
      config.SetNewSecurityLevel(GridColumn::kLocalVerified, 60);
      config.SetPasswordTries(1);
    });
  }

  void WriteScript(const std::string& name, std::string_view text) const {
    const std::string path = board_ + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    ::chmod(path.c_str(), 0755);
  }

  void Configure(const std::function<void(ConfigRecord&)>& change) {
    test::ChangeBoardConfig(board_, change);
  }

  // Each run starts from the caller's record as the BBS wrote it.
  std::unique_ptr<DoorCall> Start(DoorCall::Line line) {
    std::ofstream(board_ + "/EXITINFO.BBS", std::ios::binary | std::ios::trunc) << exitInfo_;
    return std::make_unique<DoorCall>(board_, line);
  }

  // The caller starts the verification, picks the first number and asks
  // for the code.
  static void AskForTheCode(DoorCall& call) {
    call.ReadUntil("uit");
    call.Type("c");
    call.ReadUntil("6543");
    call.Type("\r");
    call.ReadUntil("returns to the menu");
    call.Type("1");
  }

  // The code of the last text on the phone.
  std::string CodeOnThePhone() const {
    const std::string texts = test::ReadWholeFile(board_ + "/TEXTS.TXT");
    std::smatch match;
    std::string last;
    for (auto at = texts.cbegin();
         std::regex_search(at, texts.cend(), match, std::regex("code: ([0-9]{6})"));
         at = match.suffix().first) {
      last = match[1];
    }
    return last;
  }

  std::string File(const std::string& name) const {
    return test::ReadWholeFile(board_ + "/" + name);
  }

  test::ScratchDir scratch_;
  std::string board_;
  std::string exitInfo_;
};

bool Has(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

TEST_F(TextEndToEndTest, EachEndingOfTheRoadOnASocketAndOnStandardInputAndOutput) {
  {  // the right code and password, on a socket
    auto call = Start(DoorCall::Line::kSocket);
    AskForTheCode(*call);
    call->ReadUntil(kCodeField);
    const std::string code = CodeOnThePhone();
    ASSERT_EQ(code.size(), 6u) << File("TEXTS.TXT");
    EXPECT_TRUE(Has(File("TEXTS.TXT"), "15551234567 "));
    call->Type(code + "\r");
    call->ReadUntil("assword");
    call->Type("demo\r");
    EXPECT_EQ(call->WaitForEnd(30000), 0);
    EXPECT_FALSE(Has(File("ZARVIK.LOG"), code));
    EXPECT_FALSE(Has(File("TEXTED.DAT"), code));
  }
  Configure([](ConfigRecord& config) { config.SetCheckNumberLog(false); });
  {  // three wrong codes, on the door's standard input and output
    auto call = Start(DoorCall::Line::kPty);
    AskForTheCode(*call);
    for (int i = 0; i < 3; ++i) {
      call->ReadUntil(kCodeField);
      std::string wrong = CodeOnThePhone();
      wrong[0] = wrong[0] == '9' ? '0' : static_cast<char>(wrong[0] + 1);
      call->Type(wrong + "\r");
    }
    call->ReadUntil("ress a key to return to the");
    call->Type("x");
    EXPECT_EQ(call->WaitForEnd(30000), 0);
  }
  Configure([this](ConfigRecord& config) { config.SetTextProgram(board_ + "/broken"); });
  {  // the sender fails
    auto call = Start(DoorCall::Line::kSocket);
    AskForTheCode(*call);
    call->ReadUntil("ress a key to return to the");
    call->Type("x");
    EXPECT_EQ(call->WaitForEnd(30000), 0);
  }
  {  // three texts to the number today: no fourth, on the pty
    auto call = Start(DoorCall::Line::kPty);
    AskForTheCode(*call);
    call->ReadUntil("ress a key to return to the");
    call->Type("x");
    EXPECT_EQ(call->WaitForEnd(30000), 0);
  }

  const std::string log = File("ZARVIK.LOG");
  for (const std::string_view line : {
           " - Number verified by text message.",
           " - Security access upgraded, number verified by text message.",
           "verified in column 1 (Local Verified); security: 10 -> 60; by: text message",
           " - Wrong text message code entered 3 times.",
           "text verification failed: wrong code",
           "/broken ended with exit status 2: no network).",
           "text verification failed: text not sent; sender answer: \"",
           " - Text message limit reached (3 texts to this number in 24 hours), caller not "
           "verified.",
           "left for manual verification: text limit per number reached",
       }) {
    EXPECT_TRUE(Has(log, line)) << line << "\n" << log;
  }
  // The verified run's number in DIALED.DAT, three texts in TEXTED.DAT (the
  // failed one counts: a sender may fail after the text went).
  EXPECT_TRUE(Has(File("DIALED.DAT"), "555-123-4567"));
  const std::string texted = File("TEXTED.DAT");
  EXPECT_EQ(std::count(texted.begin(), texted.end(), '\n'), 3) << texted;
  EXPECT_TRUE(std::regex_search(texted, std::regex(" 1 15551234567 Demo Caller\r\n$")));

  const test::CommandResult report =
      test::RunCommand({test::DoorProgram(), "--report", board_ + "/ZARVIK.LOG"});
  ASSERT_EQ(report.status, 0) << report.output;
  for (const std::string row : {
           "Verified: Local Verified",
           "Text failed: wrong code",
           "Text failed: not sent",
           "Manual verification: text limit, number",
       }) {
    // One run on the day, and in the total.
    EXPECT_TRUE(std::regex_search(report.output, std::regex("\n" + row + " +1 +1\n")))
        << row << "\n"
        << report.output;
  }
}

// The other roads a board takes to the text road: the caller hangs up at the
// code prompt (the BBS's SIGHUP) on a pty and on a socket; a caller on a modem
// is called back, never texted; the BBS's own local logon (rate 0, no /L)
// goes the road at the SysOp's terminal.
TEST_F(TextEndToEndTest, AHangUpAtTheCodePromptUpgradesNothing) {
  for (const DoorCall::Line line : {DoorCall::Line::kPty, DoorCall::Line::kSocket}) {
    SCOPED_TRACE(line == DoorCall::Line::kPty ? "pty" : "socket");
    auto call = Start(line);
    AskForTheCode(*call);
    call->ReadUntil(kCodeField);
    const std::string code = CodeOnThePhone();
    ASSERT_EQ(code.size(), 6u);
    kill(call->Process(), SIGHUP);
    EXPECT_EQ(call->WaitForEnd(30000), 0);
    EXPECT_EQ(File("EXITINFO.BBS"), exitInfo_);
    const std::string log = File("ZARVIK.LOG");
    EXPECT_FALSE(Has(log, "Security access upgraded")) << log;
    EXPECT_FALSE(Has(log, code)) << log;
    EXPECT_TRUE(Has(log, " - Run ended: ")) << log;
  }
}

TEST_F(TextEndToEndTest, ACallerOnAModemIsCalledBackNotTexted) {
  auto call = Start(DoorCall::Line::kModem);
  for (const auto& [cue, key] : {std::pair<const char*, const char*>{"uit", "c"},
                                 {"6543", "\r"},
                                 {"ontinue", "x"},
                                 {"? ", "y"},
                                 {"proceed", "y"}}) {
    call->ReadUntil(cue);
    call->Type(key);
  }
  // The dial-back's hang-up round reaches the modem.
  EXPECT_TRUE(Has(call->ReadUntil("ATH"), "ATH"));
  kill(call->Process(), SIGTERM);
  EXPECT_EQ(call->WaitForEnd(30000), 128 + SIGTERM);
  EXPECT_FALSE(Has(call->Received(), "text message"));
  EXPECT_EQ(File("TEXTS.TXT"), "");
  EXPECT_EQ(File("EXITINFO.BBS"), exitInfo_);
}

TEST_F(TextEndToEndTest, TheBoardsLocalLogonGoesTheRoadAtTheSysOpsTerminal) {
  if (!test::HaveTmux()) {
    GTEST_SKIP() << "tmux is not installed";
  }
  test::WriteDemoDropFile(board_, "0 BAUD");
  const std::string status = scratch_ / "status";
  test::TmuxSession tmux(scratch_);
  ASSERT_TRUE(tmux.Start("cd '" + board_ + "' && '" + test::DoorProgram() + "' '/D:" + board_ +
                         "'; echo $? > '" + status + "'; exec sleep 600"));
  ASSERT_TRUE(tmux.WaitForText("(Quit Program)")) << tmux.Capture(false);
  tmux.SendKeys({"c"});
  ASSERT_TRUE(tmux.WaitForText("6543")) << tmux.Capture(false);
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText("returns to the menu")) << tmux.Capture(false);
  tmux.SendKeys({"1"});
  ASSERT_TRUE(tmux.WaitForText("Code:")) << tmux.Capture(false);
  const std::string code = CodeOnThePhone();
  ASSERT_EQ(code.size(), 6u) << File("TEXTS.TXT");
  tmux.SendKeys({code, "Enter"});
  ASSERT_TRUE(tmux.WaitForText("assword")) << tmux.Capture(false);
  tmux.SendKeys({"demo", "Enter"});
  ASSERT_TRUE(test::WaitForFile(status)) << tmux.Capture(false);
  EXPECT_EQ(test::ReadWholeFile(status), "0\n");
  const std::string log = File("ZARVIK.LOG");
  EXPECT_TRUE(Has(log, " - Security access upgraded, number verified by text message.")) << log;
  EXPECT_FALSE(Has(log, code)) << log;
}

}  // namespace
}  // namespace zvk
