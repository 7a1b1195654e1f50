// The real ZARVIK program with a caller on a real line: the demo board copied
// to a scratch directory, a drop file saying the caller's rate, and the door
// started as a BBS starts it, its caller on a handed-over socket or on a pty
// as its standard input, output and error. The test is the caller.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/support/line_peers.h"
#include "platform/support/scratch_dir.h"
#include "shared/config_record.h"

namespace zvk::test {

std::string DoorProgram();
std::string ReadWholeFile(const std::string& path);
// A copy of the demo board in a scratch directory.
std::string CopyDemoBoard(const ScratchDir& scratch);
// Loads the board's ZARVIK.CFG, lets change set what a test needs, and saves it.
void ChangeBoardConfig(const std::string& board, const std::function<void(ConfigRecord&)>& change);
// DORINFO1.DEF of the demo caller with the given rate line ("38400 BAUD,N,8,1").
void WriteDemoDropFile(const std::string& board, std::string_view rateLine,
                       std::string_view portLine = "COM1");
// The text of terminal output with its ESC [ sequences removed.
std::string WithoutEscapes(const std::string& bytes);
bool WaitForFile(const std::string& path);

using Variables = std::vector<std::pair<std::string, std::string>>;

class DoorCall {
 public:
  // kModem: a pty the door opens by name as a modem (/MODEM:), the way a
  // virtual modem is bridged; the door's own standard files are /dev/null.
  // kNonBlockingSocket: a socket handed over in non-blocking mode, as some
  // BBSes leave theirs.
  enum class Line { kSocket, kPty, kModem, kNonBlockingSocket };
  // The door's end of a socket is its descriptor 17, a number clear of the
  // test's own descriptors.
  static constexpr int kDoorSocket = 17;

  // Starts the door on board (whose drop file must be written) with the
  // caller on the given line; more arguments follow the door's /D: and line
  // options.
  DoorCall(const std::string& board, Line line, const std::vector<std::string>& arguments = {},
           const Variables& environment = {});
  ~DoorCall() { ExitCode(); }
  DoorCall(const DoorCall&) = delete;
  DoorCall& operator=(const DoorCall&) = delete;

  // Everything received until text has arrived (at most timeoutMs).
  std::string ReadUntil(std::string_view text, int timeoutMs = 10000) {
    std::string seen = test::ReadUntil(caller_, text, timeoutMs);
    received_ += seen;
    return seen;
  }
  void Type(std::string_view keys) { test::WriteAll(caller_, keys); }
  // Every byte received so far, and the rest until the door closes the line.
  std::string ReadToEnd(int timeoutMs = 10000);
  const std::string& Received() const { return received_; }
  pid_t Process() const { return door_; }
  int CallerEnd() const { return caller_; }
  // The pty the door was given as its standard input and output.
  const std::string& CallerLinePath() const { return pty_.SlavePath(); }
  // The door's exit code once it has ended by itself (at most timeoutMs).
  int WaitForEnd(int timeoutMs = 10000);
  // The caller hangs up; the door's exit code.
  int ExitCode();

 private:
  int caller_ = -1;
  pid_t door_ = -1;
  int exitCode_ = -1;
  std::string received_;
  PtyPair pty_;
};

}  // namespace zvk::test
