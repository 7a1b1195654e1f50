/*
 * Emulates a caller's modem line on the fake clock. The door's writes gather in a buffer and are
 * handed to the modem by Deliver: on a flush, drain or close, before Receive waits, or once 4096
 * bytes have gathered. Each delivered byte goes to the caller's terminal while on line, or to a
 * Hayes-style command parser in command mode. Results, carrier changes and typed keys are
 * scheduled on the clock and land in the receive buffer the door reads. A call generation number,
 * bumped by every hang-up, lets events from an abandoned dial drop themselves, and each door-side
 * call adds to lineCalls_.
 */
#include "console/support/simulated_modem.h"

#include <algorithm>
#include <cctype>

namespace zvk::test {
namespace {

constexpr platform::Millis kNoAnswerTime = 30000;

// Copies the text upper-cased byte by byte; the cast to unsigned char keeps toupper defined for
// bytes above 127.
std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return out;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

// Carrier and "CONNECT <speed>" come together; Connect("14400", 15000) brings both at 15000 ms.
DialOutcome DialOutcome::Connect(std::string speed, platform::Millis after) {
  return {{{after, "CONNECT " + speed}}, after};
}

// With no carrier, Dial also puts the modem back on hook at the time of this word, e.g. 5000 ms
// for a default BUSY.
DialOutcome DialOutcome::Failure(std::string word, platform::Millis after) {
  return {{{after, std::move(word)}}, std::nullopt};
}

DialOutcome DialOutcome::CarrierFirst(std::string speed, platform::Millis after,
                                      std::optional<platform::Millis> carrierAfter) {
  // Without carrierAfter only the CARRIER word arrives, and the modem drops back on hook at that
  // same time.
  DialOutcome outcome{{{after, "CARRIER " + speed}}, carrierAfter};
  if (carrierAfter) {
    outcome.results.emplace_back(*carrierAfter, "CONNECT " + speed);
  }
  return outcome;
}

// What Receive waits for: a byte, or the carrier going.
class SimulatedModemLine::ByteOrHangUp final : public platform::InputSource {
 public:
  explicit ByteOrHangUp(SimulatedModemLine& line) : line_(line) {}
  // A lost carrier also counts as ready, so Receive's wait ends at the hang-up instead of running
  // out its timeout.
  bool InputReady() override { return !line_.received_.empty() || !line_.carrier_; }

