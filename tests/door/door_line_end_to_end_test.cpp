// The real ZARVIK program on the lines a real board gives it: a handed-over
// socket, a pty on standard input and output, a virtual modem on a pty named
// with /MODEM:, and local logons in a terminal; the test is the caller (and
// the modem).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "door/support/door_calls.h"
#include "platform/file_system.h"
#include "platform/support/scratch_dir.h"
#include "platform/support/tmux_session.h"
#include "shared/config_record.h"

namespace zvk {
namespace {

using test::DoorCall;

bool Has(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

class DoorLineTest : public ::testing::TestWithParam<DoorCall::Line> {
 protected:
  DoorLineTest() : board_(test::CopyDemoBoard(scratch_)) {
    test::WriteDemoDropFile(board_, "38400 BAUD,N,8,1");
  }

  std::string BoardFile(const std::string& name) const {
    return test::ReadWholeFile(board_ + "/" + name);
  }

  test::ScratchDir scratch_;
  std::string board_;
};

TEST_P(DoorLineTest, ACallerWithoutAModemIsNeverSentAModemCommandNorUpgraded) {
  const std::string exitInfo = BoardFile("EXITINFO.BBS");
  DoorCall call(board_, GetParam());
  call.ReadUntil("uit");
  call.Type("c");
  call.ReadUntil("6543");
  // Enter as a telnet client sends it on a socket: CR LF, one key.
  call.Type(GetParam() == DoorCall::Line::kSocket ? "\r\n" : "\r");
  const std::string refusal = test::WithoutEscapes(call.ReadUntil("ress a key to return to the"));
  EXPECT_TRUE(Has(refusal, "This line has no modem to call you back with")) << refusal;
  EXPECT_FALSE(Has(call.ReadUntil("Thank You", 1000), "Thank You")) << "the LF was a second key";
  // The caller answers as a modem would.
  call.Type("OK\rCONNECT 38400\r");
  call.ReadUntil("Returning To The BBS");
  EXPECT_EQ(call.WaitForEnd(), 0);

  const std::string received = call.ReadToEnd();
  EXPECT_TRUE(Has(test::WithoutEscapes(received), "Thank You For Using Zarvik"));
  for (const char* command : {"AT", "+++", "ATDT", "ATH"}) {
    EXPECT_FALSE(Has(received, command)) << command;
  }
  EXPECT_EQ(BoardFile("EXITINFO.BBS"), exitInfo);
  EXPECT_TRUE(
      Has(BoardFile("ZARVIK.LOG"), " - No modem on the caller's line, caller not verified."));
}

INSTANTIATE_TEST_SUITE_P(Lines, DoorLineTest,
                         ::testing::Values(DoorCall::Line::kSocket, DoorCall::Line::kPty),
                         [](const auto& line) {
                           return line.param == DoorCall::Line::kSocket ? "Socket" : "Pty";
                         });

// The processor time a process has used so far, in clock ticks.
long ProcessorTicks(pid_t process) {
  std::ifstream in("/proc/" + std::to_string(process) + "/stat");
  std::string line;
  std::getline(in, line);
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  long ticks = 0;
  for (int index = 3; fields >> field && index <= 15; ++index) {
    if (index >= 14) {  // utime, stime
      ticks += std::stol(field);
    }
  }
  return ticks;
}

TEST_F(DoorLineTest, PortZeroAtANonzeroRateUsesTheLineWithoutSpinning) {
  test::WriteDemoDropFile(board_, "38400 BAUD,N,8,1", "COM0");
  DoorCall call(board_, DoorCall::Line::kPty);
  call.ReadUntil("uit");
  const long before = ProcessorTicks(call.Process());
  call.Type("x");  // not a hot key
  call.Type("p");
  EXPECT_TRUE(Has(test::WithoutEscapes(call.ReadUntil("anuary")), "Released: Saturday, January"));
  // The pty and the door's menu wait are idle: a spinning door would have
  // used the whole second or more.
  EXPECT_LT(ProcessorTicks(call.Process()) - before, sysconf(_SC_CLK_TCK) / 2);
  EXPECT_EQ(call.ExitCode(), 0);  // the caller hangs up
}

// Before the door has its caller's line, whoever is on the terminal it was
// started on (the SysOp trying it, or a caller) must see why it stops.
TEST_F(DoorLineTest, StopLinesReachTheTerminalTheDoorWasStartedOn) {
  std::remove((board_ + "/ZARVIK.CFG").c_str());
  DoorCall call(board_, DoorCall::Line::kPty);
  EXPECT_EQ(call.WaitForEnd(), 0);
  const std::string received = call.ReadToEnd(2000);
  EXPECT_NE(received.find("ZARVIK.CFG Not Found"), std::string::npos) << received;
  EXPECT_NE(received.find("Zarvik v0.50"), std::string::npos) << received;
}

// The termios settings of a pty slave, opened afresh by its path.
termios SettingsOf(const std::string& path) {
  termios settings{};
  const int fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  EXPECT_GE(fd, 0) << path;
  tcgetattr(fd, &settings);
  close(fd);
  return settings;
}

TEST_F(DoorLineTest, HangUpAndStopSignalsEndTheDoorInOrder) {
  struct Case {
    int signal;
    int exitCode;
  };
  const std::string exitInfo = BoardFile("EXITINFO.BBS");
  for (const Case c : {Case{SIGHUP, 0}, Case{SIGTERM, 128 + SIGTERM}, Case{SIGINT, 128 + SIGINT}}) {
    SCOPED_TRACE(c.signal);
    DoorCall call(board_, DoorCall::Line::kPty);
    call.ReadUntil("uit");
    EXPECT_EQ(SettingsOf(call.CallerLinePath()).c_lflag & ECHO, 0u) << "raw while the door runs";
    kill(call.Process(), c.signal);
    EXPECT_EQ(call.WaitForEnd(), c.exitCode);
    const termios settings = SettingsOf(call.CallerLinePath());
    EXPECT_NE(settings.c_lflag & ECHO, 0u);
    EXPECT_NE(settings.c_lflag & ICANON, 0u);
    EXPECT_EQ(BoardFile("EXITINFO.BBS"), exitInfo);
  }
  const std::string log = BoardFile("ZARVIK.LOG");
  EXPECT_NE(log.find(" - Demo Caller ran Zarvik."), std::string::npos) << log;
}

TEST_F(DoorLineTest, AStopSignalRestoresTheSysOpsTerminal) {
  if (!test::HaveTmux()) {
    GTEST_SKIP() << "tmux is not installed";
  }
  const std::string status = scratch_ / "status";
  const std::string pid = scratch_ / "pid";
  test::TmuxSession tmux(scratch_);
  ASSERT_TRUE(tmux.Start("cd '" + board_ + "' && sh -c 'echo $$ > \"" + pid + "\"; exec \"" +
                         test::DoorProgram() + "\" /L \"/D:" + board_ + "\"'; echo $? > '" +
                         status + "'; exec sleep 600"));
  ASSERT_TRUE(tmux.WaitForText("(Quit Program)")) << tmux.Capture(false);
  EXPECT_EQ(tmux.Format("#{alternate_on}"), "1");
  kill(std::stoi(test::ReadWholeFile(pid)), SIGTERM);
  ASSERT_TRUE(test::WaitForFile(status)) << tmux.Capture(false);
  EXPECT_EQ(test::ReadWholeFile(status), std::to_string(128 + SIGTERM) + "\n");
  EXPECT_EQ(tmux.Format("#{alternate_on}"), "0");
}

// The VmRSS of a process in kB.
long ResidentKb(pid_t process) {
  std::ifstream in("/proc/" + std::to_string(process) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.starts_with("VmRSS:")) {
      return std::stol(line.substr(6));
    }
  }
  return -1;
}

TEST_F(DoorLineTest, AFloodOfInputKeepsTheDoorsMemoryFlat) {
  // Without the sanitizer's quarantine of freed memory, the resident size
  // shows what the door holds.
  DoorCall call(board_, DoorCall::Line::kSocket, {},
                {{"ASAN_OPTIONS", "quarantine_size_mb=0:thread_local_quarantine_size_kb=0"}});
  call.ReadUntil("uit");
  const long before = ResidentKb(call.Process());
  const int caller = call.CallerEnd();
  fcntl(caller, F_SETFL, O_NONBLOCK);
  const std::string block(65536, 'x');
  std::size_t sent = 0;
  char discard[65536];
  for (int round = 0; round < 1000 && sent < (64u << 20); ++round) {
    const ssize_t count = write(caller, block.data(), block.size());
    sent += count > 0 ? static_cast<std::size_t>(count) : 0;
    while (read(caller, discard, sizeof discard) > 0) {
    }
    if (count <= 0) {
      usleep(1000);
    }
  }
  const long after = ResidentKb(call.Process());
  EXPECT_LT(after - before, 8 * 1024) << "sent " << sent << " bytes";
}

// A Hayes modem on the far end of the caller's pty, as a virtual modem
// bridges one: it answers every command line with OK and the dials with the
// scripted words in turn (an empty one: no answer at all). Returns the command
// lines it got, once the script is used up (or after a quiet spell).
std::vector<std::string> PlayModem(int fd, std::vector<std::string> dials) {
  std::vector<std::string> commands;
  std::string line;
  char byte = 0;
  while (!dials.empty()) {
    pollfd watched{fd, POLLIN, 0};
    if (poll(&watched, 1, 20000) <= 0 || read(fd, &byte, 1) != 1) {
      return commands;
    }
    if (byte != '\r') {
      line += byte == '\n' ? "" : std::string(1, byte);
      continue;
    }
    const std::size_t at = line.find("AT");
    const std::string command = at == std::string::npos ? line : line.substr(at);
    line.clear();
    if (command.empty()) {
      continue;
    }
    commands.push_back(command);
    if (!command.starts_with("ATDT")) {
      test::WriteAll(fd, "\r\nOK\r\n");
      continue;
    }
    if (!dials.front().empty()) {
      test::WriteAll(fd, "\r\n" + dials.front() + "\r\n");
    }
    dials.erase(dials.begin());
  }
  return commands;
}

class VirtualModemTest : public DoorLineTest {
 protected:
  // The caller on fd asks for the call-back; the door runs with the given
  // attempts, a one-second redial delay and the dial wait in seconds.
  void CallBack(int fd, int attempts, int dialingTime = 10) {
    const platform::FileSystem files;
    ConfigRecord config;
    ASSERT_EQ(config.Load(files, board_ + "/ZARVIK.CFG").status, ConfigLoadStatus::kOk);
    config.SetCallAttempts(static_cast<std::uint8_t>(attempts));
    config.SetRedialDelay(1);
    config.SetDialingTime(static_cast<std::uint16_t>(dialingTime));
    ASSERT_EQ(config.Save(files, board_ + "/ZARVIK.CFG"), platform::dos::kOk);
    for (const auto& [cue, key] : {std::pair<const char*, const char*>{"uit", "c"},
                                   {"6543", "\r"},
                                   {"ontinue", "x"},
                                   {"? ", "y"},
                                   {"proceed", "y"}}) {
      test::ReadUntil(fd, cue);
      test::WriteAll(fd, key);
    }
  }

