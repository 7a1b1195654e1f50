#include "texting/text_sender.h"

#include "texting/modem_sender.h"
#include "texting/program_sender.h"
#include "texting/spool_sender.h"

namespace zvk::texting {

std::string RefusedInput(std::string_view international_digits, std::string_view text) {
  const bool digits = !international_digits.empty() && international_digits.size() <= 15 &&
                      international_digits.find_first_not_of("0123456789") == std::string::npos;
  if (!digits) {
    return "the number is not 1 to 15 digits in international form";
  }
  for (char c : text) {
    if (static_cast<unsigned char>(c) < ' ' || c == 0x7F) {
      return "the text holds a control character";
    }
  }
  return "";
}

std::unique_ptr<TextSender> MakeTextSender(const TextSettings& settings, platform::Clock& clock) {
  switch (settings.sender) {
    case TextSenderKind::kModem:
      return MakeModemSender(settings.device, settings.response_seconds, clock);
    case TextSenderKind::kProgram:
      return MakeProgramSender(settings.program, clock);
    case TextSenderKind::kSpool:
      return MakeSpoolSender(settings.spool_dir);
    case TextSenderKind::kOff:
      break;
  }
  return nullptr;
}

}  // namespace zvk::texting
