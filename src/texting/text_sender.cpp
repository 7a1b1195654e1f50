#include "texting/text_sender.h"

#include "texting/modem_sender.h"
#include "texting/program_sender.h"
#include "texting/spool_sender.h"

namespace zvk::texting {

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
