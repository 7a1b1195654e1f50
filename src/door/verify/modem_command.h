// Talking to the modem while the caller is disconnected: one command out, one
// recognised answer line back, shown on the dialing display. The SysOp's ESC
// on the local keyboard during any wait here asks for the dial-back to stop.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "door/startup/door_context.h"
#include "door/verify/dialing_display.h"

namespace zvk {

// The words a modem's answer line is recognised by.
inline constexpr std::array<std::string_view, 9> kModemResultWords = {
    "OK", "CONNECT", "RING", "NO CARRIER", "ERROR", "NO DIALTONE", "BUSY", "NO ANSWER", "CARRIER"};

// How long the modem may stay silent after a command, in changes of the
// clock's seconds.
inline constexpr int kFirstAnswerSeconds = 16;
// ModemResult keeps this many characters.
inline constexpr std::size_t kModemResultCapacity = 60;

// True when any of the result words occurs in the line.
bool IsModemResult(std::string_view line);

class ModemDialogue {
 public:
  ModemDialogue(Door& door, DialingDisplay& display) : door_(door), display_(display) {}

  // Sends command, in which "|" stands for a line end (one configured string
  // may hold several command lines), then number exactly as it is, then CR
  // LF; and waits up to timeout seconds for an answer line holding a result
  // word. Returns that line; empty when the modem stayed silent, "ERROR" when
  // its answer was not recognised. Both, and an answer of exactly ERROR, set
  // ModemFailed. An empty command and number send nothing and answer nothing.
  std::string ModemCommand(std::string_view command, int timeout, std::string_view number = {});

  // Reads the keys waiting on the local keyboard: ESC sets DialAbort, others
  // are dropped.
  void ReadLocalKeys();

  bool ModemFailed() const { return modemFailed_; }
  void SetModemFailed(bool failed) { modemFailed_ = failed; }
  const std::string& ModemResult() const { return modemResult_; }
  bool DialAbort() const { return dialAbort_; }
  void SetDialAbort(bool abort) { dialAbort_ = abort; }

 private:
  void Send(std::string_view command, std::string_view number);
  bool WaitForFirstAnswer();
  std::string ReadAnswer(int timeout);

  Door& door_;
  DialingDisplay& display_;
  bool modemFailed_ = false;
  std::string modemResult_;
  bool dialAbort_ = false;
};

// Counts changes of the clock's seconds value, the door's measure of waits.
class SecondChanges {
 public:
  explicit SecondChanges(platform::Clock& clock) : clock_(clock), last_(clock.Now().second) {}
  // Looks at the clock; returns the changes seen so far.
  int Update();
  int Count() const { return count_; }

 private:
  platform::Clock& clock_;
  int last_;
  int count_ = 0;
};

}  // namespace zvk
