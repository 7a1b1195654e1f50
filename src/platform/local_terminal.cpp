#include "platform/local_terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace zvk::platform {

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
}

void LocalTerminal::Claim() {
  if (inputFd_ >= 0 || outputFd_ >= 0) {
    return;
  }
  inputFd_ = ::isatty(0) ? 0 : -1;
  outputFd_ = ::isatty(1) ? 1 : -1;
  claimed_ = true;
  Take();
}

void LocalTerminal::Release() {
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
