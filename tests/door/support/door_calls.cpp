/*
 * Runs the built ZARVIK program as a child on a scratch board, with the test holding the caller's
 * end of a socket pair or a pty master. The constructor prepares the line, then switches the
 * working directory and environment only while the child starts, restoring both after. ReadUntil
 * and ReadToEnd gather what reached the caller into received_. ExitCode closes the caller's end
 * before reaping, so destroying a DoorCall hangs up and reaps a door still running.
 */
#include "door/support/door_calls.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/file_system.h"

namespace zvk::test {

std::string DoorProgram() {
  return std::string(ZVK_BINARY_DIR) + "/ZARVIK";
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::string CopyDemoBoard(const ScratchDir& scratch) {
  const std::string board = scratch / "board";
  std::filesystem::copy(std::string(ZVK_SOURCE_DIR) + "/examples/demo", board,
                        std::filesystem::copy_options::recursive);
  return board;
}

void ChangeBoardConfig(const std::string& board, const std::function<void(ConfigRecord&)>& change) {
  const platform::FileSystem files;
  ConfigRecord config;
  // ASSERT_EQ returns from this void function on failure, so change is never run on an unloaded
  // record and nothing is saved.
  ASSERT_EQ(config.Load(files, board + "/ZARVIK.CFG").status, ConfigLoadStatus::kOk);
  change(config);
  ASSERT_EQ(config.Save(files, board + "/ZARVIK.CFG"), platform::dos::kOk);
}

void WriteDemoDropFile(const std::string& board, std::string_view rateLine,
                       std::string_view portLine) {
  // The port line becomes the fourth line and the rate line the fifth; trunc replaces any drop
  // file the demo board already had.
  std::ofstream(board + "/DORINFO1.DEF", std::ios::binary | std::ios::trunc)
      << "Zarvik Demo BBS\r\nDemo\r\nSysOp\r\n"
      << portLine << "\r\n"
      << rateLine << "\r\n0\r\nDemo\r\nCaller\r\nSpringfield\r\n1\r\n10\r\n60\r\n";
}

std::string WithoutEscapes(const std::string& bytes) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // An ESC not followed by '[' is kept. For ESC [ the scan stops on the first letter, and the
    // loop's ++i then skips that letter too, so "\x1b[1;31mX" gives "X"; an unfinished sequence at
    // the end drops the rest.
    if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      i += 2;
      while (i < bytes.size() && !std::isalpha(static_cast<unsigned char>(bytes[i]))) {
        ++i;
      }
      continue;
    }
    text += bytes[i];
  }
  return text;
}

bool WaitForFile(const std::string& path) {
  // Up to 500 checks 20 ms apart, about ten seconds, before reporting whether the file exists.
  for (int i = 0; i < 500 && !std::filesystem::exists(path); ++i) {
    usleep(20000);
  }
  return std::filesystem::exists(path);
}

namespace {

// Sets variables for the life of the object (the door inherits them).
class ScopedVariables {
 public:
  // Each name's earlier value, or its absence, is saved before it is overwritten.
  explicit ScopedVariables(const Variables& variables) {
    for (const auto& [name, value] : variables) {
      const char* old = std::getenv(name.c_str());
      saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
      ::setenv(name.c_str(), value.c_str(), 1);
    }
  }
  ~ScopedVariables() {
    // Restoring in reverse means a name listed twice ends with its value from before the first
    // set, not the value the first entry set.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        ::setenv(it->first.c_str(), it->second->c_str(), 1);
      } else {
        ::unsetenv(it->first.c_str());
      }
    }
  }
  ScopedVariables(const ScopedVariables&) = delete;
  ScopedVariables& operator=(const ScopedVariables&) = delete;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace

DoorCall::DoorCall(const std::string& board, Line line, const std::vector<std::string>& arguments,
                   const Variables& environment) {
  std::vector<std::string> words = {"/D:" + board};
  std::vector<int> keep;
  // Both socket kinds give the door descriptor 17 as a dup of one end; the test closes its other
  // copies of that end, so the caller's end reads end of file once the door has exited.
  const bool socket = line == Line::kSocket || line == Line::kNonBlockingSocket;
  if (socket) {
    int sockets[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, sockets) != 0 ||
        dup2(sockets[1], kDoorSocket) != kDoorSocket) {
      // caller_ and door_ stay -1 here, so the working directory is untouched and ExitCode closes
      // nothing.
      ADD_FAILURE() << "no socket pair";
      return;
    }
    close(sockets[1]);
    if (line == Line::kNonBlockingSocket) {
      // O_NONBLOCK is a status flag of the open file, so the door inherits the mode set on
      // descriptor 17.
      fcntl(kDoorSocket, F_SETFL, fcntl(kDoorSocket, F_GETFL) | O_NONBLOCK);
    }
    caller_ = sockets[0];
    words.push_back("/SOCKET:" + std::to_string(kDoorSocket));
    keep.push_back(kDoorSocket);
  }
  words.insert(words.end(), arguments.begin(), arguments.end());
  const std::string previous = std::filesystem::current_path();
  std::filesystem::current_path(board);
  {
    Variables variables = environment;
    variables.emplace_back("ZRVK", board);
    const ScopedVariables scoped(variables);
    if (socket) {
      door_ = StartProgram(DoorProgram(), words, {}, keep);
    } else if (line == Line::kModem) {
      words.insert(words.begin() + 1, "/MODEM:" + pty_.SlavePath());
      // The shell gets ZARVIK as $0 and the words as $@, e.g. -c, script, ZARVIK, /D:board,
      // /MODEM:path, then the arguments; exec replaces the shell, so door_ is the door itself and
      // its exit status is the door's.
      words.insert(words.begin(),
                   {"-c", "exec \"$0\" \"$@\" </dev/null >/dev/null 2>&1", DoorProgram()});
      door_ = StartProgram("/bin/sh", words);
      caller_ = pty_.Master();
    } else {
      // Standard error goes to the caller's line as well, as on a BBS node's
      // tty.
      words.insert(words.begin(), {"-c", "exec \"$0\" \"$@\" 2>&1", DoorProgram()});
      door_ = StartProgram("/bin/sh", words, pty_.SlavePath());
      caller_ = pty_.Master();
    }
  }
  std::filesystem::current_path(previous);
  if (socket) {
    close(kDoorSocket);
  } else if (line == Line::kPty) {
    // Only the door then holds the slave, so the master sees the line end when the door closes it.
    pty_.CloseSlave();
  }
  // A modem's pty keeps the test's slave open: the master reads no hang-up
  // before the door has opened the device.
}

std::string DoorCall::ReadToEnd(int timeoutMs) {
  // Appends to what earlier ReadUntil calls gathered and returns the whole.
  received_ += test::ReadToEnd(caller_, timeoutMs);
  return received_;
}

int DoorCall::WaitForEnd(int timeoutMs) {
  // door_ becomes -1 after one wait, so later calls, from ExitCode or the destructor, return the
  // stored code without waiting again.
  if (door_ > 0) {
    exitCode_ = test::WaitForExit(door_, timeoutMs);
    door_ = -1;
  }
  return exitCode_;
}

int DoorCall::ExitCode() {
  if (caller_ >= 0) {
    // The pty master is owned by pty_ and closed through it; a socket end is closed directly.
    // Either close is the hang-up the door sees.
    if (caller_ == pty_.Master()) {
      pty_.CloseMaster();
    } else {
      close(caller_);
    }
    caller_ = -1;
  }
  return WaitForEnd();
}

}  // namespace zvk::test
