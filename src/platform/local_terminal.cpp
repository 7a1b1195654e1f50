/*
 * Drives the SysOp's local screen on standard input and output. The constructor keeps descriptors
 * 0 and 1 only when the terminal is available and each one is a terminal. Take puts input in raw
 * mode, starts the renderer and passes what it holds to HoldTerminal. Release undoes these steps
 * in the reverse order.
 */
#include "platform/local_terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/environment.h"
#include "platform/terminal_signals.h"

namespace zvk::platform {

LocalTerminal::LocalTerminal(Screen& screen, bool available)
    : screen_(screen),
      clock_(MakeSystemClock()),
      colourDepth_(ColourDepthOf(Environment::FromProcess())),
      inputFd_(available && ::isatty(0) ? 0 : -1),
      outputFd_(available && ::isatty(1) ? 1 : -1) {}

LocalTerminal::~LocalTerminal() {
  Release();
}

void LocalTerminal::Take() {
  InstallTerminalSignals();
  HeldTerminal held;
  if (inputFd_ >= 0) {
    raw_.emplace(inputFd_);
    // The input descriptor and its modes are passed on only when raw mode actually took hold.
    if (raw_->Active()) {
      held.inputFd = inputFd_;
      held.found = raw_->Found();
      held.raw = raw_->Raw();
    }
  }
  if (outputFd_ >= 0) {
    renderer_.emplace(screen_, outputFd_, *clock_, colourDepth_);
    renderer_->Enter();
    held.outputFd = outputFd_;
    held.leave = TerminalRenderer::LeaveSequence();
    held.enter = TerminalRenderer::EnterSequence();
  }
  HoldTerminal(held);
}

void LocalTerminal::Claim() {
  // Claim does nothing when either descriptor is already held, so the door keeps the terminal as
  // it has it and claimed_ stays false.
  if (inputFd_ >= 0 || outputFd_ >= 0) {
    return;
  }
  inputFd_ = ::isatty(0) ? 0 : -1;
  outputFd_ = ::isatty(1) ? 1 : -1;
  claimed_ = true;
  Take();
}

void LocalTerminal::Release() {
  // The hold is let go before the renderer and raw mode are destroyed, which is the reverse of the
  // order Take sets them up in.
  LetGoOfTerminal();
  renderer_.reset();
  raw_.reset();
}

void LocalTerminal::Refresh() {
  if (!renderer_) {
    return;
  }
  if (TakeRedrawRequest()) {
    renderer_->Redraw();
  }
  renderer_->Refresh();
}

bool TerminalSize(int fd, int& rows, int& columns) {
  winsize size{};
  // A terminal reporting zero rows or zero columns counts as not saying its size.
  if (fd < 0 || ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    return false;
  }
  rows = size.ws_row;
  columns = size.ws_col;
  return true;
}

}  // namespace zvk::platform
