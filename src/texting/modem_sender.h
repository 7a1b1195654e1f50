// The GSM modem sender: a modem or phone on a serial device, spoken to with
// AT commands in text mode. Nodes share one device one at a time, under an
// exclusive lock on the open device.
#pragma once

#include <memory>
#include <string>

#include "platform/clock.h"
#include "texting/text_sender.h"

namespace zvk::texting {

// How long a node waits for another node's send to finish with the device.
inline constexpr platform::Millis kDeviceLockWait = 30000;
// The answer to a send comes from the network: it is waited for at least
// this long, however short the modem's response time is set.
inline constexpr platform::Millis kSendAnswerWait = 60000;

std::unique_ptr<TextSender> MakeModemSender(std::string device, int response_seconds,
                                            platform::Clock& clock);

// Opens and locks the device and sends "AT": true when the modem answers OK;
// otherwise why not in words.
SendResult CheckModem(const std::string& device, int response_seconds, platform::Clock& clock);

}  // namespace zvk::texting
