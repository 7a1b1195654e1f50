// Sending one text message through the sender the SysOp configured: a GSM
// modem, a program (gammu-smsd-inject and the like) or an smstools spool.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "texting/text_settings.h"

namespace zvk::texting {

struct SendResult {
  bool sent = false;
  // On failure, what went wrong in the modem's or the program's own words,
  // for the log. It never holds the text sent.
  std::string detail;
};

class TextSender {
 public:
  virtual ~TextSender() = default;
  // Sends text to the number (international digits, without "+").
  virtual SendResult Send(std::string_view international_digits, std::string_view text) = 0;
};

// Why a sender will not take this number or text, empty when it will: the
// number must be 1 to 15 digits and the text printable, without line ends,
// so neither can add an AT command, a spool header or anything else to what
// a sender writes.
std::string RefusedInput(std::string_view international_digits, std::string_view text);

// line (a modem's or a program's words, for the log) with the text and every
// run of 4 or more of its digits (the code) shown as "***", control
// characters as "?".
std::string WithoutText(std::string_view line, std::string_view text);

// The configured sender; nullptr when texts are off. Its waits go through
// clock.
std::unique_ptr<TextSender> MakeTextSender(const TextSettings& settings, platform::Clock& clock);

}  // namespace zvk::texting
