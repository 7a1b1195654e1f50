#include "platform/local_terminal.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>

namespace zvk::platform {

namespace {

// What a signal handler needs to put the terminal back. Set before the
// handlers are installed; a handler only reads them.
struct SignalRestore {
  volatile sig_atomic_t armed = 0;
  int inputFd = -1;
  int outputFd = -1;
  bool rawSaved = false;
  termios saved{};
};
SignalRestore gRestore;

constexpr int kRestoreSignals[] = {SIGTERM, SIGHUP};

// Only async-signal-safe calls: write, tcsetattr, sigaction, raise.
void RestoreAndEnd(int signalNumber) {
  if (gRestore.armed != 0) {
    gRestore.armed = 0;
    if (gRestore.outputFd >= 0) {
      const std::string_view leave = TerminalRenderer::FullLeaveSequence();
      [[maybe_unused]] const ssize_t written = write(gRestore.outputFd, leave.data(), leave.size());
    }
    if (gRestore.rawSaved) {
      tcsetattr(gRestore.inputFd, TCSANOW, &gRestore.saved);
    }
  }
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signalNumber, &action, nullptr);
  raise(signalNumber);
}

void InstallHandlers() {
  struct sigaction action {};
  action.sa_handler = RestoreAndEnd;
  sigemptyset(&action.sa_mask);
  for (int signalNumber : kRestoreSignals) {
    sigaction(signalNumber, &action, nullptr);
  }
}

}  // namespace

LocalTerminal::LocalTerminal(Screen& screen, bool available)
    : screen_(screen),
      inputFd_(available && ::isatty(0) ? 0 : -1),
      outputFd_(available && ::isatty(1) ? 1 : -1) {}

LocalTerminal::~LocalTerminal() {
  Release();
}

void LocalTerminal::Take() {
  if (inputFd_ >= 0) {
    raw_.emplace(inputFd_);
  }
  if (outputFd_ >= 0) {
    renderer_.emplace(screen_, outputFd_);
    renderer_->Enter();
  }
  if (inputFd_ < 0 && outputFd_ < 0) {
    return;
  }
  gRestore.armed = 0;
  gRestore.inputFd = inputFd_;
  gRestore.outputFd = outputFd_;
  gRestore.rawSaved = raw_ && raw_->Active();
  if (gRestore.rawSaved) {
    gRestore.saved = raw_->Saved();
  }
  InstallHandlers();
  gRestore.armed = 1;
}

void LocalTerminal::Release() {
  gRestore.armed = 0;
  renderer_.reset();
  raw_.reset();
}

void LocalTerminal::Refresh() {
  if (renderer_) {
    renderer_->Refresh();
  }
}

bool TerminalSize(int fd, int& rows, int& columns) {
  winsize size{};
  if (fd < 0 || ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    return false;
  }
  rows = size.ws_row;
  columns = size.ws_col;
  return true;
}

}  // namespace zvk::platform
