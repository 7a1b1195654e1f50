// The real door stopped at start-up, before it has its caller's line: the
// SysOp sees why on the terminal the door was started on, or on standard
// error when standard output is a pipe, and the log keeps it once the
// configuration has named the log.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "door/support/door_calls.h"
#include "platform/support/line_peers.h"
#include "platform/support/scratch_dir.h"

namespace zvk {
namespace {

using test::DoorCall;

struct StopCase {
  const char* name;
  std::function<void(const std::string& board)> damage;
  std::vector<std::string> options;
  std::string message;
  bool logged;  // the configuration was read, so the log names the stop
};

const std::vector<StopCase>& StopCases() {
  const auto remove = [](const char* file) {
    return [file](const std::string& board) { std::filesystem::remove(board + "/" + file); };
  };
  const auto resize = [](std::uintmax_t size) {
    return [size](const std::string& board) {
      std::filesystem::resize_file(board + "/ZARVIK.CFG", size);
    };
  };
  static const std::vector<StopCase> cases = {
      {"no configuration", remove("ZARVIK.CFG"), {}, "/ZARVIK.CFG Not Found \xC2\xB7", false},
      {"empty configuration",
       resize(0),
       {},
       "Configuration File Is In Older Format - Run ZVKCONV.EXE",
       false},
      {"damaged configuration",
       resize(2999),
       {},
       "Configuration Is Corrupt Or Invalid - Delete ZARVIK.CFG & Run ZVKCFG",
       false},
      {"no EXITINFO.BBS",
       remove("EXITINFO.BBS"),
       {},
       "Sorry, EXITINFO.BBS couldn't be found.",
       true},
      {"no USERS.BBS", remove("USERS.BBS"), {}, "Sorry, USERS.BBS couldn't be found.", true},
      {"no LOCDIAL.DAT",
       remove("LOCDIAL.DAT"),
       {},
       "Local call definitions file doesn't exist.",
       true},
      {"no drop file", remove("DORINFO1.DEF"), {}, "/DORINFO1.DEF Not Found \xC2\xB7", true},
      {"a line device that is not there",
       [](const std::string&) {},
       {"/B:2400", "/DEVICE:/dev/nonesuch"},
       "Fossil Driver Not Loaded / Unable To Open Fossil Driver",
       true},
  };
  return cases;
}

void ExpectLogged(const std::string& board, const StopCase& c) {
  const std::string log = test::ReadWholeFile(board + "/ZARVIK.LOG");
  EXPECT_EQ(log.find(" - Stopped at start-up: ") != std::string::npos, c.logged) << log;
}

TEST(DoorStartupStopsTest, OnThePtyItWasStartedOnTheStopIsShown) {
  for (const StopCase& c : StopCases()) {
    SCOPED_TRACE(c.name);
    test::ScratchDir scratch;
    const std::string board = test::CopyDemoBoard(scratch);
    c.damage(board);
    DoorCall door(board, DoorCall::Line::kPty, c.options);
    const std::string shown = door.ReadUntil(c.message, 5000);
    EXPECT_NE(shown.find(c.message), std::string::npos) << shown;
    EXPECT_EQ(door.WaitForEnd(), 0);
    ExpectLogged(board, c);
  }
}

// Standard output a pipe, standard input and error the terminal: the stop is
// on standard error, and nothing reaches the pipe.
TEST(DoorStartupStopsTest, WithStandardOutputAPipeTheStopGoesToStandardError) {
  for (const StopCase& c : StopCases()) {
    SCOPED_TRACE(c.name);
    test::ScratchDir scratch;
    const std::string board = test::CopyDemoBoard(scratch);
    c.damage(board);
    const std::string piped = scratch / "piped";
    const std::string exitCode = scratch / "exit-code";
    std::vector<std::string> words = {
        "-c",
        "cd \"$ZVK_BOARD\" && exec 2>&1 && { \"$0\" \"$@\"; echo $? >\"$ZVK_EXIT\"; } | cat "
        ">\"$ZVK_PIPED\"",
        test::DoorProgram(), "/D:" + board};
    words.insert(words.end(), c.options.begin(), c.options.end());
    ::setenv("ZVK_BOARD", board.c_str(), 1);
    ::setenv("ZVK_EXIT", exitCode.c_str(), 1);
    ::setenv("ZVK_PIPED", piped.c_str(), 1);
    ::setenv("ZRVK", board.c_str(), 1);
    test::PtyPair pty;
    const pid_t shell = test::StartProgram("/bin/sh", words, pty.SlavePath());
    for (const char* name : {"ZVK_BOARD", "ZVK_EXIT", "ZVK_PIPED", "ZRVK"}) {
      ::unsetenv(name);
    }
    pty.CloseSlave();
    const std::string shown = test::ReadUntil(pty.Master(), c.message, 5000);
    EXPECT_NE(shown.find(c.message), std::string::npos) << shown;
    EXPECT_EQ(test::WaitForExit(shell), 0);
    EXPECT_EQ(test::ReadWholeFile(piped), "");
    EXPECT_EQ(test::ReadWholeFile(exitCode), "0\n");
    ExpectLogged(board, c);
  }
}

}  // namespace
}  // namespace zvk
