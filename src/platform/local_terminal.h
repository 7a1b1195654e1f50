// The SysOp's terminal as a program's local screen: the screen model drawn on
// standard output and the keyboard read from standard input, in raw mode,
// while they are terminals. Released (and given back) around child programs,
// and always left as it was found: on destruction, and on SIGTERM or SIGHUP,
// which put the terminal back and then end the program as the signal would.
#pragma once

#include <optional>

#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/terminal_renderer.h"

namespace zvk::platform {

class LocalTerminal {
 public:
  // available false: the terminal carries the caller, not the SysOp; nothing
  // is drawn or read then.
  LocalTerminal(Screen& screen, bool available);
  ~LocalTerminal();
  LocalTerminal(const LocalTerminal&) = delete;
  LocalTerminal& operator=(const LocalTerminal&) = delete;

  int InputFd() const { return inputFd_; }
  int OutputFd() const { return outputFd_; }

  // Raw mode on, the full-screen display entered.
  void Take();
  // Back to the terminal as it was.
  void Release();
  // Shows what changed on the screen model.
  void Refresh();

 private:
  Screen& screen_;
  int inputFd_;
  int outputFd_;
  std::optional<TerminalRawMode> raw_;
  std::optional<TerminalRenderer> renderer_;
};

// The rows and columns of the terminal on fd; false when fd is not a terminal
// or does not say.
bool TerminalSize(int fd, int& rows, int& columns);

}  // namespace zvk::platform
