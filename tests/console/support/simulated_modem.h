// A simulated caller's line for tests, on the fake clock. The door's end is a
// platform::Line; the far end is a Hayes-style modem (command echo, result
// words, dialling scripts, carrier, DTR hang-up, the "+++" escape with its
// guard time) and, behind the modem, a caller whose terminal is libvterm and
// who types keys at chosen virtual times.
//
// Like the real lines, output is gathered and reaches the modem only when the
// door flushes (before every wait, at an explicit flush, or when 4 KB have
// gathered), so a test also sees whether the door sends before it waits.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/support/caller_terminal.h"
#include "platform/clock.h"
#include "platform/line.h"

namespace zvk::test {

// How a dial command ends: result lines at their times after the command,
// and when the carrier comes up, if it does.
struct DialOutcome {
  std::vector<std::pair<platform::Millis, std::string>> results;
  std::optional<platform::Millis> carrierAt;

  // The caller's modem answers: carrier, then "CONNECT <speed>".
  static DialOutcome Connect(std::string speed = "14400", platform::Millis after = 15000);
  // One result word and no carrier: BUSY, NO ANSWER, NO DIALTONE, NO CARRIER.
  static DialOutcome Failure(std::string word, platform::Millis after = 5000);
  // "CARRIER <speed>" first; the carrier itself at carrierAfter (never when
  // absent), and "CONNECT <speed>" with it.
  static DialOutcome CarrierFirst(std::string speed, platform::Millis after,
                                  std::optional<platform::Millis> carrierAfter);
};

class SimulatedModemLine final : public platform::Line {
 public:
  // S12: the silence needed before and after "+++".
  static constexpr platform::Millis kGuardTime = 1000;
  // From a command's CR to its result.
  static constexpr platform::Millis kAnswerDelay = 50;
  static constexpr std::size_t kOutputBlock = 4096;

  // The caller is connected (carrier up, modem on line) at the start.
  explicit SimulatedModemLine(platform::FakeClock& clock);

  // --- The door's end ---
  bool Open() override;
  void Close() override;
  void Transmit(std::string_view bytes) override;
  int Receive() override;
  platform::LineStatus Status() override;
  void SetDtr(bool raised) override;
  void Flush() override;
  void Drain() override;
  void PurgeInput() override;
  void PurgeOutput() override;
  bool InputReady() override;
  bool HasModem() const override { return hasModem_; }

  // --- The modem ---
  void SetDriverPresent(bool present) { driverPresent_ = present; }
  // The line says no modem stands behind it (a socket or a pty line).
  void SetHasModem(bool hasModem) { hasModem_ = hasModem; }
  // &D0: a DTR drop does not hang up.
  void SetIgnoresDtr(bool ignores) { ignoresDtr_ = ignores; }
  // S2 above 127: "+++" is plain data.
  void SetEscapeEnabled(bool enabled) { escapeEnabled_ = enabled; }
  // Answers no command (a modem switched off).
  void SetSilent(bool silent) { silent_ = silent; }
  // A command line beginning with prefix (any case) gets this result instead;
  // an empty result means no answer at all.
  void SetReplyFor(std::string prefix, std::string result);
  // Outcomes of the coming dial commands, in order; without one a dial gets
  // NO ANSWER after 30 s.
  void ScriptDial(DialOutcome outcome) { dials_.push_back(std::move(outcome)); }
  void Ring() { ToDoor("\r\nRING\r\n"); }

  // Command lines the modem received, as typed (without the CR).
  const std::vector<std::string>& Commands() const { return commands_; }
  // Numbers dialled, in order.
  const std::vector<std::string>& Dialled() const { return dialled_; }
  bool Carrier() const { return carrier_; }
  bool OnLine() const { return online_; }
  bool OffHook() const { return offHook_; }
  bool Dtr() const { return dtr_; }
  bool Opened() const { return opened_; }
  // Times "+++" was recognised; times DTR was lowered.
  int Escapes() const { return escapes_; }
  int DtrDrops() const { return dtrDrops_; }
  // Every byte the door's flushes delivered, in both modes.
  const std::string& FromDoor() const { return fromDoor_; }
  // Flushes that delivered something (the door's writes).
  int Deliveries() const { return deliveries_; }
  // Every call the door made on this line, InputSource calls included.
  int LineCalls() const { return lineCalls_; }

  // --- The caller behind the modem ---
  CallerTerminal& Caller() { return caller_; }
  // Bytes the caller received while on line.
  const std::string& ToCaller() const { return toCaller_; }
  // The caller types keys at a time from now; they reach the door only while
  // connected.
  void TypeAt(platform::Millis delay, std::string keys);
  void CallerHangsUpAt(platform::Millis delay);
  void CallerHangsUp();

 private:
  class ByteOrHangUp;

  void Deliver();
  void FromDoorByte(char byte, platform::Millis now);
  void OnlineByte(char byte, platform::Millis now);
  void CommandByte(char byte);
  void Execute(const std::string& line);
  std::optional<std::string> RunCommands(std::string_view commands);
  void Dial(const std::string& number);
  void HangUp();
  void ToDoor(std::string_view bytes);
  void Result(const std::string& word);
  void ResultLater(platform::Millis delay, std::string word);

  platform::FakeClock& clock_;
  CallerTerminal caller_;
  bool driverPresent_ = true;
  bool hasModem_ = true;
  bool ignoresDtr_ = false;
  bool escapeEnabled_ = true;
  bool silent_ = false;
  std::vector<std::pair<std::string, std::string>> replies_;
  std::deque<DialOutcome> dials_;

  bool opened_ = false;
  bool carrier_ = true;
  bool online_ = true;
  bool offHook_ = true;
  bool dtr_ = true;
  bool echo_ = true;
  // Bumped by every hang-up: results and carriers of an abandoned dial are
  // dropped.
  int callGeneration_ = 0;
  std::string commandLine_;
  platform::Millis lastByteTime_ = -kGuardTime;
  int plusCount_ = 0;
  platform::Millis plusTime_ = 0;
  int escapes_ = 0;
  int dtrDrops_ = 0;

  std::string gathered_;
  std::string received_;
  std::vector<std::string> commands_;
  std::vector<std::string> dialled_;
  std::string fromDoor_;
  std::string toCaller_;
  int deliveries_ = 0;
  int lineCalls_ = 0;
};

}  // namespace zvk::test
