/*
 * Runs the fake modem on the master side of a pseudo-terminal. A background thread polls the
 * master and a stop pipe, reads what the sender wrote, and feeds each byte to Take under the
 * mutex. Take echoes bytes and gathers command lines, Answer replies to each finished line and may
 * start text entry, and EndText records the finished text, decoding it from hexadecimal in PDU
 * mode. The setters and readers share that state with the thread through the same mutex. The
 * destructor wakes the thread through the pipe and joins it before closing the descriptors.
 */
#include "texting/support/fake_gsm_modem.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <vector>

namespace zvk::test {

FakeGsmModem::FakeGsmModem() {
  // O_NOCTTY keeps the terminal from becoming the test process's controlling terminal.
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
    throw std::runtime_error("no pseudo-terminal for the fake modem");
  }
  // The slave device's path, which the sender under test opens.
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
  // The thread starts last, once every descriptor it polls exists.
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
    // A failed poll, such as one interrupted by a signal, is simply retried.
    if (poll(watched, 2, -1) < 0) {
      continue;
    }
    // The stop pipe wins, so a stop ends the thread even while input is waiting.
    if (watched[1].revents != 0) {
      return;
    }
    char buffer[256];
    // The lock is taken only after the read, so setters never wait on a blocked read; a read error
    // makes got negative and the loop takes nothing.
    const ssize_t got = read(master_, buffer, sizeof buffer);
    std::lock_guard lock(mutex_);
    for (ssize_t i = 0; i < got; ++i) {
      Take(buffer[i]);
    }
  }
}

void FakeGsmModem::Say(const std::string& bytes) {
  // Silence drops the echo as well as the answers, so a switched-off modem sends nothing back at
  // all.
  if (!silent_) {
    (void)!write(master_, bytes.data(), bytes.size());
  }
}

void FakeGsmModem::EndText() {
  inText_ = false;
  if (pduMode_) {
    // In PDU mode the collected text is the hexadecimal PDU, not readable text.
    const std::optional<ReceivedText> decoded = DecodeSubmitPdu(text_);
    if (decoded) {
      texts_.push_back(*decoded);
    } else {
      garbled_ = true;
    }
  } else {
    texts_.push_back({number_, text_});
  }
  // Checked in both modes, after the text has been recorded.
  if (text_.find('\r') != std::string::npos) {
    garbled_ = true;  // a command typed into the text
  }
  // Run holds the mutex here, so readers such as Texts also wait out the delay.
  if (textDelayMillis_ > 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(textDelayMillis_));
  }
  if (!customAnswer_) {
    // reference_ counts up from 1 for each answered text, which is why a first send reports +CMGS:
    // 1.
    Say("\r\n+CMGS: " + std::to_string(++reference_) + "\r\n\r\nOK\r\n");
  } else if (!textAnswer_.empty()) {
    Say("\r\n" + textAnswer_ + "\r\n");
  }
}

void FakeGsmModem::Take(char c) {
  if (inText_) {
    // Ctrl-Z (0x1A) is echoed and ends the text; Esc (0x1B) abandons it, answers OK and records
    // nothing.
    if (c == 0x1A) {
      Say(std::string(1, c));
      EndText();
    } else if (c == 0x1B) {
      inText_ = false;
      Say("\r\nOK\r\n");
    } else {
      text_ += c;
      Say(std::string(1, c));
    }
    return;
  }
  // Outside a text every byte is echoed, a carriage return completes the line, and line feeds are
  // dropped.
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
  // Lines are matched exactly and case-sensitively; an empty line, such as a lone CR, gets no
  // answer at all.
  if (line == "AT") {
    Say("\r\nOK\r\n");
  } else if (line == "AT+CMGF=1") {
    Say(refuseTextMode_ ? "\r\nERROR\r\n" : "\r\nOK\r\n");
    // When text mode is refused the modem stays in PDU mode, so a later text is read as a PDU.
    pduMode_ = refuseTextMode_;
  } else if (line == "AT+CMGF=0") {
    pduMode_ = true;
    Say("\r\nOK\r\n");
  } else if (line.starts_with("AT+CMGS=")) {
    const bool quoted = line.starts_with("AT+CMGS=\"") && line.ends_with("\"");
    // For AT+CMGS="+447700900123" the number runs from index 9 to one before the closing quote,
    // +447700900123; an unquoted argument, such as a PDU length, leaves the number empty.
    number_ = quoted ? line.substr(9, line.size() - 10) : "";
    text_.clear();
    inText_ = true;
    Say("\r\n> ");
  } else if (line == "AT+CPIN?") {
    Say("\r\n+CPIN: READY\r\n\r\nOK\r\n");
  } else if (line == "AT+CREG?") {
    Say("\r\n+CREG: 0,1\r\n\r\nOK\r\n");
  } else if (line == "AT+CSQ") {
    Say("\r\n+CSQ: 20,0\r\n\r\nOK\r\n");
  } else if (line.starts_with("AT")) {
    Say("\r\nOK\r\n");
  } else if (!line.empty()) {
    garbled_ = true;
    Say("\r\nERROR\r\n");
  }
}

