// The signals that concern the SysOp's terminal rather than the end of the
// program: SIGWINCH (the terminal was resized), SIGTSTP and SIGCONT (the
// program is stopped and continued, as a shell's job control does) and
// SIGQUIT (quit at once, with a core dump). While a raw terminal is held, the
// terminal is handed back as it was found before the program stops or quits,
// and raw mode and the full-screen display are put back when it continues. A resize, a continue and
// the Ctrl-L key ask for the screen to be drawn again; the program does so at its next refresh.
// SIGTERM, SIGINT and SIGHUP stay with end_signals.h.
#pragma once

#include <termios.h>

#include <string_view>

namespace zvk::platform {

// Installs the handlers for the rest of the program; calling it again changes
// nothing. Programs started later get the default actions back through exec.
void InstallTerminalSignals();

// The terminal the handlers hand back. inputFd -1: no line settings to
// restore; outputFd -1: no display to leave. leave must stay valid while held.
struct HeldTerminal {
  int inputFd = -1;
  termios found{};  // the settings as found
  termios raw{};    // the settings the program runs with
  int outputFd = -1;
  std::string_view leave;  // bytes that put the display back
  std::string_view enter;  // bytes that take the display again
};
void HoldTerminal(const HeldTerminal& terminal);
// From now on the handlers leave the terminal alone.
void LetGoOfTerminal();

// Asks for the whole screen to be drawn again.
void RequestRedraw();
// True once after one or more requests (or a resize or a continue).
bool TakeRedrawRequest();

}  // namespace zvk::platform
