/*
 * Starts the door as a child process whose descriptor 17 is one end of a Unix socket pair, while
 * the test keeps the other end and acts as the caller. The constructor writes the drop file and
 * sets the working directory and environment only for the moment of the start, then restores both.
 * ReadUntil and Type talk over the caller's end. ExitCode hangs up and waits for the child once.
 */
#include "door/support/socket_call.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/support/line_peers.h"

namespace zvk::test {

std::string DoorProgram() {
  return std::string(ZVK_BINARY_DIR) + "/ZARVIK";
}

SocketCall::SocketCall(const std::string& board,
                       const std::vector<std::pair<std::string, std::string>>& environment,
                       std::vector<std::string> command) {
  // Truncated and rewritten on each start, in CR LF lines.
  std::ofstream(board + "/DORINFO1.DEF", std::ios::binary | std::ios::trunc)
      << "Zarvik Demo BBS\r\nDemo\r\nSysOp\r\nCOM1\r\n38400 BAUD,N,8,1\r\n0\r\nDemo\r\n"
         "Caller\r\nSpringfield\r\n1\r\n10\r\n60\r\n";
  int sockets[2];
  // dup2 puts the door's end at the fixed number the child will inherit; the first copy is then
  // closed so only kDoorSocket stays open.
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, sockets) != 0 ||
      dup2(sockets[1], kDoorSocket) != kDoorSocket) {
    ADD_FAILURE() << "no socket pair";
    return;
  }
  close(sockets[1]);
  caller_ = sockets[0];
  if (command.empty()) {
    command = {DoorProgram(), "/D:" + board, "/SOCKET:" + std::to_string(kDoorSocket)};
  }
  // The door inherits the working directory and the environment.
  const std::string previous = std::filesystem::current_path();
  std::filesystem::current_path(board);
  std::vector<std::pair<std::string, std::string>> variables = environment;
  variables.emplace_back("ZRVK", board);
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
  for (const auto& [name, value] : variables) {
    const char* old = std::getenv(name.c_str());
    saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    ::setenv(name.c_str(), value.c_str(), 1);
  }
  door_ = StartProgram(command[0], std::vector<std::string>(command.begin() + 1, command.end()), {},
                       {kDoorSocket});
  // Restored in reverse, so a name set twice (for example ZRVK given in environment as well) ends
  // at its value from before the first set.
  for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
    if (it->second) {
      ::setenv(it->first.c_str(), it->second->c_str(), 1);
    } else {
      ::unsetenv(it->first.c_str());
    }
  }
  std::filesystem::current_path(previous);
  // The parent's copy of the door's end is closed, so the caller's end sees end of file once the
  // door closes its own.
  close(kDoorSocket);
}

std::string SocketCall::ReadUntil(std::string_view text) {
  return test::ReadUntil(caller_, text);
}

void SocketCall::Type(std::string_view keys) {
  WriteAll(caller_, keys);
}

// Closing the caller's end first tells the door the caller hung up. The wait happens once, later
// calls return the saved code, and the result is -1 if the door never started.
int SocketCall::ExitCode() {
  if (caller_ >= 0) {
    close(caller_);
    caller_ = -1;
  }
  if (door_ > 0) {
    exitCode_ = WaitForExit(door_);
    door_ = -1;
  }
  return exitCode_;
}

}  // namespace zvk::test
