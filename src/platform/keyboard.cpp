#include "platform/keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include "platform/cp437.h"
#include "platform/terminal_signals.h"

namespace zvk::platform {

namespace {

constexpr std::uint8_t kDel = 0x7F;
constexpr std::uint8_t kBackspace = 0x08;
constexpr std::uint8_t kCtrlL = 0x0C;
// Longer "sequences" are noise, not keys.
constexpr std::size_t kLongestSequence = 32;

// What the bytes at the start of a buffer that begins with ESC amount to.
struct EscapeParse {
  enum Kind { kKey, kIgnored, kNotSequence, kIncomplete } kind;
  std::uint8_t scanCode = 0;
  std::size_t length = 0;
};

// Keys of "ESC [ n ~" (VT220 and xterm editing and function keys).
std::optional<std::uint8_t> TildeKey(int number) {
  switch (number) {
    case 1:
    case 7:
      return scan::kHome;
    case 2:
      return scan::kInsert;
    case 3:
      return scan::kDelete;
    case 4:
    case 8:
      return scan::kEnd;
    case 5:
      return scan::kPageUp;
    case 6:
      return scan::kPageDown;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return static_cast<std::uint8_t>(scan::kF1 + number - 11);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return static_cast<std::uint8_t>(scan::kF1 + 5 + number - 17);
    default:
      return std::nullopt;
  }
}

// Keys named by the final letter of a CSI or SS3 sequence.
std::optional<std::uint8_t> LetterKey(char final) {
  switch (final) {
    case 'A':
      return scan::kUp;
    case 'B':
      return scan::kDown;
    case 'C':
      return scan::kRight;
    case 'D':
      return scan::kLeft;
    case 'H':
      return scan::kHome;
    case 'F':
      return scan::kEnd;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return static_cast<std::uint8_t>(scan::kF1 + (final - 'P'));
    default:
      return std::nullopt;
  }
}

// The first number of a parameter string such as "15" or "1;5" (modifiers
// after the semicolon are ignored); 0 when there is none.
int FirstParameter(std::string_view parameters) {
  int value = 0;
  for (char c : parameters) {
    if (c < '0' || c > '9') {
      break;
    }
    value = std::min(value * 10 + (c - '0'), 1000);
  }
  return value;
}

EscapeParse Settled(std::optional<std::uint8_t> key, std::size_t length) {
  if (key) {
    return {EscapeParse::kKey, *key, length};
  }
  return {EscapeParse::kIgnored, 0, length};
}

// The Linux console's F1-F5: ESC [ [ A .. ESC [ [ E.
EscapeParse ParseLinuxFunctionKey(std::string_view bytes) {
  if (bytes.size() < 4) {
    return {EscapeParse::kIncomplete};
  }
  const char letter = bytes[3];
  std::optional<std::uint8_t> key;
  if (letter >= 'A' && letter <= 'E') {
    key = static_cast<std::uint8_t>(scan::kF1 + (letter - 'A'));
  }
  return Settled(key, 4);
}

// ESC [ parameters intermediates final.
EscapeParse ParseCsi(std::string_view bytes) {
  if (bytes.size() >= 3 && bytes[2] == '[') {
    return ParseLinuxFunctionKey(bytes);
  }
  for (std::size_t i = 2; i < bytes.size(); ++i) {
    const auto c = static_cast<std::uint8_t>(bytes[i]);
    if (c >= 0x40 && c <= 0x7E) {
      const std::string_view parameters = bytes.substr(2, i - 2);
      if (c == '~') {
        return Settled(TildeKey(FirstParameter(parameters)), i + 1);
      }
      return Settled(LetterKey(static_cast<char>(c)), i + 1);
    }
    if (c < 0x20 || c > 0x3F) {
      // Not a well-formed sequence: drop what was read of it.
      return {EscapeParse::kIgnored, 0, i + 1};
    }
  }
  if (bytes.size() >= kLongestSequence) {
    return {EscapeParse::kIgnored, 0, bytes.size()};
  }
  return {EscapeParse::kIncomplete};
}

// The PC's scan code of Alt with a key, as the terminal's Meta sends it (ESC
// and then the key's own byte); none for bytes no PC key gave with Alt.
std::optional<std::uint8_t> AltScanCode(std::uint8_t key) {
  // Alt with the letters A..Z, row by row on the PC keyboard.
  static constexpr std::uint8_t kLetters[26] = {
      0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
      0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  if (key >= 'a' && key <= 'z') {
    return kLetters[key - 'a'];
  }
  if (key >= 'A' && key <= 'Z') {
    return kLetters[key - 'A'];
  }
  if (key >= '1' && key <= '9') {
    return static_cast<std::uint8_t>(0x78 + (key - '1'));
  }
  switch (key) {
    case '0':
      return 0x81;
    case '-':
      return 0x82;
    case '=':
      return 0x83;
    case kDel:
    case kBackspace:
      return 0x0E;
    case kKeyEnter:
      return 0x1C;
    default:
      return std::nullopt;
  }
}

EscapeParse ParseEscape(std::string_view bytes) {
  if (bytes.size() < 2) {
    return {EscapeParse::kIncomplete};
  }
  if (bytes[1] == '[') {
    return ParseCsi(bytes);
  }
  if (bytes[1] == 'O') {
    if (bytes.size() < 3) {
      return {EscapeParse::kIncomplete};
    }
    return Settled(LetterKey(bytes[2]), 3);
  }
  const auto key = static_cast<std::uint8_t>(bytes[1]);
  if (key < 0x80 && key != kKeyEscape) {
    // ESC and a key in one go: the key pressed with Alt (Meta).
    return Settled(AltScanCode(key), 2);
  }
  return {EscapeParse::kNotSequence};
}

}  // namespace

// ---------------------------------------------------------------------------

TerminalRawMode::TerminalRawMode(int fd) : fd_(fd) {
  if (fd < 0 || !isatty(fd) || tcgetattr(fd, &saved_) != 0) {
    return;
  }
  termios& raw = raw_;
  raw = saved_;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  active_ = tcsetattr(fd, TCSANOW, &raw) == 0;
}

TerminalRawMode::~TerminalRawMode() {
  if (active_) {
    tcsetattr(fd_, TCSANOW, &saved_);
  }
}

// ---------------------------------------------------------------------------

// The undecoded bytes alone, for the short wait that settles an ESC: the
// keyboard's own InputReady would report the waiting ESC and end the wait.
class Keyboard::RawBytes final : public InputSource {
 public:
  explicit RawBytes(Keyboard& keyboard) : keyboard_(keyboard) {}
  bool InputReady() override { return keyboard_.TerminalReadable(); }
  int PollDescriptor() const override { return keyboard_.PollDescriptor(); }

