// The door started by a telnet BBS: the caller's connection handed over as a
// socket descriptor, the drop file saying 38400 bps. The test is the caller
// at the other end of the socket.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zvk::test {

// The ZARVIK program of this build.
std::string DoorProgram();

class SocketCall {
 public:
  // The door's end of the connection is its descriptor 17, a number clear of
  // the test's own descriptors.
  static constexpr int kDoorSocket = 17;

  // Starts command (by default the door with /D:board /SOCKET:17) in board,
  // with ZRVK=board and the given variables added to the environment.
  explicit SocketCall(const std::string& board,
                      const std::vector<std::pair<std::string, std::string>>& environment = {},
                      std::vector<std::string> command = {});
  ~SocketCall() { ExitCode(); }
  SocketCall(const SocketCall&) = delete;
  SocketCall& operator=(const SocketCall&) = delete;

  std::string ReadUntil(std::string_view text);
  void Type(std::string_view keys);
  // The caller hangs up; the door's exit code.
  int ExitCode();

 private:
  int caller_ = -1;
  pid_t door_ = -1;
  int exitCode_ = -1;
};

}  // namespace zvk::test
