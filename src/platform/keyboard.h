// The SysOp's keyboard: bytes from the local terminal turned into PC keys the
// way the BIOS keyboard buffer gave them. A plain key reads as its character;
// an extended key reads as 0 and then its scan code, in two reads. Characters
// typed as UTF-8 arrive as their CP437 bytes (those CP437 lacks are dropped),
// and the terminal's Backspace (DEL) arrives as the PC's BS. A key pressed
// with Alt, which the terminal sends as ESC and the key, reads as the PC's
// Alt key (0 and its scan code), never as Esc. Ctrl-L also asks for the local
// screen to be drawn again (terminal_signals.h).
#pragma once

#include <termios.h>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace zvk::platform {

// Scan codes of the extended keys the programs use.
namespace scan {
inline constexpr std::uint8_t kUp = 'H';
inline constexpr std::uint8_t kDown = 'P';
inline constexpr std::uint8_t kLeft = 'K';
inline constexpr std::uint8_t kRight = 'M';
inline constexpr std::uint8_t kHome = 'G';
inline constexpr std::uint8_t kEnd = 'O';
inline constexpr std::uint8_t kPageUp = 'I';
inline constexpr std::uint8_t kPageDown = 'Q';
inline constexpr std::uint8_t kInsert = 'R';
inline constexpr std::uint8_t kDelete = 'S';
inline constexpr std::uint8_t kF1 = 0x3B;  // F2..F10 follow: 3Ch..44h
inline constexpr std::uint8_t kF10 = 0x44;
}  // namespace scan

inline constexpr std::uint8_t kKeyEscape = 0x1B;
inline constexpr std::uint8_t kKeyEnter = 0x0D;

// Where keys come from, PC style. Also an InputSource, so a wait can watch it.
class KeySource : public InputSource {
 public:
  // A key can be read now (Crt's KeyPressed).
  virtual bool KeyPressed() = 0;
  // The next key, waiting for one if needed (Crt's ReadKey): a character, or
  // 0 and then the scan code of an extended key.
  virtual std::uint8_t ReadKey() = 0;
  bool InputReady() override { return KeyPressed(); }
};

// Puts a terminal in raw mode for the object's lifetime and restores the
// settings it found on destruction, whatever way the program leaves the scope.
// Ctrl-C, Ctrl-Z and Ctrl-\ arrive as keys rather than signals. Does nothing
// when fd is not a terminal.
class TerminalRawMode {
 public:
  explicit TerminalRawMode(int fd);
  ~TerminalRawMode();
  TerminalRawMode(const TerminalRawMode&) = delete;
  TerminalRawMode& operator=(const TerminalRawMode&) = delete;
  bool Active() const { return active_; }
  // The settings found, and the raw ones in force while Active.
  const termios& Found() const { return saved_; }
  const termios& Raw() const { return raw_; }

 private:
  int fd_;
  bool active_ = false;
  termios saved_{};
  termios raw_{};
};

class Keyboard final : public KeySource {
 public:
  // How long an ESC waits for the rest of an escape sequence before it counts
  // as the Esc key.
  static constexpr Millis kEscapeTimeout = 50;

  // fd: the SysOp's terminal, read without blocking; -1 when there is none (the
  // keys then come only from Feed). Times are measured on clock.
  Keyboard(Clock& clock, int fd);

  // Decodes what has arrived. An ESC that may begin a sequence is settled
  // here, waiting on the clock for at most kEscapeTimeout.
  bool KeyPressed() override;
  // Waits on the clock for a key when none is queued.
  std::uint8_t ReadKey() override;
  // True as soon as anything has arrived, even the start of a sequence, so a
  // long wait wakes up in time to settle a lone ESC.
  bool InputReady() override;
  int PollDescriptor() const override { return closed_ ? -1 : fd_; }

  // Bytes as if typed on the terminal (for tests without a terminal).
  void Feed(std::string_view bytes);
  // Reads the keys from fd from now on (-1: from no terminal). The door
  // learns only from the drop file whether its terminal is the SysOp's.
  void UseTerminal(int fd) {
    fd_ = fd;
    closed_ = fd < 0;
  }
  // Drops every key waiting and every byte not yet decoded.
  void Flush();
  // The terminal has reached end of file or failed; no more keys will come
  // from it.
  bool Closed() const { return closed_; }

 private:
  class RawBytes;
  void ReadTerminal();
  bool TerminalReadable();
  void Decode(bool settleIncomplete);
  void PushExtended(std::uint8_t scanCode);
  bool WaitForMoreBytes();

  Clock& clock_;
  int fd_;
  bool closed_ = false;
  std::string fed_;                // bytes given to Feed, not yet taken in
  std::string pending_;            // bytes not yet decoded
  Millis lastByteTime_ = 0;        // when the last byte of pending_ arrived
  std::deque<std::uint8_t> keys_;  // decoded keys, extended ones as 0 + scan code
};

}  // namespace zvk::platform
