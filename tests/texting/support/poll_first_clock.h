// Virtual time for senders that talk to a real peer (a pty modem, a child
// program): a wait first gives real descriptors a short real moment to
// answer, which a peer that answers does at once; only when nothing comes is
// the rest of the wait passed in virtual time. A silent peer so costs the
// grace, not the whole timeout.
#pragma once

#include "platform/clock.h"

namespace zvk::test {

class PollFirstClock final : public platform::Clock {
 public:
  static constexpr platform::Millis kGrace = 500;

  platform::LocalTime Now() override { return fake_.Now(); }
  platform::Millis Monotonic() override { return fake_.Monotonic(); }
  bool WaitForInput(std::span<platform::InputSource* const> sources,
                    platform::Millis timeout) override;

  platform::FakeClock& Fake() { return fake_; }

 private:
  platform::FakeClock fake_;
};

}  // namespace zvk::test
