// The console: the door's one channel to the caller and to the local screen.
// Text goes to both (the caller receives ANSI colour, cursor and clear
// sequences; the local screen shows the same through a small ANSI
// interpreter), keys come from both, and every key wait watches the caller's
// carrier and the time left, ending the program when either is gone.
//
// Port numbers are the BBS's (1 = first port); a line rate of 0 is local mode,
// in which the caller's line is never touched. All waits block on the clock
// (no busy loops): there is no DOS multitasker to give time slices to.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/end_signals.h"
#include "platform/keyboard.h"
#include "platform/line.h"
#include "platform/program_end.h"
#include "platform/screen.h"

namespace zvk::console {

// The console's state, under the names the rest of the door uses.
struct ConsoleState {
  std::int32_t ConsolePort = 1;  // the BBS's port number, at least 1
  std::int32_t ConsoleBaud = 0;  // line rate given at opening; 0 = local mode
  bool ConsoleOpened = false;
  bool ConsoleOnline = false;    // cleared only by the default carrier-lost handler
  bool ConsoleLocalBell = true;  // bells sound locally; off once a caller is on line
  // Minutes as handed over at opening; the console ends the program once
  // they have passed (see EndIfTimeUpOrIdle), the field itself is not counted.
  std::int32_t ConsoleTimeLeft = 0;
  // 0 success, 1 console not opened, 2 the line could not be opened.
  std::uint8_t ConsoleError = 0;
  std::uint8_t ConsoleLastFore = 0;  // last foreground sent (0-15), +128 when blinking
  std::uint8_t ConsoleLastBack = 0;  // last background sent (0-7)
  std::uint8_t ConsoleSavedX = 1;    // cursor saved by ESC[s
  std::uint8_t ConsoleSavedY = 1;
  bool ConsoleBlink = false;
  bool ConsoleBold = false;
  // Multitasker detection: there is none on Linux (kind 0), and Linux locks
  // need no SHARE.
  std::uint8_t ConsoleMultitasker = 0;
  std::uint16_t ConsoleDesqviewWindow = 0;
  bool ConsoleShareLoaded = false;
  std::uint8_t WaitMultitasker = 0;
};

// The switches callers set directly.
struct ConsoleSwitches {
  bool ConsoleLocalOutput = true;    // output also goes to the local screen
  bool ConsoleLocalKeyboard = true;  // keys are also taken from the local keyboard
  std::uint8_t ConsoleEchoChar = 0;  // non-zero: ConsoleReadLine echoes this instead
};

// A key as a menu reads it: a character, or the second code of a PC extended
// key. The caller's ANSI arrows ESC [ A-D arrive as the PC arrows' second
// codes H, P, M and K.
struct ConsoleKey {
  std::uint8_t code = 0;
  bool extended = false;
};

class Console {
 public:
  // How long one given-up time slice lasts at most (about a PC clock tick); a
  // slice ends early when input arrives.
  static constexpr platform::Millis kSliceMillis = 55;
  // How long a key wait sleeps at most before it looks again at what cannot
  // wake it (a serial port's carrier-detect line). Keys, received bytes and a
  // connection that closes end the sleep at once.
  static constexpr platform::Millis kKeyWaitMillis = 1000;

  Console(platform::Line& line, platform::Screen& screen, platform::KeySource& keyboard,
          platform::Clock& clock);

  const ConsoleState& State() const { return state_; }
  ConsoleSwitches& Switches() { return switches_; }
  const ConsoleSwitches& Switches() const { return switches_; }

  // Called before every wait, so the SysOp's view is up to date while the
  // door waits (the terminal renderer's Refresh).
  void SetBeforeWait(std::function<void()> refresh) { beforeWait_ = std::move(refresh); }

  // The carrier-lost handler (OnCarrierLost): the door installs one that does
  // nothing while it dials out (an empty function will do), and puts the
  // default back afterwards.
  void SetOnCarrierLost(std::function<void()> handler) { onCarrierLost_ = std::move(handler); }
  void UseDefaultOnCarrierLost();
  // The default: "* Lost Carrier!" on the local screen only, then ConsoleExit.
  [[noreturn]] void DefaultOnCarrierLost();

  // --- Opening and closing ---
  // Program-start initialisation: every default, and the environment detection.
  void ConsoleStartup();
  void ConsoleOpen(std::int32_t port, std::int32_t lineRate, std::int32_t timeLeft);
  // Ends the program (throws ProgramEnd with exit code 0) after sending what is
  // pending and releasing the line, while the caller is still connected;
  // cause says why, for the door's record of how the run ended.
  [[noreturn]] void ConsoleExit(EndCause cause = EndCause::kOrderly);

  // --- Output ---
  void ConsoleWrite(std::string_view text);
  void ConsoleWriteLn(std::string_view text, int lineEnds = 1);
  void ConsoleWriteRemote(std::string_view text);
  void ConsoleWriteLnRemote(std::string_view text, int lineEnds = 1);
  // The door's normal output: text with ANSI sequences, rendered locally and
  // sent unchanged, then lineEnds line ends.
  void ConsoleWriteAnsi(std::string_view text, int lineEnds = 0);
  void ConsoleBackspace(int count);
  void ConsoleClearScreen();
  void ConsoleClearEol();
  void ConsoleGotoXY(int x, int y);
  void ConsoleSetColor(std::uint8_t attribute);
  void ConsoleSetFore(int foreground);
  void ConsoleSetBack(int background);