 private:
  SimulatedModemLine& line_;
};

SimulatedModemLine::SimulatedModemLine(platform::FakeClock& clock) : clock_(clock) {}

bool SimulatedModemLine::Open() {
  ++lineCalls_;
  // Open succeeds only while the driver is marked present.
  opened_ = driverPresent_;
  return opened_;
}

void SimulatedModemLine::Close() {
  ++lineCalls_;
  // Pending output is handed over before the line is marked closed, so nothing the door wrote is
  // lost.
  Deliver();
  opened_ = false;
}

void SimulatedModemLine::Transmit(std::string_view bytes) {
  ++lineCalls_;
  gathered_.append(bytes);
  if (gathered_.size() >= kOutputBlock) {
    Deliver();
  }
}

// Loops until a byte or a hang-up: hands the door's output over first, so a test sees whether it
// was sent before the wait, then lets the clock run up to 1000 ms, firing scheduled keys and
// results, and checks again.
int SimulatedModemLine::Receive() {
  ++lineCalls_;
  while (true) {
    if (!received_.empty()) {
      // The cast makes bytes above 127 come back as 128 to 255, never negative.
      const auto byte = static_cast<std::uint8_t>(received_.front());
      received_.erase(0, 1);
      return byte;
    }
    if (!carrier_) {
      return kNoCarrier;
    }
    Deliver();
    ByteOrHangUp wake(*this);
    platform::InputSource* source = &wake;
    clock_.WaitForInput({&source, 1}, 1000);
  }
}

platform::LineStatus SimulatedModemLine::Status() {
  ++lineCalls_;
  return {!received_.empty(), carrier_};
}

void SimulatedModemLine::SetDtr(bool raised) {
  ++lineCalls_;
  // Only a change from raised to lowered counts, so lowering DTR twice is one drop; with
  // ignoresDtr_ it is counted but the call stays up.
  if (dtr_ && !raised) {
    ++dtrDrops_;
    if (!ignoresDtr_) {
      HangUp();
    }
  }
  dtr_ = raised;
}

void SimulatedModemLine::Flush() {
  ++lineCalls_;
  Deliver();
}

void SimulatedModemLine::Drain() {
  ++lineCalls_;
  Deliver();
}

void SimulatedModemLine::PurgeInput() {
  ++lineCalls_;
  received_.clear();
}

void SimulatedModemLine::PurgeOutput() {
  ++lineCalls_;
  gathered_.clear();
}

bool SimulatedModemLine::InputReady() {
  ++lineCalls_;
  return !received_.empty();
}

void SimulatedModemLine::SetReplyFor(std::string prefix, std::string result) {
  replies_.emplace_back(Upper(prefix), std::move(result));
}

void SimulatedModemLine::TypeAt(platform::Millis delay, std::string keys) {
  clock_.Schedule(delay, [this, keys = std::move(keys)] {
    // Keys typed with no carrier, or while the modem is in command mode, are lost rather than
    // queued.
    if (carrier_ && online_) {
      received_ += keys;
    }
  });
}

void SimulatedModemLine::CallerHangsUpAt(platform::Millis delay) {
  clock_.Schedule(delay, [this] { CallerHangsUp(); });
}

void SimulatedModemLine::CallerHangsUp() {
  if (carrier_) {
    HangUp();
    Result("NO CARRIER");
  }
}

void SimulatedModemLine::Deliver() {
  if (gathered_.empty()) {
    return;
  }
  ++deliveries_;
  const std::string bytes = std::move(gathered_);
  // Cleared after the move, so the buffer is surely empty for the next write.
  gathered_.clear();
  fromDoor_ += bytes;
  // Every byte of one delivery gets the same time, so "+++" written in one piece has no gaps
  // between its pluses.
  const platform::Millis now = clock_.Monotonic();
  for (const char byte : bytes) {
    FromDoorByte(byte, now);
  }
}

void SimulatedModemLine::FromDoorByte(char byte, platform::Millis now) {
  if (online_) {
    OnlineByte(byte, now);
  } else {
    CommandByte(byte);
  }
  // Set after handling, so OnlineByte compares against the previous byte's time.
  lastByteTime_ = now;
}

// On line the door's bytes go to the caller; "+++" between two guard times of
// silence takes the modem back to command mode, the carrier kept.
void SimulatedModemLine::OnlineByte(char byte, platform::Millis now) {
  toCaller_.push_back(byte);
  caller_.Feed(std::string_view(&byte, 1));
  if (!escapeEnabled_ || byte != '+') {
    plusCount_ = 0;
    return;
  }
  // Starts on a '+' after at least kGuardTime of silence (lastByteTime_ starts at -kGuardTime, so
  // at time 0 too); continues within kGuardTime of the last '+'. Previous byte at 0, "+++" at
  // 1000: counts 1, 2, 3.
  const bool startsEscape = plusCount_ == 0 && now - lastByteTime_ >= kGuardTime;
  const bool continuesEscape = plusCount_ > 0 && plusCount_ < 3 && now - plusTime_ < kGuardTime;
  // A fourth '+' neither starts nor continues, so "++++" resets to 0 and is plain data.
  plusCount_ = startsEscape || continuesEscape ? plusCount_ + 1 : 0;
  plusTime_ = now;
  if (plusCount_ == 3) {
    const int generation = callGeneration_;
    clock_.Schedule(kGuardTime, [this, generation, now] {
      // The escape is taken only if no byte followed for a full guard time, the count is still 3
      // and no hang-up came between.
      if (generation == callGeneration_ && online_ && lastByteTime_ == now && plusCount_ == 3) {
        online_ = false;
        plusCount_ = 0;
        ++escapes_;
        Result("OK");
      }
    });
  }
}

void SimulatedModemLine::CommandByte(char byte) {
  // A silent modem drops the byte before echo, so the door gets nothing back at all.
  if (silent_) {
    return;
  }
  if (echo_) {
    ToDoor(std::string_view(&byte, 1));
  }
  if (byte == '\r') {
    const std::string line = std::move(commandLine_);
    commandLine_.clear();
    Execute(line);
  } else if (byte == '\b') {
    if (!commandLine_.empty()) {
      commandLine_.pop_back();
    }
  } else if (byte != '\n') {
    commandLine_.push_back(byte);
  }
}

void SimulatedModemLine::Execute(const std::string& line) {
  if (line.empty()) {
    return;
  }
  // An empty line (a bare CR) is neither recorded nor answered.
  commands_.push_back(line);
  const std::string upper = Upper(line);
  // Registered replies are checked in order; the first matching prefix wins.
  for (const auto& [prefix, result] : replies_) {
    if (upper.starts_with(prefix)) {
      if (!result.empty()) {
        ResultLater(kAnswerDelay, result);
      }
      return;
    }
  }
  if (!upper.starts_with("AT")) {
    ResultLater(kAnswerDelay, "ERROR");
    return;
  }
  if (const std::optional<std::string> result = RunCommands(std::string_view(upper).substr(2))) {
    ResultLater(kAnswerDelay, *result);
  }
}

// The commands after "AT"; the result word, or none when a dial has started.
std::optional<std::string> SimulatedModemLine::RunCommands(std::string_view commands) {
  std::size_t i = 0;
  // Reads the digits at i and advances past them; no digits gives 0, so "H" hangs up like "H0" and
  // "E" turns echo off.
  const auto number = [&] {
    int value = 0;
    while (i < commands.size() && IsDigit(commands[i])) {
      value = value * 10 + (commands[i++] - '0');
    }
    return value;
  };
  while (i < commands.size()) {
    const char command = commands[i++];
    switch (command) {
      case ' ':
        break;
      case 'D':
        // The rest of the line is the number; no result yet, the dial's scripted words come later.
        Dial(std::string(commands.substr(i)));
        return std::nullopt;
      case 'H':
        if (number() == 1) {
          offHook_ = true;
        } else {
          HangUp();
        }
        break;
      case 'E':
        echo_ = number() != 0;
        break;
      case 'Z':
        number();
        HangUp();
        echo_ = true;
        break;
      case 'O':
        number();
        if (!carrier_) {
          return "ERROR";
        }
        online_ = true;
        // Commands after O are not run.
        return "CONNECT";
      case '&':
        if (i >= commands.size()) {
          return "ERROR";
        }
        // Skips the letter after '&' and then its number; the value is not kept.
        ++i;
        number();
        break;
      case 'S':
        number();
        // An S register may be followed by "=" or "?" and a value, all accepted and discarded, so
        // "ATS0=1" gives OK.
        if (i < commands.size() && (commands[i] == '=' || commands[i] == '?')) {
          ++i;
          number();
        }
        break;
      case 'M':
      case 'L':
      case 'V':
      case 'Q':
      case 'X':
      case 'A':
        number();
        break;
      default:
        return "ERROR";  // "|" among them: a door must split its command strings
    }
  }
  return "OK";
}

void SimulatedModemLine::Dial(const std::string& number) {
  dialled_.push_back(number);
  offHook_ = true;
  // Without a script the dial gets NO ANSWER at 30 s.
  DialOutcome outcome = DialOutcome::Failure("NO ANSWER", kNoAnswerTime);
  if (!dials_.empty()) {
    outcome = std::move(dials_.front());
    dials_.pop_front();
  }
  const int generation = callGeneration_;
  if (outcome.carrierAt) {
    clock_.Schedule(*outcome.carrierAt, [this, generation] {
      if (generation == callGeneration_) {
        carrier_ = true;
        online_ = true;
      }
    });
  }
  for (auto& [delay, word] : outcome.results) {
    clock_.Schedule(delay, [this, generation, word = std::move(word)] {
      if (generation == callGeneration_) {
        Result(word);
      }
    });
  }
  if (!outcome.carrierAt) {
    // The last result's time, or 0 with none; Failure("BUSY", 5000) goes back on hook at 5000 ms.
    const platform::Millis end = outcome.results.empty() ? 0 : outcome.results.back().first;
    clock_.Schedule(end, [this, generation] {
      if (generation == callGeneration_) {
        offHook_ = false;
      }
    });
  }
}

void SimulatedModemLine::HangUp() {
  ++callGeneration_;
  carrier_ = false;
  online_ = false;
  offHook_ = false;
  // A half-typed escape does not carry into the next call.
  plusCount_ = 0;
}

void SimulatedModemLine::ToDoor(std::string_view bytes) {
  received_.append(bytes);
}

void SimulatedModemLine::Result(const std::string& word) {
  // Result words are framed by CR LF, as a modem sends them: "\r\nOK\r\n".
  ToDoor("\r\n" + word + "\r\n");
}

void SimulatedModemLine::ResultLater(platform::Millis delay, std::string word) {
  clock_.Schedule(delay, [this, word = std::move(word)] { Result(word); });
}

}  // namespace zvk::test
