// line_peer stdio | socket <fd> | device <path>
// Opens the caller's line of that kind on the system clock and serves a tiny
// protocol, so a test can drive a real line in a real process:
//   sends "READY\r\n" once open (exit 3 when the line cannot be opened);
//   every received byte is answered with its value in hex and a space;
//   'd' lowers DTR, 'q' sends "BYE" + 0FFh and exits 0 after closing the line,
//   'x' ends the program by throwing ProgramEnd{7} (caught below).
// Exits 10 when the carrier is lost.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/line.h"
#include "platform/program_end.h"

namespace {

using zvk::platform::Line;

std::unique_ptr<Line> MakeLine(int argc, char** argv, zvk::platform::Clock& clock) {
  const std::string kind = argc > 1 ? argv[1] : "";
  if (kind == "stdio") {
    return zvk::platform::MakeStdioLine(clock);
  }
  if (kind == "socket" && argc > 2) {
    return zvk::platform::MakeSocketLine(clock, std::atoi(argv[2]));
  }
  if (kind == "device" && argc > 2) {
    return zvk::platform::MakeSerialLine(clock, argv[2]);
  }
  return nullptr;
}

int Serve(Line& line) {
  line.Transmit("READY\r\n");
  line.Flush();
  while (true) {
    const int byte = line.Receive();
    if (byte == Line::kNoCarrier) {
      return 10;
    }
    if (byte == 'q') {
      line.Transmit("BYE\xFF");
      line.Close();
      return 0;
    }
    if (byte == 'x') {
      line.Transmit("END");
      line.Flush();
      throw zvk::ProgramEnd{7};
    }
    if (byte == 'd') {
      line.SetDtr(false);
    }
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02X ", byte);
    line.Transmit(hex);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const auto clock = zvk::platform::MakeSystemClock();
  try {
    auto line = MakeLine(argc, argv, *clock);
    if (line == nullptr) {
      return 2;
    }
    if (!line->Open()) {
      return 3;
    }
    return Serve(*line);
  } catch (const zvk::ProgramEnd& end) {
    return end.exitCode;
  }
}
