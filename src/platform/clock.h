// The clock: local date and time, and the one wait primitive every pause and
// input wait of the programs goes through.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace zvk::platform {

using Millis = std::int64_t;

// Local wall-clock time as the PC clock gave it.
struct LocalTime {
  int year = 1980;
  int month = 1;  // 1-12
  int day = 1;    // 1-31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;
  int dayOfWeek = 2;  // 0 = Sunday .. 6 = Saturday
};

// Something a wait can watch for input: the caller's line, the local keyboard.
class InputSource {
 public:
  virtual ~InputSource() = default;
  // True when input can be read now without blocking (buffered bytes count).
  virtual bool InputReady() = 0;
  // The descriptor a real wait polls for readability; -1 when there is none.
  virtual int PollDescriptor() const { return -1; }
  // True when the descriptor is polled for room to write instead: the source
  // stands for output waiting to drain.
  virtual bool PollsForOutput() const { return false; }
};

class Clock {
 public:
  virtual ~Clock() = default;

  virtual LocalTime Now() = 0;
  // Milliseconds on a clock that never goes back; only differences mean anything.
  virtual Millis Monotonic() = 0;
  // Returns as soon as one of the sources has input (true), or after timeout
  // milliseconds (false). A real clock blocks in poll(): a waiting program uses
  // no CPU. A timeout of 0 only checks.
  virtual bool WaitForInput(std::span<InputSource* const> sources, Millis timeout) = 0;

  void Sleep(Millis milliseconds) { WaitForInput({}, milliseconds); }
};

std::unique_ptr<Clock> MakeSystemClock();

// Virtual time for tests: waits advance the time at once, running the events
// scheduled on the way, so a 15-second retry loop costs microseconds.
class FakeClock final : public Clock {
 public:
  explicit FakeClock(LocalTime start = {1996, 3, 14, 9, 5, 7, 0, 4});
  ~FakeClock() override;

  LocalTime Now() override;
  Millis Monotonic() override;
  bool WaitForInput(std::span<InputSource* const> sources, Millis timeout) override;

  // Runs action when virtual time reaches Monotonic() + delay (in a later wait
  // or Advance; an event already due runs even in a wait with timeout 0).
  // Events at the same time run in the order they were scheduled; an action may
  // schedule further events.
  void Schedule(Millis delay, std::function<void()> action);
  // Moves virtual time forward, running due events.
  void Advance(Millis milliseconds);
  // Sets the local time from now on; the day of week is worked out from the
  // date. Monotonic time is not changed.
  void SetNow(const LocalTime& time);
  // Total virtual time spent in WaitForInput calls.
  Millis TimeWaited() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace zvk::platform
