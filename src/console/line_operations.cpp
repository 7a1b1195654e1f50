#include "console/line_operations.h"

namespace zvk::console {
namespace {

constexpr platform::Millis kDtrDrop = 600;
constexpr platform::Millis kEscapeGuard = 3000;
constexpr int kHangUpRounds = 3;

}  // namespace

bool LineOperations::ModemCarrier(int port) {
  return port == 0 || line_.Status().carrier;
}

bool LineOperations::ModemDataWaiting(int port) {
  return port != 0 && line_.Status().dataWaiting;
}

void LineOperations::ModemPurgeOutput(int port) {
  if (port != 0) {
    line_.PurgeOutput();
  }
}

void LineOperations::ModemPurgeInput(int port) {
  if (port != 0) {
    line_.PurgeInput();
  }
}

void LineOperations::ModemSendChar(int port, char character) {
  ModemSendText(port, std::string_view(&character, 1));
}

void LineOperations::ModemSendText(int port, std::string_view text) {
  if (port != 0) {
    line_.Transmit(text);
  }
}

void LineOperations::ModemSendLine(int port, std::string_view text) {
  ModemSendText(port, text);
  ModemSendText(port, "\r\n");
}

void LineOperations::ModemSetDtr(int port, bool raised) {
  if (port != 0) {
    line_.SetDtr(raised);
  }
}

// What was sent goes out before the pause starts: the modem's escape needs
// its guard time of silence after the "+++".
void LineOperations::Pause(platform::Millis milliseconds) {
  line_.Flush();
  console_.Pause(milliseconds);
}

bool LineOperations::HangUpModem(int port) {
  if (port == 0) {
    return true;
  }
  ModemSetDtr(port, false);
  Pause(kDtrDrop);
  ModemSetDtr(port, true);
  // The escape and ATH0 are modem commands: without a modem they would only
  // reach the caller's terminal.
  const bool modem = line_.HasModem();
  for (int round = 0; round < kHangUpRounds && modem && ModemCarrier(port); ++round) {
    ModemSendText(port, "+++");
    Pause(kEscapeGuard);
    ModemSendLine(port, "ATH0");
    Pause(kEscapeGuard);
  }
  return !ModemCarrier(port);
}

}  // namespace zvk::console
