// Real terminals for end-to-end tests: a private tmux server whose pane runs
// the program under test, read back with capture-pane and driven with
// send-keys.
#pragma once

#include <string>
#include <vector>

#include "platform/support/scratch_dir.h"

namespace zvk::test {

struct CommandResult {
  int status = -1;
  std::string output;
};

// Runs a program without a shell and collects its standard output.
CommandResult RunCommand(const std::vector<std::string>& argv);

bool HaveTmux();

// A tmux server of the test's own (its socket named after the process), with
// one 80x25 session "demo" once Start has run.
class TmuxSession {
 public:
  explicit TmuxSession(const ScratchDir& dir);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  CommandResult Tmux(std::vector<std::string> arguments) const;
  // Starts the session running "sh -c script".
  bool Start(const std::string& script) const;
  // The pane's text, with its colours as SGR sequences when asked.
  std::string Capture(bool withColours) const;
  // A tmux format evaluated for the pane, such as "#{alternate_on}".
  std::string Format(const std::string& format) const;
  // Polls the pane until it shows text (true) or ten seconds pass (false).
  bool WaitForText(const std::string& text) const;
  bool SendKeys(const std::vector<std::string>& keys) const;

 private:
  std::string socket_;
  std::string config_;
};

}  // namespace zvk::test
