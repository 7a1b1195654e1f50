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

// How a child program ended: its exit status, or the signal that ended it.
struct ChildEnd {
  bool ran = false;    // false: no child was running
  int exitStatus = 0;  // when it exited
  int signal = 0;      // the signal that ended it; 0 when it exited
};

// Descriptors of this process the child gets as its standard input, output
// and error; -1 leaves the process's own (0, 1, 2) in place.
struct ChildStdio {
  int input = -1;
  int output = -1;
  int error = -1;
};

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
  // closed. The inherited descriptors are handed over in blocking mode, as
  // programs expect them: a non-blocking one is switched for the child's run
  // and gets its mode back when the child has ended (Wait). The child starts
  // with SIGPIPE at its default and no signals blocked. A program that cannot
  // be found or run gives 2, an inherit entry that is not open 6.
  DosError Start(const std::string& program, const std::vector<std::string>& arguments,
                 const Environment& environment, const std::vector<int>& inherit = {});
  // The same, with the child's standard descriptors taken from stdio.
  DosError StartWithStdio(const std::string& program, const std::vector<std::string>& arguments,
                          const Environment& environment, const ChildStdio& stdio);
  // Waits for the end; the exit code, or 128 + signal number when killed; -1
  // when no child is running.
  int Wait();
  // Waits for the end and says how it came.
  ChildEnd WaitForEnd();
  // How the child ended when it has, without waiting; nullopt while it runs
  // (or when no child was started).
  std::optional<ChildEnd> EndIfOver();
  void Kill(int signal);
  pid_t Id() const { return pid_; }
  bool Running() const { return pid_ > 0; }

 private:
  // A descriptor switched to blocking for the child. The mode is put back
  // through a duplicate: it shares the open file, and stays valid when the
  // parent closes its own number meanwhile (which a new file may then get).
  struct HandedMode {
    int duplicate;
    int flags;  // the status flags as they were
  };

  DosError Launch(const std::string& program, const std::vector<std::string>& arguments,
                  const Environment& environment, const std::vector<int>& inherit,
                  const ChildStdio& stdio);
  void HandOverBlocking(const std::vector<int>& inherit);
  void RestoreModes();

  pid_t pid_ = -1;
  std::vector<HandedMode> handedModes_;
};

// Start and Wait in one; nullopt with error set when it cannot start.
std::optional<int> RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                              const Environment& environment, const std::vector<int>& inherit,
                              DosError& error);

}  // namespace zvk::platform
