// The door's text sender for in-process tests: it keeps every text it is
// given (the caller's phone), and answers as told: sent, or failed with the
// sender's words.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "texting/text_sender.h"

namespace zvk::test {

struct SentMessage {
  std::string number;  // international digits
  std::string text;
};

class FakeTextSender {
 public:
  // A sender for one use by the door; what it is given lands here.
  std::unique_ptr<texting::TextSender> Make();

  // From now on every send fails with these words (nothing: every send goes).
  void FailWith(std::optional<std::string> detail) { failure_ = std::move(detail); }

  const std::vector<SentMessage>& Sent() const { return sent_; }
  // The six digits of the last text, as the caller reads them; empty when
  // none has come.
  std::string LastCode() const;

 private:
  class Handle;

  std::vector<SentMessage> sent_;
  std::optional<std::string> failure_;
};

}  // namespace zvk::test
