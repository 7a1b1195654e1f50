// The test helper programs (tests/messages/helpers) and other programs as real
// child processes, with a pipe to their standard input and one from their
// standard output.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace zvk::testing {

// The full path of a helper program: $ZVK_TEST_HELPERS/name.
std::string HelperPath(const std::string& name);

class HelperProcess {
 public:
  // Starts the program (a full path) with arguments; throws when it cannot start.
  HelperProcess(const std::string& program, const std::vector<std::string>& arguments);
  ~HelperProcess();  // kills a helper still running and reaps it
  HelperProcess(const HelperProcess&) = delete;
  HelperProcess& operator=(const HelperProcess&) = delete;

  pid_t Id() const { return pid_; }
  // One line of the helper's output without its line end; empty at its end.
  std::string ReadLine();
  // Closes the helper's standard input, its sign to finish.
  void CloseInput();
  void Kill(int signal);
  // False once the program has ended (it is reaped then).
  bool Running();
  // Waits for the end: the exit code, or 128 + the signal that ended it.
  int Wait();

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string pending_;
};

}  // namespace zvk::testing
