// Waits. On DOS every wait loop gave its time slice back to a multitasker; here
// a wait blocks on the clock, watching the keyboard and the caller's line, so a
// waiting door uses no processor time. Output gathered for the caller is sent,
// and the SysOp's view refreshed, before each wait.
#include <algorithm>
#include <optional>
#include <vector>

#include "console/console.h"

namespace zvk::console {
namespace {

// The caller's line as a wait sees it: a received byte ends the wait, and so
// does the carrier going away while the wait lasts. A carrier already gone
// does not, so a wait on a dead line still sleeps.
class LineWake final : public platform::InputSource {
 public:
  explicit LineWake(platform::Line& line) : line_(line), carrier_(line.Status().carrier) {}
  bool InputReady() override { return line_.InputReady() || (carrier_ && !line_.Status().carrier); }
  int PollDescriptor() const override { return line_.PollDescriptor(); }

 private:
  platform::Line& line_;
  bool carrier_;
};

}  // namespace

void Console::DetectMultitasker() {
  state_.WaitMultitasker = 0;
}

void Console::BeforeWait() {
  if (Remote()) {
    line_.Flush();
  }
  if (beforeWait_) {
    beforeWait_();
  }
}

void Console::WaitOn(bool keyboard, bool line, platform::Millis timeout) {
  BeforeWait();
  std::vector<platform::InputSource*> sources;
  if (keyboard) {
    sources.push_back(&keyboard_);
  }
  std::optional<LineWake> lineWake;
  if (line && Remote()) {
    sources.push_back(&lineWake.emplace(line_));
  }
  // Without the door's signal handlers (the configuration utility, tests)
  // there is nothing to watch, and a source without a descriptor would make
  // the wait look at it every few milliseconds.
  if (endSignals_.PollDescriptor() >= 0) {
    sources.push_back(&endSignals_);
  }
  clock_.WaitForInput(sources, timeout);
  EndIfSignalled();
}

// SIGTERM and SIGINT end the program with the usual code for the signal;
// the files close and the terminals are restored on the way out. A SIGHUP
// hangs up the caller's line, whose loss the key waits then see; in local
// mode it is the SysOp's terminal that went away.
void Console::EndIfSignalled() {
  platform::EndIfStopSignalled();
  if (!Remote() && state_.ConsoleOnline && platform::HangUpSignalled()) {
    DefaultOnCarrierLost();
  }
}

void Console::Pause(platform::Millis milliseconds) {
  WaitOn(false, false, milliseconds);
}

void Console::ReleaseSlice() {
  WaitOn(true, true, kSliceMillis);
}

void Console::ConsoleIdle() {
  IdleFor(switches_.ConsoleLocalKeyboard);
}

void Console::IdleFor(bool local) {
  WaitOn(local, true, kKeyWaitMillis);
}

void Console::WaitSeconds(int n) {
  int last = clock_.Now().second;
  while (n > 0) {
    const platform::LocalTime now = clock_.Now();
    if (now.second != last) {
      last = now.second;
      --n;
      continue;
    }
    // Sleep until just past the next change of the seconds value.
    Pause(std::max<platform::Millis>(1000 - now.hundredths * 10, 10));
  }
}

bool Console::KeyArrivedFor(bool local, bool remote) {
  return (local && keyboard_.KeyPressed()) || (remote && (ConsoleKeyWaiting() || CarrierGone()));
}

// A slice ends as soon as a key arrives, so looking after every slice sees
// the first key at once; the look also catches a carrier that cannot be
// polled (a serial port's carrier-detect line).
std::uint8_t Console::WaitKey(bool local, bool remote) {
  BeginKeyWait();
  while (!KeyArrivedFor(local, remote)) {
    WaitOn(local || remote, remote, kKeyWaitMillis);
    if (state_.ConsoleOpened) {
      EndIfTimeUpOrIdle();
    }
  }
  if (local && keyboard_.KeyPressed()) {
    return keyboard_.ReadKey();
  }
  return ConsoleReadKey();
}

void Console::WaitForEnter(bool local, bool remote) {
  constexpr std::uint8_t kEnter = 0x0D;
  while (WaitKey(local, remote) != kEnter) {
  }
}

}  // namespace zvk::console
