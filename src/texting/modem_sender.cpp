/*
 * Sends a text message through a modem on a serial device, using AT commands in text mode.
 * ModemSender::Send opens and locks the device through ModemDevice for one message, then runs a
 * Conversation. The sequence is AT, AT+CMGF=1, AT+CMGS with the number, the text ended by Ctrl-Z
 * once the "> " prompt comes, and a wait for the final OK. Any failure becomes a SendResult with a
 * readable reason. Conversation reads the device into a pending buffer and splits it into lines
 * until a final answer arrives or the deadline passes, while CheckModem opens the same device and
 * checks that it answers AT.
 */
#include "texting/modem_sender.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

namespace zvk::texting {
namespace {

constexpr char kCtrlZ = 0x1A;
constexpr char kEscape = 0x1B;
// A locked device is tried again this often.
constexpr platform::Millis kLockRetry = 250;
// Once the received buffer holds this many bytes, later reads are drained but dropped, which
// bounds memory when a device keeps talking.
constexpr std::size_t kAnswerKept = 4096;

std::string SystemText(int error) {
  return std::strerror(error);
}

// The modem's device, open and locked for one conversation; closed and
// unlocked when it goes.
class ModemDevice final : public platform::InputSource {
 public:
  ModemDevice() = default;
  ModemDevice(const ModemDevice&) = delete;
  ModemDevice& operator=(const ModemDevice&) = delete;
  ~ModemDevice() override {
    if (descriptor_ >= 0) {
      if (haveTerminal_) {
        // Restores the terminal settings that MakeRaw saved, but only when tcgetattr succeeded.
        tcsetattr(descriptor_, TCSANOW, &saved_);
      }
      close(descriptor_);  // closing also drops the lock
    }
  }

  // Opens the device and takes its lock, waiting while another node holds it.
  // Empty when it is ready, otherwise why not.
  std::string Open(const std::string& device, platform::Clock& clock) {
    if (device.empty()) {
      return "no modem device is set (TextDevice)";
    }
    // O_NONBLOCK keeps the open and the later reads and writes from blocking, and O_NOCTTY stops
    // the device from becoming the controlling terminal.
    descriptor_ = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor_ < 0) {
      return "cannot open " + device + ": " + SystemText(errno);
    }
    if (std::string why = Lock(device, clock); !why.empty()) {
      return why;
    }
    MakeRaw();
    // Discards anything left in the device's input and output queues, so old bytes are not taken
    // for an answer.
    tcflush(descriptor_, TCIOFLUSH);
    return "";
  }

  bool Write(std::string_view bytes, platform::Clock& clock, platform::Millis limit) {
    const platform::Millis deadline = clock.Monotonic() + limit;
    while (!bytes.empty()) {
      const ssize_t put = write(descriptor_, bytes.data(), bytes.size());
      if (put > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(put));
        continue;
      }
      if (put < 0 && errno == EINTR) {
        continue;
      }
      // EAGAIN means the output is full: wait 10 ms and retry until the deadline. Any other error
      // ends the write.
      if (put < 0 && errno != EAGAIN) {
        return false;
      }
      if (clock.Monotonic() >= deadline) {
        return false;
      }
      clock.Sleep(10);
    }
    return true;
  }

  // What has arrived, appended to received; false when the device is gone.
  bool Read(std::string& received) {
    char buffer[256];
    while (true) {
      const ssize_t got = read(descriptor_, buffer, sizeof buffer);
      if (got > 0) {
        if (received.size() < kAnswerKept) {
          received.append(buffer, static_cast<std::size_t>(got));
        }
        continue;
      }
      if (got < 0 && errno == EINTR) {
        continue;
      }
      // Returns false on end of file (0 bytes) or on a real error. EAGAIN or EWOULDBLOCK means
      // nothing more is waiting now and the device is still there.
      return !(got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK));
    }
  }

  bool InputReady() override {
    pollfd watched{descriptor_, POLLIN, 0};
    return poll(&watched, 1, 0) > 0 && (watched.revents & POLLIN) != 0;
  }
  int PollDescriptor() const override { return descriptor_; }

 private:
  std::string Lock(const std::string& device, platform::Clock& clock) {
    const platform::Millis deadline = clock.Monotonic() + kDeviceLockWait;
    // Polling with LOCK_NB instead of a blocking flock lets the wait end at kDeviceLockWait,
    // sleeping in steps of at most kLockRetry.
    while (flock(descriptor_, LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK && errno != EINTR) {
        return "cannot lock " + device + ": " + SystemText(errno);
      }
      const platform::Millis remaining = deadline - clock.Monotonic();
      if (remaining <= 0) {
        return device + " stayed in use by another node for 30 seconds";
      }
      clock.Sleep(std::min(remaining, kLockRetry));
    }
    return "";
  }

  // Eight data bits, no translation, no echo; the speed stays as set.
  void MakeRaw() {
    if (tcgetattr(descriptor_, &saved_) != 0) {
      return;
    }
    haveTerminal_ = true;
    termios raw = saved_;
    cfmakeraw(&raw);
    // CLOCAL ignores the modem-control lines and CREAD enables the receiver. Both are set here
    // whatever the saved state held.
    raw.c_cflag |= CLOCAL | CREAD;
    tcsetattr(descriptor_, TCSANOW, &raw);
  }

  int descriptor_ = -1;
  bool haveTerminal_ = false;
  termios saved_{};
};