 private:
  Keyboard& keyboard_;
};

Keyboard::Keyboard(Clock& clock, int fd) : clock_(clock), fd_(fd), closed_(fd < 0) {}

void Keyboard::Feed(std::string_view bytes) {
  fed_.append(bytes);
}

bool Keyboard::TerminalReadable() {
  if (!fed_.empty()) {
    return true;
  }
  if (closed_) {
    return false;
  }
  pollfd p{fd_, POLLIN, 0};
  return poll(&p, 1, 0) > 0;
}

void Keyboard::ReadTerminal() {
  if (!fed_.empty()) {
    pending_ += fed_;
    fed_.clear();
    lastByteTime_ = clock_.Monotonic();
  }
  while (!closed_) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) {
      return;
    }
    char buffer[256];
    const ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n > 0) {
      pending_.append(buffer, static_cast<std::size_t>(n));
      lastByteTime_ = clock_.Monotonic();
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      closed_ = true;
    } else {
      return;
    }
  }
}

void Keyboard::PushExtended(std::uint8_t scanCode) {
  keys_.push_back(0);
  keys_.push_back(scanCode);
}

void Keyboard::Decode(bool settleIncomplete) {
  std::size_t used = 0;
  while (used < pending_.size()) {
    const auto c = static_cast<std::uint8_t>(pending_[used]);
    if (c >= 0x80) {
      const Utf8Parse parse = ParseUtf8(std::string_view(pending_).substr(used));
      if (parse.kind == Utf8Parse::kIncomplete && !settleIncomplete) {
        break;
      }
      if (parse.kind == Utf8Parse::kByte) {
        keys_.push_back(parse.byte);
      }
      used += parse.length;
      continue;
    }
    if (c == 0) {
      // Ctrl-@ would read as the prefix of an extended key and swallow the
      // next key; the programs have no use for it.
      ++used;
      continue;
    }
    if (c == kCtrlL) {
      // The terminal's usual key for drawing the screen again; passed on
      // too, so the wait that reads it ends and the redraw follows at once.
      RequestRedraw();
    }
    if (c != kKeyEscape) {
      // The terminal's Backspace key sends DEL; the PC's sent BS.
      keys_.push_back(c == kDel ? kBackspace : c);
      ++used;
      continue;
    }
    const EscapeParse parse = ParseEscape(std::string_view(pending_).substr(used));
    if (parse.kind == EscapeParse::kIncomplete && !settleIncomplete) {
      break;
    }
    if (parse.kind == EscapeParse::kKey) {
      PushExtended(parse.scanCode);
      used += parse.length;
    } else if (parse.kind == EscapeParse::kIgnored) {
      used += parse.length;
    } else {
      // A lone ESC, or ESC before another ESC or a UTF-8 character: the Esc
      // key itself.
      keys_.push_back(kKeyEscape);
      ++used;
    }
  }
  pending_.erase(0, used);
}

bool Keyboard::WaitForMoreBytes() {
  const Millis remaining = lastByteTime_ + kEscapeTimeout - clock_.Monotonic();
  if (remaining <= 0) {
    return false;
  }
  RawBytes raw(*this);
  InputSource* sources[] = {&raw};
  clock_.WaitForInput(sources, remaining);
  return true;
}

bool Keyboard::KeyPressed() {
  ReadTerminal();
  Decode(false);
  while (keys_.empty() && !pending_.empty()) {
    if (!WaitForMoreBytes()) {
      Decode(true);
      break;
    }
    ReadTerminal();
    Decode(false);
  }
  return !keys_.empty();
}

std::uint8_t Keyboard::ReadKey() {
  while (!KeyPressed()) {
    InputSource* sources[] = {this};
    clock_.WaitForInput(sources, 1000);
  }
  const std::uint8_t key = keys_.front();
  keys_.pop_front();
  return key;
}

bool Keyboard::InputReady() {
  ReadTerminal();
  return !keys_.empty() || !pending_.empty();
}

void Keyboard::Flush() {
  ReadTerminal();
  pending_.clear();
  keys_.clear();
}

}  // namespace zvk::platform
