/*
 * Implements PollFirstClock's wait. It returns at once if any source already has input; otherwise
 * it polls the sources' real descriptors for at most kGrace of real time, and only if that brings
 * nothing does it hand the whole wait to the fake clock.
 */
#include "texting/support/poll_first_clock.h"

#include <poll.h>

#include <algorithm>
#include <vector>

namespace zvk::test {

bool PollFirstClock::WaitForInput(std::span<platform::InputSource* const> sources,
                                  platform::Millis timeout) {
  std::vector<pollfd> watched;
  for (platform::InputSource* source : sources) {
    if (source->InputReady()) {
      return true;
    }
    if (source->PollDescriptor() >= 0) {
      watched.push_back({source->PollDescriptor(), POLLIN, 0});
    }
  }
  if (!watched.empty() && timeout > 0) {
    const int grace = static_cast<int>(std::min(timeout, kGrace));
    if (poll(watched.data(), watched.size(), grace) > 0) {
      for (platform::InputSource* source : sources) {
        if (source->InputReady()) {
          return true;
        }
      }
    }
  }
  // Also reached when a descriptor woke within the grace but no source reports input ready.
  return fake_.WaitForInput(sources, timeout);
}

}  // namespace zvk::test