// What an answer came to.
enum class Answer { kOk, kPrompt, kError, kSilent, kGone };

struct Reply {
  Answer answer = Answer::kSilent;
  std::string words;      // the error line, as the modem gave it
  std::string reference;  // "+CMGS: n"
};

bool IsErrorLine(std::string_view line) {
  return line == "ERROR" || line.starts_with("+CMS ERROR") || line.starts_with("+CME ERROR") ||
         line == "NO CARRIER";
}

// Reads the modem's lines until the final answer: OK, an error, or (when
// prompt is wanted) the "> " that asks for the text.
class Conversation {
 public:
  Conversation(ModemDevice& device, platform::Clock& clock) : device_(device), clock_(clock) {}

  bool Send(std::string_view bytes) { return device_.Write(bytes, clock_, 5000); }

  // echo: the text just sent, which the modem may repeat before its answer;
  // a line that begins with it is not an answer.
  Reply Await(platform::Millis limit, bool prompt, std::string_view echo = {}) {
    Reply reply;
    const platform::Millis deadline = clock_.Monotonic() + limit;
    platform::InputSource* const sources[] = {&device_};
    while (true) {
      // Reads before looking for lines and before waiting, so answers already received are taken
      // at once.
      if (!device_.Read(pending_)) {
        reply.answer = Answer::kGone;
        return reply;
      }
      if (TakeLines(reply, prompt, echo)) {
        return reply;
      }
      const platform::Millis remaining = deadline - clock_.Monotonic();
      if (remaining <= 0) {
        reply.answer = Answer::kSilent;
        return reply;
      }
      // Waits on the device as an input source for at most the remaining time, then loops to read
      // and parse again.
      clock_.WaitForInput(sources, remaining);
    }
  }

 private:
  // Consumes the complete lines received; true at a final answer.
  bool TakeLines(Reply& reply, bool prompt, std::string_view echo) {
    while (true) {
      if (prompt) {
        const std::size_t start = pending_.find_first_not_of("\r\n");
        // The prompt has no line end, so it is looked for in the raw buffer before lines are
        // split. Leading CR and LF are skipped, and anything after the prompt is discarded.
        if (start != std::string::npos && pending_.compare(start, 2, "> ") == 0) {
          pending_.clear();
          reply.answer = Answer::kPrompt;
          return true;
        }
      }
      const std::size_t end = pending_.find_first_of("\r\n");
      if (end == std::string::npos) {
        return false;
      }
      std::string line = pending_.substr(0, end);
      // Only one line-end byte is dropped. For CR LF, the LF becomes an empty line on the next
      // pass, which matches nothing and is skipped.
      pending_.erase(0, end + 1);
      if (!echo.empty() && line.starts_with(echo)) {
        continue;
      }
      if (line == "OK") {
        reply.answer = Answer::kOk;
        return true;
      }
      if (IsErrorLine(line)) {
        reply.answer = Answer::kError;
        reply.words = line;
        return true;
      }
      // The +CMGS reference arrives before the OK, so it is kept in the reply and the loop goes on
      // to wait for the OK.
      if (line.starts_with("+CMGS:")) {
        reply.reference = line;
      }
    }
  }

  ModemDevice& device_;
  platform::Clock& clock_;
  std::string pending_;
};