  // --- Input ---
  // Every key the door reads comes through these: ConsoleReadKey,
  // ConsoleReadLine, WaitKey, WaitForEnter and TakeKey.
  //
  // One key from either side (the local keyboard only while
  // ConsoleLocalKeyboard is on): a character, or the scan code of an extended
  // local key (its 0 prefix is not returned). 0 before opening.
  std::uint8_t ConsoleReadKey();
  // The key that waits now, from the local keyboard first (when local is set),
  // then from the caller (when remote is set); nothing when none waits. Once a
  // caller's key is there, an ESC [ sequence is read to its end from the
  // caller, as ConsoleReadKey reads.
  std::optional<ConsoleKey> TakeKey(bool local, bool remote);
  // A line of at most maximum characters (never more than 80) with echo and
  // editing; ended by CR, which is not echoed.
  std::string ConsoleReadLine(int maximum, bool upperCase);
  bool ConsoleKeyWaiting();
  bool ConsoleRemoteWaiting();

  // --- The line ---
  void ConsoleFlushInput();
  // Returns when everything has been sent.
  void ConsoleFlushOutput();
  // A clean line for a new page: what the door has written goes out, then
  // what the line still holds is dropped, the caller's keys typed ahead and
  // output not yet taken.
  void ConsoleClearLine();
  void ConsoleSetDtr(bool raised);

  // --- Waits ---
  // Sets WaitMultitasker: 0, there is no DOS multitasker.
  void DetectMultitasker();
  // Gives up one time slice: waits at most kSliceMillis, less when input
  // arrives from the keyboard or the caller.
  void ReleaseSlice();
  // The key wait's sleep: up to kKeyWaitMillis, until a key (the keyboard
  // only when local keys are taken), a received byte or the loss of carrier.
  void ConsoleIdle();
  // Returns after n changes of the clock's seconds value (between n - 1 and n
  // seconds); 0 returns at once.
  void WaitSeconds(int n);
  // Waits for a key from an allowed side and returns it. A local key (local
  // set) is read from the keyboard directly; otherwise the key is read with
  // ConsoleReadKey, which also happens as soon as the carrier is gone so that
  // a dead line ends the wait through the carrier-lost handler.
  std::uint8_t WaitKey(bool local, bool remote);
  // WaitKey until the key is Enter (CR); every other key is dropped.
  void WaitForEnter(bool local, bool remote);
  // A plain pause of the given length, output sent first.
  void Pause(platform::Millis milliseconds);

  // --- The caller's time ---
  // The inactivity limit in minutes (0: none). A key wait of a caller on a
  // line that lasts that long without a key ends the program as a lost
  // carrier does; one minute before, the caller is warned.
  static constexpr int kDefaultInactivityMinutes = 5;
  void SetInactivityLimit(int minutes) { inactivityMinutes_ = minutes; }
  // Every wait for a key starts with BeginKeyWait and calls EndIfTimeUpOrIdle
  // while it lasts: the program ends when the time handed over at opening
  // has run out, or when the inactivity limit has passed in this wait.
  void BeginKeyWait();
  void EndIfTimeUpOrIdle();

  platform::Line& Line() { return line_; }
  platform::Screen& Screen() { return screen_; }

 private:
  bool Remote() const { return state_.ConsoleOpened && state_.ConsoleBaud != 0; }
  bool NotOpened();
  void SendRemote(std::string_view text);
  void WriteLocal(std::string_view text);
  void BeforeWait();
  void WaitOn(bool keyboard, bool line, platform::Millis timeout);
  void EndIfSignalled();
  bool CarrierGone();
  // ConsoleReadKey with the local keyboard taken only when local is set.
  std::uint8_t ReadKeyFrom(bool local);
  void IdleFor(bool local);
  [[noreturn]] void TimeLimitExceeded();
  bool KeyArrivedFor(bool local, bool remote);

  // The local ANSI interpreter.
  void RenderAnsi(std::string_view text);
  void AnsiSequence(char final, std::string_view parameters);
  void AnsiMoveCursor(char final, std::string_view parameters);
  void AnsiPosition(std::string_view parameters);
  void AnsiColour(std::string_view parameters);

  platform::Line& line_;
  platform::Screen& screen_;
  platform::KeySource& keyboard_;
  platform::Clock& clock_;
  ConsoleState state_;
  ConsoleSwitches switches_;
  std::function<void()> onCarrierLost_;
  std::function<void()> beforeWait_;
  platform::EndSignalSource endSignals_;
  // When the time handed over at opening runs out, on the clock's Monotonic.
  platform::Millis sessionEnd_ = 0;
  int inactivityMinutes_ = kDefaultInactivityMinutes;
  platform::Millis keyWaitStart_ = 0;
  bool inactivityWarned_ = false;
};

// Sets the console's switches for a scope and puts the ones before it back
// when the scope ends, on every way out (an ending's exception included).
class ScopedSwitches {
 public:
  ScopedSwitches(Console& console, const ConsoleSwitches& during)
      : switches_(console.Switches()), before_(switches_) {
    switches_ = during;
  }
  ~ScopedSwitches() { switches_ = before_; }
  ScopedSwitches(const ScopedSwitches&) = delete;
  ScopedSwitches& operator=(const ScopedSwitches&) = delete;

 private:
  ConsoleSwitches& switches_;
  ConsoleSwitches before_;
};

// A carrier-lost handler for a scope (the dial-back drops the caller on
// purpose); the default handler is back when the scope ends.
class ScopedCarrierLostHandler {
 public:
  ScopedCarrierLostHandler(Console& console, std::function<void()> handler) : console_(console) {
    console_.SetOnCarrierLost(std::move(handler));
  }
  ~ScopedCarrierLostHandler() { console_.UseDefaultOnCarrierLost(); }
  ScopedCarrierLostHandler(const ScopedCarrierLostHandler&) = delete;
  ScopedCarrierLostHandler& operator=(const ScopedCarrierLostHandler&) = delete;

 private:
  Console& console_;
};

}  // namespace zvk::console
