// What ZARVIK --check tells about the text-message settings: the sender can
// be reached (the modem answers AT, the program exists, the spool directory
// takes files) and the settings the text needs are usable.
#pragma once

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/environment.h"
#include "texting/text_settings.h"

namespace zvk::texting {

struct SenderCheck {
  enum class Mark { kOk, kWarn, kFail };
  Mark mark = Mark::kOk;
  std::string text;
};

// One line per finding, the sender's first. A Modem check opens the device
// and talks to it (waiting for another node's send, and for the answer).
std::vector<SenderCheck> CheckTextSettings(const TextSettings& settings, platform::Clock& clock,
                                           const platform::Environment& environment);

}  // namespace zvk::texting
