// The line-level operations by port number, outside the console's own state:
// carrier and data tests, purges, raw sends, DTR, and the hang-up the door
// uses whenever it must be sure the caller's line is dropped. Port 0 is local
// mode: there is a carrier, nothing is waiting, the hang-up succeeds, and the
// line is never touched.
#pragma once

#include <string_view>

#include "console/console.h"
#include "platform/line.h"

namespace zvk::console {

class LineOperations {
 public:
  // Pauses go through the console's waits.
  LineOperations(platform::Line& line, Console& console) : line_(line), console_(console) {}

  bool ModemCarrier(int port);
  bool ModemDataWaiting(int port);
  void ModemPurgeOutput(int port);
  void ModemPurgeInput(int port);
  void ModemSendChar(int port, char character);
  void ModemSendText(int port, std::string_view text);
  // The text, then CR LF.
  void ModemSendLine(int port, std::string_view text);
  void ModemSetDtr(int port, bool raised);
  // Drops DTR for 600 ms; while a carrier remains on a line with a modem, up
  // to three rounds of "+++", 3 s, "ATH0" CR LF, 3 s. True when no carrier is
  // left.
  bool HangUpModem(int port);

 private:
  void Pause(platform::Millis milliseconds);

  platform::Line& line_;
  Console& console_;
};

}  // namespace zvk::console
