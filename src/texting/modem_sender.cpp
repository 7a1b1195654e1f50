#include "texting/modem_sender.h"

namespace zvk::texting {
namespace {

class ModemSender final : public TextSender {
 public:
  ModemSender(std::string device, int response_seconds, platform::Clock& clock)
      : device_(std::move(device)), responseSeconds_(response_seconds), clock_(clock) {}

  SendResult Send(std::string_view, std::string_view) override {
    return {false, "the modem sender is not built yet"};
  }

 private:
  std::string device_;
  int responseSeconds_;
  platform::Clock& clock_;
};

}  // namespace

std::unique_ptr<TextSender> MakeModemSender(std::string device, int response_seconds,
                                            platform::Clock& clock) {
  return std::make_unique<ModemSender>(std::move(device), response_seconds, clock);
}

SendResult CheckModem(const std::string&, int, platform::Clock&) {
  return {false, "the modem sender is not built yet"};
}

}  // namespace zvk::texting
