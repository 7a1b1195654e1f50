#include "texting/spool_sender.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace zvk::texting {
namespace {

// 16 hex digits from the kernel's random source: with the process id, a name
// no other node's file has.
std::string RandomHex() {
  std::uint64_t value = 0;
  if (getrandom(&value, sizeof value, 0) != static_cast<ssize_t>(sizeof value)) {
    value = static_cast<std::uint64_t>(getpid()) * 2654435761u ^
            static_cast<std::uint64_t>(time(nullptr));
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

std::string Failure(const std::string& what, const std::string& path, int error) {
  return "cannot " + what + " " + path + ": " + std::strerror(error);
}

bool WriteAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = write(descriptor, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) {
      continue;
    }
    if (put <= 0) {
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

class SpoolSender final : public TextSender {
 public:
  explicit SpoolSender(std::string directory) : directory_(std::move(directory)) {
    while (directory_.size() > 1 && directory_.back() == '/') {
      directory_.pop_back();
    }
  }

  SendResult Send(std::string_view international_digits, std::string_view text) override {
    if (std::string why = RefusedInput(international_digits, text); !why.empty()) {
      return {false, why};
    }
    const std::string name = "zarvik-" + std::to_string(getpid()) + "-" + RandomHex();
    const std::string scratch = directory_ + "/." + name;
    const std::string final = directory_ + "/" + name;
    const int descriptor = open(scratch.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0660);
    if (descriptor < 0) {
      return {false, Failure("create a text file in", directory_, errno)};
    }
    // The daemon runs as its own user and reads the file through the spool's
    // group.
    fchmod(descriptor, 0660);
    const bool written =
        WriteAll(descriptor, SpoolFileText(international_digits, text)) && fsync(descriptor) == 0;
    const int writeError = errno;
    close(descriptor);
    if (!written) {
      unlink(scratch.c_str());
      return {false, Failure("write", scratch, writeError)};
    }
    if (rename(scratch.c_str(), final.c_str()) != 0) {
      const int renameError = errno;
      unlink(scratch.c_str());
      return {false, Failure("move the text file into", directory_, renameError)};
    }
    return {true, "queued as " + final};
  }

 private:
  std::string directory_;
};

}  // namespace

std::string SpoolFileText(std::string_view international_digits, std::string_view text) {
  std::string file = "To: ";
  file += international_digits;
  file += "\n\n";
  file += text;
  return file;
}

std::unique_ptr<TextSender> MakeSpoolSender(std::string directory) {
  return std::make_unique<SpoolSender>(std::move(directory));
}

}  // namespace zvk::texting
