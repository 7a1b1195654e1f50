// Which line the caller is on, as the door's command line says: the options
// that name an inherited socket or a serial device, and the line they make.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/clock.h"
#include "platform/line.h"

namespace zvk::platform {

struct LineOptions {
  enum class Kind { kStdio, kSocket, kDevice };
  Kind kind = Kind::kStdio;
  int socket = -1;          // kSocket: the descriptor number; -1 when the value was not a number
  std::string device;       // kDevice: the device path
  bool namedModem = false;  // kDevice given as "MODEM:path": a modem stands behind it
};

// Looks through the command-line arguments (without the program name, and as
// given: a device path keeps its case) for the options beginning with "/" or
// "-": "SOCKET:n", "HANDLE:n" or "H:n" (an inherited socket), "DEVICE:path" (a
// serial device), "MODEM:path" (a device with a modem behind it, even one whose
// modem-control lines cannot be read) and "STDIO" (standard input and output,
// the default). Option
// names are read without regard to case; the last one given wins; every other
// argument is left to the door.
LineOptions ParseLineOptions(std::span<const std::string> arguments);

// The line for a caller at lineRate; a rate of 0 (local mode) gets no line.
std::unique_ptr<Line> MakeCallerLine(const LineOptions& options, std::int32_t lineRate,
                                     Clock& clock);

}  // namespace zvk::platform