  static long Count(const std::vector<std::string>& commands, std::string_view start) {
    return std::count_if(commands.begin(), commands.end(),
                         [start](const std::string& c) { return c.starts_with(start); });
  }
};

TEST_F(VirtualModemTest, BusyIsRedialledAndTheHangUpTakesOneRound) {
  DoorCall call(board_, DoorCall::Line::kModem);
  CallBack(call.CallerEnd(), 2);
  const std::vector<std::string> commands = PlayModem(call.CallerEnd(), {"BUSY", "CONNECT 38400"});
  ASSERT_FALSE(commands.empty());
  EXPECT_EQ(commands.front(), "ATH0");
  EXPECT_EQ(Count(commands, "ATH0"), 1 + 2) << "one hang-up round, two on-hook strings";
  EXPECT_EQ(Count(commands, "ATDT"), 2);
  EXPECT_TRUE(Has(call.ReadUntil("ENTER"), "ENTER"));
  call.Type("\r");
  call.ReadUntil("assword");
  call.Type("demo\r");
  EXPECT_EQ(call.WaitForEnd(30000), 0);
  EXPECT_NE(BoardFile("ZARVIK.LOG").find(" - Security access upgraded."), std::string::npos);
}

// The caller is gone at the password prompt, as the modem reports it or as a
// BBS reports it with SIGHUP: the door ends normally and upgrades nothing.
TEST_F(VirtualModemTest, AHangUpAtThePasswordPromptUpgradesNothing) {
  for (const bool bySignal : {false, true}) {
    SCOPED_TRACE(bySignal ? "SIGHUP" : "NO CARRIER");
    const std::string exitInfo = BoardFile("EXITINFO.BBS");
    DoorCall call(board_, DoorCall::Line::kModem);
    CallBack(call.CallerEnd(), 1);
    PlayModem(call.CallerEnd(), {"CONNECT 38400"});
    call.ReadUntil("ENTER");
    call.Type("\r");
    ASSERT_TRUE(Has(call.ReadUntil("assword"), "assword"));
    if (bySignal) {
      kill(call.Process(), SIGHUP);
    } else {
      call.Type("\r\nNO CARRIER\r\n");
    }
    EXPECT_EQ(call.WaitForEnd(30000), 0);
    EXPECT_EQ(BoardFile("EXITINFO.BBS"), exitInfo);
    EXPECT_FALSE(Has(BoardFile("ZARVIK.LOG"), "Security access upgraded."));
  }
}

TEST_F(VirtualModemTest, ASilentDialIsNoConnection) {
  DoorCall call(board_, DoorCall::Line::kModem);
  CallBack(call.CallerEnd(), 1);
  EXPECT_EQ(Count(PlayModem(call.CallerEnd(), {""}), "ATDT"), 1);
  EXPECT_EQ(call.WaitForEnd(30000), 0);
  EXPECT_EQ(BoardFile("ZARVIK.LOG").find("Connection re-established"), std::string::npos);
}

TEST_F(VirtualModemTest, EscFromTheSysOpEndsTheWaitForTheDialsAnswer) {
  if (!test::HaveTmux()) {
    GTEST_SKIP() << "tmux is not installed";
  }
  // The SysOp watches the dialing display in a terminal; the caller and the
  // modem are on the pty.
  test::PtyPair modem;
  const std::string status = scratch_ / "status";
  test::TmuxSession tmux(scratch_);
  ASSERT_TRUE(tmux.Start("cd '" + board_ + "' && ZRVK='" + board_ + "' '" + test::DoorProgram() +
                         "' '/D:" + board_ + "' '/MODEM:" + modem.SlavePath() + "'; echo $? > '" +
                         status + "'; exec sleep 600"));
  CallBack(modem.Master(), 3, 60);
  EXPECT_EQ(Count(PlayModem(modem.Master(), {""}), "ATDT"), 1);
  ASSERT_TRUE(tmux.WaitForText("Calling")) << tmux.Capture(false);
  tmux.SendKeys({"Escape"});
  // Long before the minute the modem is given to answer.
  ASSERT_TRUE(test::WaitForFile(status)) << tmux.Capture(false);
  EXPECT_EQ(test::ReadWholeFile(status), "0\n");
  EXPECT_FALSE(Has(test::ReadUntil(modem.Master(), "ATDT", 500), "ATDT")) << "no further attempt";
}

// A BBS's local logon runs the door without /L: the drop file's rate of 0 (or
// LOCAL, or /B:0) makes the terminal the door was started on the SysOp's.
TEST_F(DoorLineTest, ALocalLogonGetsTheLocalScreenAndKeyboard) {
  if (!test::HaveTmux()) {
    GTEST_SKIP() << "tmux is not installed";
  }
  struct Case {
    const char* rate;
    const char* option;
  };
  for (const Case& logon : {Case{"0 BAUD", ""}, Case{"LOCAL", ""}, Case{"38400 BAUD", "/B:0"}}) {
    SCOPED_TRACE(std::string(logon.rate) + " " + logon.option);
    test::WriteDemoDropFile(board_, logon.rate);
    const std::string status = scratch_ / "status";
    std::remove(status.c_str());
    test::TmuxSession tmux(scratch_);
    ASSERT_TRUE(tmux.Start("cd '" + board_ + "' && '" + test::DoorProgram() + "' '/D:" + board_ +
                           "' " + logon.option + "; echo $? > '" + status + "'; exec sleep 600"));
    ASSERT_TRUE(tmux.WaitForText("(Quit Program)")) << tmux.Capture(false);
    tmux.SendKeys({"p"});
    ASSERT_TRUE(tmux.WaitForText("Released:")) << tmux.Capture(false);
    tmux.SendKeys({"x", "Enter"});
    ASSERT_TRUE(tmux.WaitForText("(Quit Program)"));
    tmux.SendKeys({"q"});
    ASSERT_TRUE(test::WaitForFile(status)) << tmux.Capture(false);
    EXPECT_EQ(test::ReadWholeFile(status), "0\n");
  }
}

}  // namespace
}  // namespace zvk
