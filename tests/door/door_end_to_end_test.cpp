// The real ZARVIK program: on the demo board in local mode inside tmux, and
// with its caller on a socket as a telnet BBS hands it over.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "door/support/door_calls.h"
#include "messages/support/hudson_reader.h"
#include "platform/file_system.h"
#include "platform/support/helper_programs.h"
#include "platform/support/line_peers.h"
#include "platform/support/scratch_dir.h"
#include "platform/support/tmux_session.h"
#include "shared/config_record.h"

namespace zvk {
namespace {

using test::CopyDemoBoard;
using test::DoorCall;
using test::DoorProgram;
using test::WaitForFile;
using test::WithoutEscapes;

// Returns the file's whole contents; the checks below compare them byte for byte, CR LF line ends
// included.
std::string ReadFile(const std::string& path) {
  return test::ReadWholeFile(path);
}

// Runs the door in local mode in a tmux pane, records every byte it draws, opens the program
// information, quits, and then checks the exit status, the screen mode and the log.
TEST(DoorEndToEndTest, LocalModeOnTheDemoBoardInATerminal) {
  if (!test::HaveTmux()) {
    GTEST_SKIP() << "tmux is not installed";
  }
  test::ScratchDir scratch;
  const std::string board = CopyDemoBoard(scratch);
  const std::string go = scratch / "go";
  const std::string status = scratch / "status";
  test::TmuxSession tmux(scratch);
  // The door waits for the go file, so that the recording of everything it
  // draws starts before its first byte.
  ASSERT_TRUE(tmux.Start("while [ ! -e '" + go + "' ]; do sleep 0.02; done; cd '" + board +
                         "' && '" + DoorProgram() + "' /L '/D:" + board + "'; echo $? > '" +
                         status + "'; exec sleep 600"));
  const std::string recording = scratch / "recording";
  // The -o option pipes the pane's output into the recording file. This must be in place before
  // the go file appears, or the title drawn at start-up would be missed.
  ASSERT_EQ(tmux.Tmux({"pipe-pane", "-t", "demo", "-o", "cat > '" + recording + "'"}).status, 0);
  // Only the file's existence matters: the pane's loop tests for go every 0.02 seconds.
  std::ofstream(go).put('\n');

  ASSERT_TRUE(tmux.WaitForText("Main Menu - Make A Choice")) << tmux.Capture(false);
  // The title is looked for in everything drawn since start-up rather than on the current screen.
  // Escapes are stripped first so that colour changes inside the line do not split the text.
  const std::string drawn = WithoutEscapes(ReadFile(recording));
  EXPECT_NE(drawn.find("\u2219 Zarvik v0.50 - Callback Verification System \u2219"),
            std::string::npos);
  const std::string menu = tmux.Capture(false);
  for (const char* item : {"(Call Back Verification)", "(Online Tutorial)", "(Program Information)",
                           "(Quit Program)", "Demo Caller"}) {
    EXPECT_NE(menu.find(item), std::string::npos) << item << "\n" << menu;
  }

  // p shows the program information, x and Enter lead back to the menu, and q quits.
  tmux.SendKeys({"p"});
  ASSERT_TRUE(tmux.WaitForText("Released: Saturday, January 20th, '96")) << tmux.Capture(false);
  EXPECT_TRUE(
      tmux.WaitForText("Version 0.50 is the 1st version of Zarvik that has been released."));
  tmux.SendKeys({"x", "Enter"});
  ASSERT_TRUE(tmux.WaitForText("(Quit Program)"));
  tmux.SendKeys({"q"});

  // The shell writes $? to status once the door exits, then sleeps so the pane stays open for the
  // screen checks.
  ASSERT_TRUE(WaitForFile(status)) << tmux.Capture(false);
  EXPECT_EQ(ReadFile(status), "0\n");
  // A value of 0 means the door left the terminal's alternate screen before it ended.
  EXPECT_EQ(tmux.Format("#{alternate_on}"), "0");
  const std::string log = ReadFile(board + "/ZARVIK.LOG");
  EXPECT_NE(log.find(" [Node 1] - Demo Caller ran Zarvik.\r\n"), std::string::npos) << log;
  // A finished run closes its log entry with the run-ended line and then one empty line, each
  // ending in CR LF.
  EXPECT_TRUE(log.ends_with(" [Node 1] - Run ended: caller quit; caller: \"Demo Caller\"\r\n\r\n"))
      << log;
}

// Runs the door in local mode in directory with standard error caught: the
// exit code and what was written there.
test::CommandResult RunLocally(const std::string& directory) {
  // sh expands $PWD after the cd, so /D: names the directory. Standard input is /dev/null,
  // standard error joins the output, and the exit code is appended as the last line, e.g. exit 0.
  return test::RunCommand({"sh", "-c",
                           "cd '" + directory + "' && '" + DoorProgram() +
                               "' /L \"/D:$PWD\" 2>&1 </dev/null; echo \"exit $?\""});
}

// An empty directory has no configuration, so the door stops with a notice and code 0. A drop file
// with a bad number is a file error: it names the file and line and ends with code 106.
TEST(DoorEndToEndTest, StopsAndFileErrorsAreReportedOnStandardError) {
  test::ScratchDir scratch;
  const std::string empty = scratch.MakeDir("empty");
  const test::CommandResult stopped = RunLocally(empty);
  EXPECT_NE(stopped.output.find("\u00B7 ZARVIK.CFG Not Found \u00B7\n"), std::string::npos)
      << stopped.output;
  EXPECT_TRUE(stopped.output.ends_with("exit 0\n")) << stopped.output;

  const std::string board = CopyDemoBoard(scratch);
  std::ofstream(board + "/DORINFO1.DEF", std::ios::binary | std::ios::trunc)
      << "BBS\r\nSys\r\nOp\r\nCOM1\r\n0 "
         "BAUD\r\n0\r\nDemo\r\nCaller\r\nTown\r\nANSI\r\n10\r\n60\r\n";
  const test::CommandResult failed = RunLocally(board);
  EXPECT_NE(failed.output.find("ZARVIK: " + board + "/DORINFO1.DEF: line 10 is not a number"),
            std::string::npos)
      << failed.output;
  EXPECT_NE(failed.output.find("(runtime error 106)"), std::string::npos) << failed.output;
  EXPECT_TRUE(failed.output.ends_with("exit 106\n")) << failed.output;
}

// The door started by a telnet BBS: the caller's connection handed over as a
// socket descriptor, the drop file saying 38400 bps.
class SocketCall : public DoorCall {
 public:
  // The comma expression writes the drop file and then yields board, so the file is in place
  // before the DoorCall base is built. A statement in the constructor body would run only after
  // the base.
  explicit SocketCall(const std::string& board, const test::Variables& environment = {})
      : DoorCall((test::WriteDemoDropFile(board, "38400 BAUD,N,8,1"), board), Line::kSocket, {},
                 environment) {}
};

// Takes a caller through a whole call-back in local mode, then checks the upgraded EXITINFO.BBS,
// the log, DIALED.DAT and the single welcome message.
TEST(DoorEndToEndTest, AWholeVerificationInLocalModeUpgradesExitInfo) {
  if (!test::HaveTmux()) {
    GTEST_SKIP() << "tmux is not installed";
  }
  test::ScratchDir scratch;
  const std::string board = CopyDemoBoard(scratch);
  // Kept so the test can show that the comment field is left unchanged.
  const std::string demoExitInfo = ReadFile(board + "/EXITINFO.BBS");
  const std::string status = scratch / "status";
  test::TmuxSession tmux(scratch);
  ASSERT_TRUE(tmux.Start("cd '" + board + "' && '" + DoorProgram() + "' /L '/D:" + board +
                         "'; echo $? > '" + status + "'; exec sleep 600"));
  ASSERT_TRUE(tmux.WaitForText("(Quit Program)")) << tmux.Capture(false);
  tmux.SendKeys({"c"});
  ASSERT_TRUE(tmux.WaitForText("555-987-6543")) << tmux.Capture(false);
  tmux.SendKeys({"Enter"});  // the first number, the data phone
  ASSERT_TRUE(tmux.WaitForText("123-4567.")) << tmux.Capture(false);  // rewritten as local
  tmux.SendKeys({"x"});
  ASSERT_TRUE(tmux.WaitForText("to call you in Springfield?")) << tmux.Capture(false);
  tmux.SendKeys({"y"});
  ASSERT_TRUE(tmux.WaitForText("Are you ready to proceed?")) << tmux.Capture(false);
  tmux.SendKeys({"y"});
  ASSERT_TRUE(tmux.WaitForText("Please enter your password:")) << tmux.Capture(false);
  EXPECT_NE(
      tmux.Capture(false).find("Hello, this is Zarvik Demo BBS calling back for Demo Caller."),
      std::string::npos);
  tmux.SendKeys({"demo", "Enter"});
  ASSERT_TRUE(tmux.WaitForText("Welcome back. Your security access is now being upgraded."))
      << tmux.Capture(false);
  ASSERT_TRUE(WaitForFile(status)) << tmux.Capture(false);
  EXPECT_EQ(ReadFile(status), "0\n");

  const std::string exitInfo = ReadFile(board + "/EXITINFO.BBS");
  // The file keeps its size, and fields are read at fixed offsets from user. The security level is
  // two bytes, low byte first: 100 and 0 make 100.
  ASSERT_EQ(exitInfo.size(), 2363u);
  const std::size_t user = 241;
  EXPECT_EQ(static_cast<unsigned char>(exitInfo[user + 450]), 100);  // security
  EXPECT_EQ(exitInfo[user + 451], 0);
  EXPECT_EQ(exitInfo[user + 436], 1);  // flag A1
  // The demo configuration leaves Password To Comment off: no password in
  // the comment.
  EXPECT_EQ(exitInfo.substr(user + 302, 81), demoExitInfo.substr(user + 302, 81));
  const std::string log = ReadFile(board + "/ZARVIK.LOG");
  // The log gives the number in its full form, 555-123-4567, even though the caller was shown
  // 123-4567.
  for (const char* event : {" - User chose number: 555-123-4567", " - Connection re-established.",
                            " - Security access upgraded."}) {
    EXPECT_NE(log.find(event), std::string::npos) << event << "\n" << log;
  }
  EXPECT_NE(ReadFile(board + "/DIALED.DAT").find("Demo Caller"), std::string::npos);
  const zvk::testing::HudsonBaseContents base = zvk::testing::ReadHudsonBase(board + "/MSGBASE");
  ASSERT_EQ(base.messages.size(), 1u);
  EXPECT_EQ(base.messages[0].subject, "Welcome to Zarvik Demo BBS!");
  EXPECT_NE(base.messages[0].text.find("Hello Demo,"), std::string::npos);
}

// A caller on a socket gets the ANSI main menu, and the door ends with code 0 after logging the
// run.
TEST(DoorEndToEndTest, ACallerOnAHandedOverSocketSeesTheMenuAndHangsUp) {
  test::ScratchDir scratch;
  const std::string board = CopyDemoBoard(scratch);
  SocketCall call(board);

  // The last menu item; its class colours split "Quit" after the Q.
  const std::string seen = call.ReadUntil("uit");
  EXPECT_NE(WithoutEscapes(seen).find("Main Menu - Make A Choice"), std::string::npos) << seen;
  // ESC [2J is the ANSI erase-display sequence.
  EXPECT_NE(seen.find("\x1b[2J"), std::string::npos);  // ANSI: the screen is cleared

  EXPECT_EQ(call.ExitCode(), 0);  // the caller hangs up
  EXPECT_NE(ReadFile(board + "/ZARVIK.LOG").find(" - Demo Caller ran Zarvik."), std::string::npos);
}

// Turns on new-user messages and sets an editor command in the copied configuration before the
// door starts. The door then offers the introduction first, and the test editor talks to the
// caller over the socket.
TEST(DoorEndToEndTest, TheEditorTalksToTheCallerOverTheInheritedSocket) {
  test::ScratchDir scratch;
  const std::string board = CopyDemoBoard(scratch);
  const platform::FileSystem files;
  ConfigRecord config;
  ASSERT_EQ(config.Load(files, board + "/ZARVIK.CFG").status, ConfigLoadStatus::kOk);
  config.SetNewUserMessages(true);
  config.SetEditorCommand("test_editor save *H");
  ASSERT_EQ(config.Save(files, board + "/ZARVIK.CFG"), platform::dos::kOk);
  const std::string editor = test::HelperProgram("test_editor");
  // PATH holds only the helper's directory, so the bare name test_editor resolves to the helper.
  // ZVK_TEST_MSGTMP points the helper at MSGTMP in the board.
  SocketCall call(board, {{"PATH", editor.substr(0, editor.rfind('/'))},
                          {"ZVK_TEST_MSGTMP", board + "/MSGTMP"}});

  call.ReadUntil("proceed");
  call.Type("y");
  EXPECT_NE(call.ReadUntil("press Enter").find("Test editor: type your message"),
            std::string::npos);
  call.Type("Hi from the caller\r");
  EXPECT_NE(WithoutEscapes(call.ReadUntil("uit")).find("Main Menu - Make A Choice"),
            std::string::npos);
  EXPECT_EQ(call.ExitCode(), 0);

  // After posting, the message file is gone and ZVKPOST.DAT holds one four-byte record for this
  // caller.
  EXPECT_FALSE(std::filesystem::exists(board + "/MSGTMP"));
  EXPECT_EQ(ReadFile(board + "/ZVKPOST.DAT").size(), 4u);
  const zvk::testing::HudsonBaseContents base = zvk::testing::ReadHudsonBase(board + "/MSGBASE");
  ASSERT_EQ(base.messages.size(), 1u);
  EXPECT_NE(base.messages[0].text.find("Hi from the caller"), std::string::npos);
  EXPECT_EQ(base.messages[0].whoFrom, "Demo Caller");
}

}  // namespace
}  // namespace zvk
