// Starting a child program: the caller's line and the other descriptors the
// door names stay open in the child under the same numbers; no shell is used.
#pragma once

#include <sys/types.h>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "platform/environment.h"

namespace zvk::platform {

// The path names a regular file this process may run.
bool IsExecutableFile(const std::string& path);

// The full path of program: used as given when it holds a "/", otherwise
// searched along the PATH of environment (executable regular files only).
std::optional<std::string> FindOnPath(const std::string& program, const Environment& environment);

class ChildProcess {
 public:
  ChildProcess() = default;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ~ChildProcess();  // waits for a child still running

  // Starts program with arguments (argv[0] is program), found with FindOnPath
  // in environment, which also becomes the child's whole environment.
  // Descriptors 0, 1, 2 and those in inherit are left open in the child under
  // their numbers (close-on-exec is cleared in the child only); all others are
  // closed. The child starts with SIGPIPE at its default and no signals
  // blocked. A program that cannot be found or run gives 2, an inherit entry
  // that is not open 6.
  DosError Start(const std::string& program, const std::vector<std::string>& arguments,
                 const Environment& environment, const std::vector<int>& inherit = {});
  // Waits for the end; the exit code, or 128 + signal number when killed; -1
  // when no child is running.
  int Wait();
  void Kill(int signal);
  pid_t Id() const { return pid_; }
  bool Running() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
};

// Start and Wait in one; nullopt with error set when it cannot start.
std::optional<int> RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                              const Environment& environment, const std::vector<int>& inherit,
                              DosError& error);

}  // namespace zvk::platform
