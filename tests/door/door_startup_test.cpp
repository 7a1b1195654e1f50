/*
 * Start-up of the door, run in-process on a board that a harness builds and the door has not yet
 * started on. Board owns a DoorHarness made with start-up left undone, sets ZRVK to the harness's
 * home path and opens the console. A test can then edit the configuration or write drop files
 * before StartUp runs DoorStartup with its arguments. StartUp yields an exit code when start-up
 * stops the run and no value when the door is ready; afterwards the lines start-up printed, the
 * log text and the door's outcome are checked.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "door/startup/door_startup.h"
#include "door/support/door_harness.h"

namespace zvk {
namespace {

using test::DoorHarness;

// A board as the BBS leaves it, before the door has started.
class Board {
 public:
  // Unstarted leaves start-up to DoorStartup itself; ZRVK is set before the console is opened.
  Board() : harness_(std::make_unique<DoorHarness>(Unstarted())) {
    harness_->environment.Set("ZRVK", std::string(DoorHarness::kHomePath));
    harness_->console.ConsoleStartup();
  }
  DoorHarness& operator*() { return *harness_; }
  DoorHarness* operator->() { return harness_.get(); }

  // Run yields an exit code if start-up ends the run; by default the drop files are looked for in
  // C:\RA.
  std::optional<int> StartUp(const std::vector<std::string>& arguments = {"/D:C:\\RA"}) {
    return harness_->Run([&] { DoorStartup(harness_->door, arguments, "/usr/local/bin/ZARVIK"); });
  }
  const std::vector<std::string>& Lines() const { return harness_->door.startup.lines; }
  // An empty string when nothing was printed, so callers never read the back of an empty vector.
  std::string LastLine() const { return Lines().empty() ? "" : Lines().back(); }
  // Loads, edits and saves the board's configuration on the harness's files, so a test changes one
  // setting and leaves the rest as it was.
  void EditConfig(const std::function<void(ConfigRecord&)>& edit) {
    ConfigRecord config;
    config.Load(harness_->files, "C:\\ZARVIK\\ZARVIK.CFG");
    edit(config);
    config.Save(harness_->files, "C:\\ZARVIK\\ZARVIK.CFG");
  }
  // Writes a drop file in C:\RA with fixed lines around the graphics setting, the minutes and the
  // caller's last name; the first name is written in lower case, and the tests expect it
  // capitalized as Mary Ann.
  void WriteDropFile(const std::string& name, const std::string& graphics,
                     const std::string& minutes, const std::string& lastName = "ann") {
    harness_->WriteFile("C:\\RA\\" + name,
                        "BBS\r\nSYS\r\nOP\r\nCOM1\r\n2400 BAUD,N,8,1\r\n0\r\nmary\r\n" + lastName +
                            "\r\nboston\r\n" + graphics + "\r\n10\r\n" + minutes + "\r\n");
  }

 private:
  static test::DoorHarnessOptions Unstarted() {
    test::DoorHarnessOptions options;
    options.startedUp = false;
    return options;
  }
  std::unique_ptr<DoorHarness> harness_;
};

TEST(DoorStartupTest, EveryStopShowsItsMessageAndEndsWithExitCodeZero) {
  struct Case {
    const char* name;
    std::function<void(Board&)> breakBoard;
    std::string message;
    bool logWritten;  // the configuration names the log, which then keeps the stop
  };
  const std::string ra = "C:\\RA\\";
  // Each case breaks one file. Configurations of 2999 and 3001 bytes are both refused, so the size
  // must match exactly, and the zero-filled content is never read as a record.
  const std::vector<Case> cases = {
      {"no configuration", [](Board& b) { b->files.Remove("C:\\ZARVIK\\ZARVIK.CFG"); },
       "\xFA C:\\ZARVIK\\ZARVIK.CFG Not Found \xFA", false},
      {"empty configuration", [](Board& b) { b->WriteFile("C:\\ZARVIK\\ZARVIK.CFG", ""); },
       "\xF9 Configuration File Is In Older Format - Run ZVKCONV.EXE \xF9", false},
      {"2999-byte configuration",
       [](Board& b) { b->WriteFile("C:\\ZARVIK\\ZARVIK.CFG", std::string(2999, '\0')); },
       "\xF9 Configuration Is Corrupt Or Invalid - Delete ZARVIK.CFG & Run ZVKCFG \xF9", false},
      {"3001-byte configuration",
       [](Board& b) { b->WriteFile("C:\\ZARVIK\\ZARVIK.CFG", std::string(3001, '\0')); },
       "\xF9 Configuration Is Corrupt Or Invalid - Delete ZARVIK.CFG & Run ZVKCFG \xF9", false},
      {"no EXITINFO.BBS", [&](Board& b) { b->files.Remove(ra + "EXITINFO.BBS"); },
       "\xFA Sorry, EXITINFO.BBS couldn't be found.", true},
      {"no USERS.BBS", [&](Board& b) { b->files.Remove(ra + "USERS.BBS"); },
       "\xFA Sorry, USERS.BBS couldn't be found.", true},
      {"no LOCDIAL.DAT", [](Board& b) { b->files.Remove("C:\\ZARVIK\\LOCDIAL.DAT"); },
       "\xFA Sorry, Local call definitions file doesn't exist.", true},
      {"no drop file", [&](Board& b) { b->files.Remove(ra + "DORINFO1.DEF"); },
       "\xFA C:\\RA\\DORINFO1.DEF Not Found \xFA", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    c.breakBoard(board);
    // Every stop ends with exit code 0 and leaves its message as the last line printed.
    EXPECT_EQ(board.StartUp(), 0);
    EXPECT_EQ(board.LastLine(), c.message);
    // The log exists exactly when the configuration was read, because its name comes from there.
    EXPECT_EQ(board->LogText().empty(), !c.logWritten);
    if (c.logWritten) {
      // The reason is the message without its first two bytes and, when there is one, the space
      // and marker at its end; with no end marker, find gives npos and substr takes the rest, so
      // "Sorry, EXITINFO.BBS couldn't be found." is kept whole.
      const std::string reason = c.message.substr(2, c.message.find(" \xFA", 2) - 2);
      EXPECT_NE(board->LogText().find(" - Stopped at start-up: " + reason + "\r\n"),
                std::string::npos)
          << board->LogText();
    }
    // What the log's closing line will give as the reason.
    EXPECT_EQ(board->door.outcome.kind, RunEnd::kStartupStop);
    // The outcome keeps the full message, markers included.
    EXPECT_EQ(board->door.outcome.text, c.message);
  }
}

// Without /D: the message names the bare file and four help lines follow it.
TEST(DoorStartupTest, MissingDropFileWithoutAPathShowsTheHelpLines) {
  Board board;
  board->files.Remove("C:\\RA\\DORINFO1.DEF");
  // Without /D: the drop files are looked for in the current directory.
  const std::string previous = std::filesystem::current_path();
  std::filesystem::current_path(board->HostPath("C:\\RA"));
  const std::optional<int> end = board.StartUp({});
  // The working directory is restored before any check, so a failing assert cannot leave later
  // tests in the board's directory.
  std::filesystem::current_path(previous);
  EXPECT_EQ(end, 0);
  const std::vector<std::string>& lines = board.Lines();
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(
      std::vector<std::string>(lines.end() - 5, lines.end()),
      (std::vector<std::string>{"\xFA DORINFO1.DEF Not Found \xFA",
                                "\xFA Path can be optionally specified on the command line \xFA",
                                "", "\xFA Format: ZARVIK.EXE /D:[PATH TO DROPFILES]",
                                "\xFA     EG: ZARVIK.EXE /D:C:\\BBS\\RA"}));
  // The log's closing line gives the stop, not the example after it.
  EXPECT_EQ(board->door.outcome.text, "\xFA DORINFO1.DEF Not Found \xFA");
}

// /T:30 is given on the command line, so the minutes come from there; the log line is stamped with
// the harness's clock and node 1.
TEST(DoorStartupTest, AReadyDoorHasItsCallerValuesLogLineAndReport) {
  Board board;
  EXPECT_EQ(board.StartUp({"/D:C:\\RA", "/T:30"}), std::nullopt);
  const CallerValues& caller = board->door.caller;
  EXPECT_EQ(caller.homePath, "C:\\ZARVIK\\");
  EXPECT_EQ(caller.callerName, "John Smith");
  EXPECT_EQ(caller.minutesLeft, 30);  // the command line wins over the drop file
  EXPECT_EQ(caller.lineRate, 2400);
  EXPECT_EQ(caller.linePort, 1);
  EXPECT_EQ(board.Lines()[1], "\xF9 Zarvik v0.50 - Callback Verification System \xF9");
  EXPECT_EQ(board.LastLine(), "\xFA No Multitasker Detected \xFA");
  EXPECT_TRUE(board->console.State().ConsoleOpened);
  EXPECT_NE(board->LogText().find("\xFA 09:05:07 03-14-1996 [Node 1] - John Smith ran Zarvik.\r\n"),
            std::string::npos);
}

// An escape sequence in the drop file's last name reaches the log with ESC shown as ^[ and BEL as
// ^G, and no raw ESC is left in the log.
TEST(DoorStartupTest, TheCallersNameReachesTheLogInCaretForm) {
  Board board;
  // An OSC sequence that would retitle the terminal of a SysOp reading the log.
  board.WriteDropFile("DORINFO1.DEF", "1", "30", "ann\x1B]0;pwned\a");
  EXPECT_EQ(board.StartUp({"/D:C:\\RA"}), std::nullopt);
  const std::string log = board->LogText();
  EXPECT_NE(log.find(" - Mary Ann^[]0;pwned^G ran Zarvik.\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find('\x1B'), std::string::npos);
}

// With DORINFOx drop files turned on, /N:3 reads DORINFO3.DEF; 12000 minutes is capped at 9999,
// and graphics 0 gives a non-ANSI caller with the ASC extension and a palette made only of 0, 7
// and 15.
TEST(DoorStartupTest, NodeDropFilesMinutesCapAndThePlainPalette) {
  Board board;
  board.EditConfig([](ConfigRecord& config) { config.SetUseDorinfoX(true); });
  board.WriteDropFile("DORINFO3.DEF", "0", "12000");
  EXPECT_EQ(board.StartUp({"/D:C:\\RA", "/N:3"}), std::nullopt);
  const CallerValues& caller = board->door.caller;
  EXPECT_EQ(caller.callerName, "Mary Ann");
  EXPECT_EQ(caller.minutesLeft, 9999);
  EXPECT_EQ(caller.displayExtension, "ASC");
  EXPECT_FALSE(caller.ansiCaller);
  EXPECT_EQ(caller.callerGraphics, 1);
  const std::uint16_t expected[18] = {0, 15, 15, 15, 0, 15, 15, 7, 7, 7, 7, 7, 0, 7, 7, 7, 7, 7};
  // Slot 0 is not compared; the loop checks slots 1 to 17.
  for (int slot = 1; slot <= 17; ++slot) {
    EXPECT_EQ(caller.colourSlots[static_cast<std::size_t>(slot)], expected[slot]) << slot;
  }
}

// Local mode needs no drop file: the home path is empty, the rate and port are 0, and the caller
// is the configuration's SysOp with 60 minutes.
TEST(DoorStartupTest, LocalModeRunsFromTheCurrentDirectoryWithoutALine) {
  Board board;
  board->files.Remove("C:\\RA\\DORINFO1.DEF");
  // Local mode takes its home from the current directory: the door's.
  const std::string previous = std::filesystem::current_path();
  std::filesystem::current_path(board->HostPath("C:\\ZARVIK"));
  const std::optional<int> end = board.StartUp({"-l", "/D:C:\\RA"});
  std::filesystem::current_path(previous);

  EXPECT_EQ(end, std::nullopt);
  const CallerValues& caller = board->door.caller;
  EXPECT_TRUE(caller.localMode);
  EXPECT_EQ(caller.homePath, "");
  EXPECT_EQ(caller.lineRate, 0);
  EXPECT_EQ(caller.linePort, 0);
  EXPECT_EQ(caller.callerName, "System Operator");  // the configuration's SysOp
  EXPECT_EQ(caller.minutesLeft, 60);
  EXPECT_NE(
      std::find(board.Lines().begin(), board.Lines().end(), "\xFA Running In Local Mode \xFA"),
      board.Lines().end());
  // Nothing was written to the line.
  EXPECT_EQ(board->line.Statistics().writeCalls, 0u);
}

}  // namespace
}  // namespace zvk
