// What stands behind the caller's line the options name, found without
// opening it, reading from it or changing its settings: for the SysOp's
// installation check.
#pragma once

#include <string>

#include "platform/line_options.h"

namespace zvk::platform {

struct LineProbe {
  bool usable = false;        // a run could open this line
  std::string description;    // what it is, in words
  bool modem = false;         // a modem stands behind it (modem-control lines, or named one)
  bool modemUnknown = false;  // a serial device: known once a run opens it
};

LineProbe ProbeLine(const LineOptions& options);

}  // namespace zvk::platform
