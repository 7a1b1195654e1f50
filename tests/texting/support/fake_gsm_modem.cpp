#include "texting/support/fake_gsm_modem.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace zvk::test {

FakeGsmModem::FakeGsmModem() {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
    throw std::runtime_error("no pseudo-terminal for the fake modem");
  }
  devicePath_ = ptsname(master_);
  // The modem keeps the device open itself, so a sender closing it is no
  // hang-up, and sets it raw: the line discipline must not echo the answers.
  slaveHold_ = open(devicePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios raw{};
  tcgetattr(slaveHold_, &raw);
  cfmakeraw(&raw);
  tcsetattr(slaveHold_, TCSANOW, &raw);
  if (pipe2(stopPipe_, O_CLOEXEC) != 0) {
    throw std::runtime_error("no pipe for the fake modem");
  }
  thread_ = std::thread([this] { Run(); });
}

FakeGsmModem::~FakeGsmModem() {
  const char stop = 'x';
  (void)!write(stopPipe_[1], &stop, 1);
  thread_.join();
  close(stopPipe_[0]);
  close(stopPipe_[1]);
  close(slaveHold_);
  close(master_);
}

void FakeGsmModem::AnswerTextsWith(std::string answer) {
  std::lock_guard lock(mutex_);
  customAnswer_ = true;
  textAnswer_ = std::move(answer);
}

void FakeGsmModem::RefuseTextMode(bool refuse) {
  std::lock_guard lock(mutex_);
  refuseTextMode_ = refuse;
}

void FakeGsmModem::SetSilent(bool silent) {
  std::lock_guard lock(mutex_);
  silent_ = silent;
}

void FakeGsmModem::SetTextDelayMillis(int millis) {
  std::lock_guard lock(mutex_);
  textDelayMillis_ = millis;
}

std::vector<ReceivedText> FakeGsmModem::Texts() const {
  std::lock_guard lock(mutex_);
  return texts_;
}

std::vector<std::string> FakeGsmModem::Commands() const {
  std::lock_guard lock(mutex_);
  return commands_;
}

bool FakeGsmModem::Garbled() const {
  std::lock_guard lock(mutex_);
  return garbled_;
}

void FakeGsmModem::Run() {
  while (true) {
    pollfd watched[] = {{master_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    if (poll(watched, 2, -1) < 0) {
      continue;
    }
    if (watched[1].revents != 0) {
      return;
    }
    char buffer[256];
    const ssize_t got = read(master_, buffer, sizeof buffer);
    std::lock_guard lock(mutex_);
    for (ssize_t i = 0; i < got; ++i) {
      Take(buffer[i]);
    }
  }
}

void FakeGsmModem::Say(const std::string& bytes) {
  if (!silent_) {
    (void)!write(master_, bytes.data(), bytes.size());
  }
}

void FakeGsmModem::Take(char c) {
  if (inText_) {
    if (c == 0x1A) {
      inText_ = false;
      texts_.push_back({number_, text_});
      if (text_.find('\r') != std::string::npos) {
        garbled_ = true;  // a command typed into the text
      }
      if (textDelayMillis_ > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(textDelayMillis_));
      }
      Say(std::string(1, c));
      if (!customAnswer_) {
        Say("\r\n+CMGS: " + std::to_string(++reference_) + "\r\n\r\nOK\r\n");
      } else if (!textAnswer_.empty()) {
        Say("\r\n" + textAnswer_ + "\r\n");
      }
    } else if (c == 0x1B) {
      inText_ = false;
      Say("\r\nOK\r\n");
    } else {
      text_ += c;
      Say(std::string(1, c));
    }
    return;
  }
  Say(std::string(1, c));  // echo
  if (c == '\r') {
    Answer(line_);
    line_.clear();
  } else if (c != '\n') {
    line_ += c;
  }
}

void FakeGsmModem::Answer(const std::string& line) {
  commands_.push_back(line);
  if (line == "AT") {
    Say("\r\nOK\r\n");
  } else if (line == "AT+CMGF=1") {
    Say(refuseTextMode_ ? "\r\nERROR\r\n" : "\r\nOK\r\n");
  } else if (line.starts_with("AT+CMGS=\"") && line.ends_with("\"")) {
    number_ = line.substr(9, line.size() - 10);
    text_.clear();
    inText_ = true;
    Say("\r\n> ");
  } else if (!line.empty()) {
    if (line.find("AT") != 0) {
      garbled_ = true;
    }
    Say("\r\nERROR\r\n");
  }
}

}  // namespace zvk::test
