// The real ZARVIK program on the lines a real board gives it: a handed-over
// socket, a pty on standard input and output, a virtual modem on a pty named
// with /MODEM:, and local logons in a terminal; the test is the caller (and
// the modem).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "door/support/door_calls.h"
#include "messages/support/hudson_reader.h"
#include "platform/file_system.h"
#include "platform/support/helper_programs.h"
#include "platform/support/scratch_dir.h"
#include "platform/support/tmux_session.h"
#include "shared/config_record.h"

namespace zvk {
namespace {

using test::DoorCall;

bool Has(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

// True while the process has not ended; it is not reaped here.
bool StillRunning(pid_t process) {
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(process), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == 0;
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
  call.ReadUntil("Thank You", 1000);
  EXPECT_TRUE(StillRunning(call.Process())) << "the LF was a second key";
  // The caller answers as a modem would; its first key returns to the BBS.
  call.Type("OK\rCONNECT 38400\r");
  EXPECT_EQ(call.WaitForEnd(), 0);

  const std::string received = call.ReadToEnd();
  // One ending, the one the caller was promised: no goodbye screen after it.
  EXPECT_FALSE(Has(test::WithoutEscapes(received), "Thank You For Using Zarvik"));
  EXPECT_FALSE(Has(test::WithoutEscapes(received), "Returning To The BBS"));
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

// The descriptor through which a process holds path open; -1 when none.
int DescriptorOf(pid_t process, const std::string& path) {
  const std::string directory = "/proc/" + std::to_string(process) + "/fd";
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    std::error_code error;
    if (std::filesystem::read_symlink(entry.path(), error) == path) {
      return std::stoi(entry.path().filename().string());
    }
  }
  return -1;
}

// Whether the process's descriptor is in non-blocking mode.
bool NonBlockingIn(pid_t process, int descriptor) {
  std::ifstream in("/proc/" + std::to_string(process) + "/fdinfo/" + std::to_string(descriptor));
  std::string line;
  while (std::getline(in, line)) {
    if (line.starts_with("flags:")) {
      return (std::stoul(line.substr(6), nullptr, 8) & O_NONBLOCK) != 0;
    }
  }
  ADD_FAILURE() << "no descriptor " << descriptor;
  return false;
}

// The new caller writes an introduction in the test editor, which talks to
// the caller on the line the door hands it. The door keeps its line
// non-blocking (a device it opened so, a socket the BBS gave so); the editor
// gets it blocking, as editors expect, and the door its own mode back.
class EditorOnTheLineTest : public DoorLineTest {
 protected:
  EditorOnTheLineTest() {
    const platform::FileSystem files;
    ConfigRecord config;
    EXPECT_EQ(config.Load(files, board_ + "/ZARVIK.CFG").status, ConfigLoadStatus::kOk);
    config.SetNewUserMessages(true);
    config.SetEditorCommand("test_editor save *H");
    EXPECT_EQ(config.Save(files, board_ + "/ZARVIK.CFG"), platform::dos::kOk);
  }
};

TEST_P(EditorOnTheLineTest, TheEditorGetsTheLineBlockingAndTheDoorItsModeBack) {
  const std::string editor = test::HelperProgram("test_editor");
  DoorCall call(
      board_, GetParam(), {},
      {{"PATH", editor.substr(0, editor.rfind('/'))}, {"ZVK_TEST_MSGTMP", board_ + "/MSGTMP"}});
  call.ReadUntil("proceed");
  const int doorLine = GetParam() == DoorCall::Line::kModem
                           ? DescriptorOf(call.Process(), call.CallerLinePath())
                           : DoorCall::kDoorSocket;
  ASSERT_GE(doorLine, 0);
  call.Type("y");
  EXPECT_TRUE(Has(call.ReadUntil("press Enter"), "Test editor: type your message"));
  call.Type("Hi from the caller\r");
  EXPECT_TRUE(Has(test::WithoutEscapes(call.ReadUntil("uit")), "Main Menu - Make A Choice"));
  EXPECT_TRUE(NonBlockingIn(call.Process(), doorLine));
  EXPECT_EQ(call.ExitCode(), 0);

  const zvk::testing::HudsonBaseContents base = zvk::testing::ReadHudsonBase(board_ + "/MSGBASE");
  ASSERT_EQ(base.messages.size(), 1u);
  EXPECT_TRUE(Has(base.messages[0].text, "Hi from the caller")) << base.messages[0].text;
  EXPECT_TRUE(Has(base.messages[0].text, "Line: blocking")) << base.messages[0].text;
}

INSTANTIATE_TEST_SUITE_P(Lines, EditorOnTheLineTest,
                         ::testing::Values(DoorCall::Line::kModem,
                                           DoorCall::Line::kNonBlockingSocket),
                         [](const auto& line) {
                           return line.param == DoorCall::Line::kModem ? "Modem"
                                                                       : "NonBlockingSocket";
                         });

// The default editor command names a DOS editor that a Linux board lacks.
TEST_F(EditorOnTheLineTest, TheDefaultEditorMissingIsToldAndLogged) {
  const platform::FileSystem files;
  ConfigRecord config;
  ASSERT_EQ(config.Load(files, board_ + "/ZARVIK.CFG").status, ConfigLoadStatus::kOk);
  config.SetEditorCommand("KORVENT.EXE -N:*N");
  ASSERT_EQ(config.Save(files, board_ + "/ZARVIK.CFG"), platform::dos::kOk);
  DoorCall call(board_, DoorCall::Line::kSocket);
  call.ReadUntil("proceed");
  call.Type("y");
  // The prompt: "Press a key to return to the BBS ...".
  call.ReadUntil("eturn");
  EXPECT_TRUE(
      Has(test::WithoutEscapes(call.Received()), "Sorry, the message editor is not available."));
  call.Type("x");
  EXPECT_EQ(call.WaitForEnd(), 0);
  EXPECT_TRUE(Has(BoardFile("ZARVIK.LOG"), " - Message editor \"KORVENT.EXE -N:1\" not found."));
  EXPECT_FALSE(std::filesystem::exists(board_ + "/ZVKPOST.DAT"));
}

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
    // The log is closed as at any end of a run: its closing line, then the
    // empty line.
    const std::string run = BoardFile("ZARVIK.LOG");
    const std::size_t closing = run.rfind(" - Run ended: ");
    EXPECT_NE(closing, std::string::npos) << run;
    EXPECT_GT(closing, run.rfind(" ran Zarvik.")) << run;
    EXPECT_TRUE(run.ends_with("\r\n\r\n")) << run;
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

// The log's disk fills up after the door's first line: a file size limit
// that the log has reached (and writes past it failing, as on a full disk,
// instead of ending the process). The previously-called number still locks
// the account out and notifies the SysOp; the lost lines are repeated on
// standard error and the run ends with the write error of the log's closing.
TEST_F(DoorLineTest, ALogOnAFullDiskLosesItsLinesButNotTheLockOutNorTheNotice) {
  const platform::FileSystem files;
  ConfigRecord config;
  ASSERT_EQ(config.Load(files, board_ + "/ZARVIK.CFG").status, ConfigLoadStatus::kOk);
  config.SetCheckNumberLog(true);
  config.SetActionPreviouslyCalled(AccountAction::kLockOut);
  config.SetWarnPreviouslyCalled(true);
  ASSERT_EQ(config.Save(files, board_ + "/ZARVIK.CFG"), platform::dos::kOk);
  const std::string exitInfo = BoardFile("EXITINFO.BBS");
  constexpr std::size_t kDataPhone = 241 + 387;
  const std::string number = exitInfo.substr(kDataPhone + 1, std::uint8_t(exitInfo[kDataPhone]));
  std::ofstream(board_ + "/DIALED.DAT", std::ios::binary)
      << std::string(40, ' ') << number << "\r\n";
  // Room for the start line (" - Demo Caller ran Zarvik.") and nothing after it.
  constexpr rlim_t kLimit = 64 * 1024;
  const std::size_t startLine =
      std::string("\xFA 12:00:00 01-01-2000 [Node 1] - Demo Caller ran Zarvik.\r\n").size();
  std::ofstream(board_ + "/ZARVIK.LOG", std::ios::binary)
      << std::string(kLimit - startLine - 2, '#') << "\r\n";
  const std::string errors = scratch_ / "stderr.txt";

  // The door inherits the limit, the ignored SIGXFSZ and standard error.
  rlimit previousLimit{};
  getrlimit(RLIMIT_FSIZE, &previousLimit);
  const rlimit limit{kLimit, previousLimit.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction previousAction {};
  sigaction(SIGXFSZ, &ignore, &previousAction);
  const int savedError = dup(2);
  const int errorFile = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(errorFile, 2);
  close(errorFile);
  std::optional<DoorCall> call;
  call.emplace(board_, DoorCall::Line::kSocket);
  dup2(savedError, 2);
  close(savedError);
  sigaction(SIGXFSZ, &previousAction, nullptr);
  setrlimit(RLIMIT_FSIZE, &previousLimit);

  call->ReadUntil("uit");
  call->Type("c");
  call->ReadUntil(number.substr(number.size() - 4));
  call->Type("\r\n");
  EXPECT_TRUE(Has(test::WithoutEscapes(call->ReadUntil("ress a key")), "previously called"));
  call->Type("x");
  EXPECT_EQ(call->WaitForEnd(), 101);

  const std::uint8_t securityLow = std::uint8_t(BoardFile("EXITINFO.BBS")[241 + 450]);
  const std::uint8_t securityHigh = std::uint8_t(BoardFile("EXITINFO.BBS")[241 + 451]);
  EXPECT_EQ(securityLow + 256 * securityHigh, 0) << "not locked out";
  std::string base;
  for (const auto& entry : std::filesystem::directory_iterator(board_ + "/MSGBASE")) {
    base += test::ReadWholeFile(entry.path().string());
  }
  EXPECT_TRUE(Has(base, "Previously Called Phone Number"));
  const std::string reported = test::ReadWholeFile(errors);
  EXPECT_TRUE(
      Has(reported, "ZARVIK: log line not written (cannot write " + board_ + "/ZARVIK.LOG: "))
      << reported;
  EXPECT_TRUE(Has(reported, "): - Number was previously called.\n")) << reported;
  EXPECT_EQ(BoardFile("ZARVIK.LOG").size(), kLimit);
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

// The BBS replaced EXITINFO.BBS (a new file renamed over it) or deleted it
// while the caller typed the password: the door does not write the upgrade
// into the file it still holds, and claims nothing.
TEST_F(VirtualModemTest, AnExitInfoReplacedAtThePasswordPromptIsNotClaimedUpgraded) {
  for (const bool deleted : {false, true}) {
    SCOPED_TRACE(deleted ? "deleted" : "renamed over");
    const std::string path = board_ + "/EXITINFO.BBS";
    const std::string replacement = BoardFile("EXITINFO.BBS") + "the BBS's own";
    DoorCall call(board_, DoorCall::Line::kModem);
    CallBack(call.CallerEnd(), 1);
    PlayModem(call.CallerEnd(), {"CONNECT 38400"});
    call.ReadUntil("ENTER");
    call.Type("\r");
    ASSERT_TRUE(Has(call.ReadUntil("assword"), "assword"));
    if (deleted) {
      std::filesystem::remove(path);
    } else {
      std::ofstream(board_ + "/EXITINFO.NEW", std::ios::binary) << replacement;
      std::filesystem::rename(board_ + "/EXITINFO.NEW", path);
    }
    call.Type("demo\r");
    EXPECT_TRUE(Has(call.ReadUntil("could not be saved"), "could not be saved"));
    EXPECT_EQ(call.WaitForEnd(30000), 101);

    EXPECT_EQ(std::filesystem::exists(path), !deleted);
    if (!deleted) {
      EXPECT_EQ(BoardFile("EXITINFO.BBS"), replacement);
    }
    const std::string log = BoardFile("ZARVIK.LOG");
    EXPECT_FALSE(Has(log, " - Security access upgraded."));
    EXPECT_TRUE(Has(log, " - Security access could not be upgraded (")) << log;
    EXPECT_FALSE(std::filesystem::exists(board_ + "/DIALED.DAT"));
    std::string base;
    for (const auto& entry : std::filesystem::directory_iterator(board_ + "/MSGBASE")) {
      base += test::ReadWholeFile(entry.path().string());
    }
    EXPECT_TRUE(Has(base, "Upgrade Not Written"));
    EXPECT_FALSE(Has(base, "Welcome to"));
    std::ofstream(path, std::ios::binary) << replacement.substr(0, 2363);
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
