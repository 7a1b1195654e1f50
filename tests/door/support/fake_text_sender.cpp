/*
 * Make hands out a Handle that writes straight into its FakeTextSender, so each text the door
 * sends lands in sent_ unless FailWith set words first. LastCode then scans the newest text for a
 * code.
 */
#include "door/support/fake_text_sender.h"

#include <cctype>

namespace zvk::test {

class FakeTextSender::Handle final : public texting::TextSender {
 public:
  explicit Handle(FakeTextSender& owner) : owner_(owner) {}

  // Once FailWith has set words, every send fails with them and nothing is recorded.
  texting::SendResult Send(std::string_view digits, std::string_view text) override {
    if (owner_.failure_) {
      return {false, *owner_.failure_};
    }
    owner_.sent_.push_back({std::string(digits), std::string(text)});
    return {true, {}};
  }

 private:
  // The handle keeps a reference, so the FakeTextSender must outlive every sender Make returns.
  FakeTextSender& owner_;
};

std::unique_ptr<texting::TextSender> FakeTextSender::Make() {
  return std::make_unique<Handle>(*this);
}

std::string FakeTextSender::LastCode() const {
  if (sent_.empty()) {
    return {};
  }
  const std::string& text = sent_.back().text;
  // Slides a six-character window, and the first run of six digits wins; e.g. "Code 1234567" gives
  // "123456".
  for (std::size_t at = 0; at + 6 <= text.size(); ++at) {
    bool digits = true;
    for (std::size_t i = 0; i < 6 && digits; ++i) {
      digits = std::isdigit(static_cast<unsigned char>(text[at + i])) != 0;
    }
    if (digits) {
      return text.substr(at, 6);
    }
  }
  return {};
}

}  // namespace zvk::test
