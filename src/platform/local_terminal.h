// The SysOp's terminal as a program's local screen: the screen model drawn on
// standard output and the keyboard read from standard input, in raw mode,
// while they are terminals. Released (and given back) around child programs,
// and always left as it was found on destruction. Signals that end a program
// (end_signals.h) are noted and acted on at the program's next wait, so the
// program unwinds and this object puts the terminal back. While it is taken,
// a stop (SIGTSTP) or quit (SIGQUIT) hands the terminal back first, and a
// resize, a continue or Ctrl-L draws the screen again at the next refresh
// (terminal_signals.h). Colours follow the terminal's depth (COLORTERM).
#pragma once

#include <memory>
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

  // A door whose caller turns out to be local (a line rate of 0) takes the
  // terminal it was started on after all, when it did not have it.
  void Claim();
  bool Claimed() const { return claimed_; }

  // Raw mode on, the full-screen display entered.
  void Take();
  // Back to the terminal as it was.
  void Release();
  // Shows what changed on the screen model; everything when a redraw was
  // asked for.
  void Refresh();

 private:
  Screen& screen_;
  std::unique_ptr<Clock> clock_;
  ColourDepth colourDepth_;
  int inputFd_;
  int outputFd_;
  bool claimed_ = false;
  std::optional<TerminalRawMode> raw_;
  std::optional<TerminalRenderer> renderer_;
};

// The rows and columns of the terminal on fd; false when fd is not a terminal
// or does not say.
bool TerminalSize(int fd, int& rows, int& columns);

}  // namespace zvk::platform