std::string Failure(const Reply& reply, std::string_view command, platform::Millis limit) {
  switch (reply.answer) {
    case Answer::kError:
      return "the modem answered " + std::string(command) + " with \"" + reply.words + "\"";
    case Answer::kGone:
      return "the modem's device closed during " + std::string(command);
    case Answer::kSilent:
      return "no answer from the modem to " + std::string(command) + " within " +
             std::to_string(limit / 1000) + " seconds";
    default:
      return "the modem gave an unexpected answer to " + std::string(command);
  }
}

// One AT command and its OK; empty when it came.
std::string Command(Conversation& conversation, std::string_view command, platform::Millis limit) {
  if (!conversation.Send(std::string(command) + "\r")) {
    return "cannot write " + std::string(command) + " to the modem";
  }
  const Reply reply = conversation.Await(limit, false);
  return reply.answer == Answer::kOk ? "" : Failure(reply, command, limit);
}

platform::Millis ResponseLimit(int response_seconds) {
  // The limit is clamped to at least one second: a setting of 0 or less gives 1000 ms.
  return static_cast<platform::Millis>(std::max(response_seconds, 1)) * 1000;
}

class ModemSender final : public TextSender {
 public:
  ModemSender(std::string device, int response_seconds, platform::Clock& clock)
      : device_(std::move(device)),
        responseLimit_(ResponseLimit(response_seconds)),
        clock_(clock) {}

  SendResult Send(std::string_view international_digits, std::string_view text) override {
    if (std::string why = RefusedInput(international_digits, text); !why.empty()) {
      return {false, why};
    }
    ModemDevice device;
    if (std::string why = device.Open(device_, clock_); !why.empty()) {
      return {false, why};
    }
    Conversation conversation(device, clock_);
    for (std::string_view command : {"AT", "AT+CMGF=1"}) {
      if (std::string why = Command(conversation, command, responseLimit_); !why.empty()) {
        return {false, why};
      }
    }
    const std::string sendCommand = "AT+CMGS=\"+" + std::string(international_digits) + "\"";
    if (!conversation.Send(sendCommand + "\r")) {
      return {false, "cannot write AT+CMGS to the modem"};
    }
    const Reply prompt = conversation.Await(responseLimit_, true);
    if (prompt.answer != Answer::kPrompt) {
      // Escape cancels the message input the modem may be waiting for, so the modem is not left at
      // the text prompt.
      conversation.Send(std::string(1, kEscape));
      return {false, Failure(prompt, "AT+CMGS", responseLimit_)};
    }
    if (!conversation.Send(std::string(text) + kCtrlZ)) {
      conversation.Send(std::string(1, kEscape));
      return {false, "cannot write the text to the modem"};
    }
    // The wait for the send's answer is the larger of the configured limit and kSendAnswerWait.
    const platform::Millis sendLimit = std::max(responseLimit_, kSendAnswerWait);
    // Lines that begin with the text are treated as the modem's echo of it and skipped.
    Reply sent = conversation.Await(sendLimit, false, text);
    if (sent.answer != Answer::kOk) {
      // The modem echoes the text: what it says now never carries the code.
      sent.words = WithoutText(sent.words, text);
      return {false, Failure(sent, "the text", sendLimit)};
    }
    // On success the detail is the reference line, such as "+CMGS: 12", passed through
    // WithoutText.
    return {true, WithoutText(sent.reference, text)};
  }

 private:
  std::string device_;
  platform::Millis responseLimit_;
  platform::Clock& clock_;
};

}  // namespace

std::unique_ptr<TextSender> MakeModemSender(std::string device, int response_seconds,
                                            platform::Clock& clock) {
  return std::make_unique<ModemSender>(std::move(device), response_seconds, clock);
}

SendResult CheckModem(const std::string& device, int response_seconds, platform::Clock& clock) {
  // Opens and locks the device the same way a send does, so a check waits while another node is
  // sending.
  ModemDevice modem;
  if (std::string why = modem.Open(device, clock); !why.empty()) {
    return {false, why};
  }
  Conversation conversation(modem, clock);
  const platform::Millis limit = ResponseLimit(response_seconds);
  if (std::string why = Command(conversation, "AT", limit); !why.empty()) {
    return {false, why};
  }
  return {true, "answers AT"};
}

}  // namespace zvk::texting
