#include "texting/spool_sender.h"

#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "platform/write_rules.h"
#include "texting/text_code.h"

namespace zvk::texting {
namespace {

// 16 hex digits from the kernel's random source: with the process id, a name
// no other node's file has. Nothing when the source fails: a guessable name
// could meet another node's text and replace it.
std::optional<std::string> RandomHex() {
  std::array<std::uint8_t, 8> bytes{};
  if (!KernelRandomBytes(bytes)) {
    return std::nullopt;
  }
  std::string text;
  for (const std::uint8_t byte : bytes) {
    constexpr char kDigits[] = "0123456789abcdef";
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0F];
  }
  return text;
}

// The daemon runs as its own user and reads the file through the spool's
// group.
constexpr unsigned kSpoolFileMode = 0660;

// A failure in the SysOp's words: a spool the file cannot be made in is named
// with the system's reason, any later step with its own path.
std::string FailureText(const platform::WholeFileFailure& failure, const std::string& directory) {
  if (failure.action == "create a scratch file beside") {
    return "cannot create a text file in " + directory + ": " +
           (failure.systemError != 0 ? std::strerror(failure.systemError) : failure.Reason());
  }
  return "cannot " + failure.action + " " + failure.path + ": " + failure.Reason();
}

class SpoolSender final : public TextSender {
 public:
  SpoolSender(std::string directory, const platform::FileSystem& files)
      : directory_(std::move(directory)), files_(files) {
    while (directory_.size() > 1 && directory_.back() == '/') {
      directory_.pop_back();
    }
  }

  SendResult Send(std::string_view international_digits, std::string_view text) override {
    if (std::string why = RefusedInput(international_digits, text); !why.empty()) {
      return {false, why};
    }
    // A name of its own, made whole under a hidden scratch name the daemon
    // skips (the platform's replace-a-whole-file rule).
    const std::optional<std::string> unique = RandomHex();
    if (!unique) {
      return {false, "cannot name a text file in " + directory_ + ": no random numbers"};
    }
    const std::string final = directory_ + "/zarvik-" + std::to_string(getpid()) + "-" + *unique;
    const platform::WholeFileFailure failure = platform::ReplaceFileWhole(
        files_, final, SpoolFileText(international_digits, text), kSpoolFileMode);
    if (failure.Failed()) {
      return {false, FailureText(failure, directory_)};
    }
    return {true, "queued as " + final};
  }

 private:
  std::string directory_;
  platform::FileSystem files_;
};

}  // namespace

std::string SpoolFileText(std::string_view international_digits, std::string_view text) {
  std::string file = "To: ";
  file += international_digits;
  file += "\n\n";
  file += text;
  return file;
}

std::unique_ptr<TextSender> MakeSpoolSender(std::string directory,
                                            const platform::FileSystem& files) {
  return std::make_unique<SpoolSender>(std::move(directory), files);
}

}  // namespace zvk::texting
