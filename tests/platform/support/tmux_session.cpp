/*
 * Runs programs as children with their standard output captured through a pipe, and wraps a
 * private tmux server addressed by a per-process socket name and a config file written into the
 * scratch directory. Every TmuxSession call goes through Tmux, which prepends the socket and
 * config options; Start must run before Capture, Format, WaitForText or SendKeys can find the
 * "demo" session. The destructor kills each pane's process group before killing the server.
 */
#include "platform/support/tmux_session.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace zvk::test {

namespace {

// status off leaves the whole 80x25 to the pane; remain-on-exit keeps a finished program's last
// screen available for capture.
constexpr const char* kConfig =
    "set -g status off\n"
    "set -g remain-on-exit on\n"
    "set -g default-terminal xterm-256color\n";

std::string UniqueSocketName() {
  static std::atomic<int> sessions{0};
  // The process id plus an atomic counter keeps sockets apart across test processes and across
  // sessions within one, such as zvk-4242-0 then zvk-4242-1.
  return "zvk-" + std::to_string(getpid()) + "-" + std::to_string(sessions++);
}

}  // namespace

CommandResult RunCommand(const std::vector<std::string>& argv) {
  int out[2];
  // A failed pipe returns the default result: status -1 and no output.
  if (pipe(out) != 0) {
    return {};
  }
  const pid_t child = fork();
  if (child == 0) {
    // Only standard output is captured; standard error stays inherited.
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    std::vector<char*> args;
    for (const std::string& arg : argv) {
      args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // 127 reports an exec failure, such as tmux not being installed, which HaveTmux then sees as a
    // nonzero status.
    _exit(127);
  }
  close(out[1]);
  CommandResult result;
  char buffer[4096];
  ssize_t n;
  // Reading to end of file before waitpid keeps a child with more output than the pipe holds from
  // blocking.
  while ((n = read(out[0], buffer, sizeof buffer)) > 0) {
    result.output.append(buffer, static_cast<std::size_t>(n));
  }
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // A child ended by a signal reports -1, the same as the default.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

bool HaveTmux() {
  return RunCommand({"tmux", "-V"}).status == 0;
}

TmuxSession::TmuxSession(const ScratchDir& dir)
    : socket_(UniqueSocketName()), config_(dir.Write("tmux.conf", kConfig)) {}

// A program still running in the pane is killed outright before the server
// goes: the hang-up kill-server sends would start an instrumented build's
// leak check in the middle of the program's own signal handling, where it can
// spin for ever as an orphan.
TmuxSession::~TmuxSession() {
  const std::string panes = Tmux({"list-panes", "-a", "-F", "#{pane_pid}"}).output;
  std::size_t at = 0;
  while (at < panes.size()) {
    const std::size_t end = panes.find('\n', at);
    // A last line without a trailing newline is taken whole.
    const std::string line = panes.substr(at, end == std::string::npos ? end : end - at);
    at = end == std::string::npos ? panes.size() : end + 1;
    const long pid = std::strtol(line.c_str(), nullptr, 10);
    // Skips unparsable lines, which give 0 and would make kill(0) hit the test's own process
    // group, and 1, since kill(-1) signals every process it may.
    if (pid > 1) {
      ::kill(static_cast<pid_t>(-pid), SIGKILL);  // the pane's whole process group
    }
  }
  Tmux({"kill-server"});
}

CommandResult TmuxSession::Tmux(std::vector<std::string> arguments) const {
  // -u forces UTF-8 output; -L and -f must go on every command so that each one reaches this
  // session's own server with its config.
  std::vector<std::string> argv = {"tmux", "-u", "-L", socket_, "-f", config_};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return RunCommand(argv);
}

bool TmuxSession::Start(const std::string& script) const {
  // Detached (-d), with a fixed 80x25 size so captures have a known shape.
  return Tmux({"new-session", "-d", "-s", "demo", "-x", "80", "-y", "25", "sh", "-c", script})
             .status == 0;
}

std::string TmuxSession::Capture(bool withColours) const {
  std::vector<std::string> arguments = {"capture-pane", "-p", "-t", "demo"};
  if (withColours) {
    arguments.push_back("-e");
  }
  return Tmux(arguments).output;
}

std::string TmuxSession::Format(const std::string& format) const {
  std::string value = Tmux({"display-message", "-p", "-t", "demo", format}).output;
  // display-message ends its output with a newline, trimmed here so the value compares directly.
  while (!value.empty() && value.back() == '\n') {
    value.pop_back();
  }
  return value;
}

bool TmuxSession::WaitForText(const std::string& text) const {
  // 500 polls 20 ms apart give about ten seconds, plus the time each capture takes.
  for (int i = 0; i < 500; ++i) {
    if (Capture(false).find(text) != std::string::npos) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

bool TmuxSession::SendKeys(const std::vector<std::string>& keys) const {
  std::vector<std::string> arguments = {"send-keys", "-t", "demo"};
  arguments.insert(arguments.end(), keys.begin(), keys.end());
  return Tmux(arguments).status == 0;
}

}  // namespace zvk::test
