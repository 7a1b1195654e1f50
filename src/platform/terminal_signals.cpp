#include "platform/terminal_signals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace zvk::platform {
namespace {

// A signal handler reaches only process-wide state. The terminal's fields are
// written before `held` is set and read only while it is set.
volatile sig_atomic_t held = 0;
volatile sig_atomic_t redrawRequested = 0;
HeldTerminal heldTerminal;

void WriteAllSafely(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (fd >= 0 && done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return;  // a full or broken terminal: give up rather than spin
    }
  }
}

// Only async-signal-safe calls from here on.
void HandBackTerminal() {
  if (held == 0) {
    return;
  }
  WriteAllSafely(heldTerminal.outputFd, heldTerminal.leave);
  if (heldTerminal.inputFd >= 0) {
    tcsetattr(heldTerminal.inputFd, TCSADRAIN, &heldTerminal.found);
  }
}

void OnStop(int) {
  const int savedErrno = errno;
  HandBackTerminal();
  raise(SIGSTOP);  // stops here; SIGCONT carries on
  errno = savedErrno;
}

// The display is taken again here, not at the next refresh, so the rest of
// an update the stop interrupted lands on it rather than on the shell's screen.
void OnContinue(int) {
  const int savedErrno = errno;
  if (held != 0 && heldTerminal.inputFd >= 0) {
    tcsetattr(heldTerminal.inputFd, TCSADRAIN, &heldTerminal.raw);
  }
  if (held != 0) {
    WriteAllSafely(heldTerminal.outputFd, heldTerminal.enter);
  }
  redrawRequested = 1;
  errno = savedErrno;
}

void OnResize(int) {
  redrawRequested = 1;
}

// SIGQUIT keeps its default action, a core dump, once the terminal is back.
void OnQuit(int number) {
  HandBackTerminal();
  signal(number, SIG_DFL);
  raise(number);  // delivered when this handler returns
}

void Install(int number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(number, &action, nullptr);
}

}  // namespace

void InstallTerminalSignals() {
  static bool installed = false;
  if (installed) {
    return;
  }
  installed = true;
  Install(SIGTSTP, OnStop);
  Install(SIGCONT, OnContinue);
  Install(SIGWINCH, OnResize);
  Install(SIGQUIT, OnQuit);
}

void HoldTerminal(const HeldTerminal& terminal) {
  held = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  heldTerminal = terminal;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  held = 1;
}

void LetGoOfTerminal() {
  held = 0;
}

void RequestRedraw() {
  redrawRequested = 1;
}

bool TakeRedrawRequest() {
  if (redrawRequested == 0) {
    return false;
  }
  redrawRequested = 0;
  return true;
}

}  // namespace zvk::platform