namespace {

// The GSM 7-bit default alphabet's printable ASCII part, by code; other codes
// read as "?". After the escape 0x1B the extension table.
char GsmToAscii(int code, bool escaped) {
  if (escaped) {
    switch (code) {
      case 0x14:
        return '^';
      case 0x28:
        return '{';
      case 0x29:
        return '}';
      case 0x2F:
        return '\\';
      case 0x3C:
        return '[';
      case 0x3D:
        return '~';
      case 0x3E:
        return ']';
      case 0x40:
        return '|';
      default:
        return '?';
    }
  }
  switch (code) {
    case 0x00:
      return '@';
    case 0x02:
      return '$';
    case 0x11:
      return '_';
    case 0x0A:
      return '\n';
    case 0x0D:
      return '\r';
    default:
      break;
  }
  // Codes in these ranges map to the ASCII character of the same value; 0x24 is left out of them
  // and reads as ?.
  if ((code >= 0x20 && code <= 0x3F && code != 0x24) || (code >= 0x41 && code <= 0x5A) ||
      (code >= 0x61 && code <= 0x7A)) {
    return static_cast<char>(code);
  }
  return '?';
}

}  // namespace

std::optional<ReceivedText> DecodeSubmitPdu(std::string_view hex) {
  // Trailing line endings are dropped, so a PDU followed by CR or LF still decodes.
  while (!hex.empty() && (hex.back() == '\r' || hex.back() == '\n')) {
    hex.remove_suffix(1);
  }
  // An odd number of hex digits cannot make whole octets.
  if (hex.size() % 2 != 0) {
    return std::nullopt;
  }
  std::vector<int> bytes;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const std::string pair(hex.substr(i, 2));
    if (pair.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos) {
      return std::nullopt;
    }
    bytes.push_back(std::stoi(pair, nullptr, 16));
  }
  std::size_t at = 0;
  // next yields each octet in turn and nothing past the end, so every field read fails cleanly on
  // a short PDU.
  auto next = [&]() -> std::optional<int> {
    return at < bytes.size() ? std::optional<int>(bytes[at++]) : std::nullopt;
  };
  const auto smscLength = next();
  if (!smscLength) {
    return std::nullopt;
  }
  // The service centre address is skipped whole by its length; a length that runs past the end
  // makes the next read return nothing.
  at += static_cast<std::size_t>(*smscLength);
  const auto firstOctet = next();
  const auto reference = next();
  const auto digits = next();
  const auto type = next();
  // The two low bits of the first octet must be 01; anything else is refused.
  if (!firstOctet || !reference || !digits || !type || (*firstOctet & 0x03) != 0x01) {
    return std::nullopt;
  }
  ReceivedText received;
  // Only address type 0x91 gets a leading +.
  received.number = *type == 0x91 ? "+" : "";
  // Digits come two to an octet, low nibble first, and a high nibble of F is skipped: 11 digits
  // take 6 octets, and a last octet 0xF1 gives only the digit 1.
  for (int i = 0; i < (*digits + 1) / 2; ++i) {
    const auto pair = next();
    if (!pair) {
      return std::nullopt;
    }
    received.number += static_cast<char>('0' + (*pair & 0x0F));
    if ((*pair >> 4) != 0x0F) {
      received.number += static_cast<char>('0' + (*pair >> 4));
    }
  }
  const auto protocol = next();
  const auto coding = next();
  // Only data coding 0x00 is read; any other coding makes the PDU unreadable here.
  if (!protocol || !coding || *coding != 0x00) {
    return std::nullopt;
  }
  const int validityFormat = (*firstOctet >> 3) & 0x03;
  // Bits 3 and 4 of the first octet give the validity period's form: form 2 takes one octet, form
  // 0 none, and forms 1 and 3 seven.
  at += validityFormat == 2 ? 1 : validityFormat == 0 ? 0 : 7;
  const auto septets = next();
  if (!septets) {
    return std::nullopt;
  }
  bool escaped = false;
  for (int i = 0; i < *septets; ++i) {
    // Septet i starts at bit 7*i of the packed data: septet 1 starts at bit 7, so it joins bit 7
    // of octet 0 to the low six bits of octet 1.
    const std::size_t bit = static_cast<std::size_t>(i) * 7;
    const std::size_t index = at + bit / 8;
    if (index >= bytes.size()) {
      return std::nullopt;
    }
    int value = bytes[index] >> (bit % 8);
    // Only from bit offset 2 on do fewer than seven bits remain in the octet, so only then is the
    // next octet needed; at the last octet the missing high bits stay zero.
    if (bit % 8 > 1 && index + 1 < bytes.size()) {
      value |= bytes[index + 1] << (8 - bit % 8);
    }
    value &= 0x7F;
    // An escape selects the extension table for the next septet only; a second escape straight
    // after is looked up in that table instead of starting another.
    if (value == 0x1B && !escaped) {
      escaped = true;
      continue;
    }
    received.text += GsmToAscii(value, escaped);
    escaped = false;
  }
  return received;
}

}  // namespace zvk::test
