// Keys from both sides, line input, and the carrier and time checks that every
// key wait makes.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "console/console.h"

namespace zvk::console {
namespace {

// Control keys that ConsoleReadLine treats as editing commands; kEscape starts the caller's arrow
// sequences in TakeKey.
constexpr std::uint8_t kBackspace = 0x08;
constexpr std::uint8_t kTab = 0x09;
constexpr std::uint8_t kEnter = 0x0D;
constexpr std::uint8_t kEscape = 0x1B;
constexpr std::uint8_t kCtrlX = 0x18;
constexpr std::uint8_t kCtrlY = 0x19;
// Hard cap on ConsoleReadLine's maximum, whatever the caller asks for.
constexpr int kLongestLine = 80;
// Most spaces one Tab inserts, fewer when the line has less room left.
constexpr int kTabWidth = 5;
constexpr std::uint8_t kLightRed = 12;
constexpr platform::Millis kMinute = 60'000;

// Only ASCII 0x20-0x7E is added to a line; other keys are ignored.
bool Printable(std::uint8_t key) {
  return key >= 0x20 && key <= 0x7E;
}

// Only ASCII a-z change; every other byte passes through.
std::uint8_t UpperCase(std::uint8_t key) {
  return key >= 'a' && key <= 'z' ? static_cast<std::uint8_t>(key - 'a' + 'A') : key;
}

// The caller's ANSI arrows as the PC arrows' second codes; nothing for any
// other letter.
std::optional<std::uint8_t> ArrowCode(std::uint8_t letter) {
  // Folding first makes ESC [ a map the same way as ESC [ A.
  switch (UpperCase(letter)) {
    case 'A':
      return 'H';
    case 'B':
      return 'P';
    case 'C':
      return 'M';
    case 'D':
      return 'K';
    default:
      return std::nullopt;
  }
}

// Seconds as [-]HH:MM:SS, each part at least two digits.
std::string TimeText(std::int32_t seconds) {
  // Taken on a long long so that the most negative int32 still has a magnitude; -90 gives
  // "-00:01:30", 3725 gives "01:02:05".
  const long long magnitude = std::llabs(static_cast<long long>(seconds));
  char text[32];
  std::snprintf(text, sizeof text, "%s%02lld:%02lld:%02lld", seconds < 0 ? "-" : "",
                magnitude / 3600, magnitude / 60 % 60, magnitude % 60);
  return text;
}

}  // namespace

bool Console::ConsoleKeyWaiting() {
  // A local key counts as waiting even when ConsoleLocalKeyboard is off; ReadKeyFrom takes care
  // not to spin on it.
  return keyboard_.KeyPressed() || (Remote() && line_.Status().dataWaiting);
}

bool Console::ConsoleRemoteWaiting() {
  return Remote() && line_.Status().dataWaiting;
}

bool Console::CarrierGone() {
  // In local mode the carrier is never reported as gone.
  return Remote() && !line_.Status().carrier;
}

void Console::BeginKeyWait() {
  keyWaitStart_ = clock_.Monotonic();
  // Each wait gets its own inactivity clock and its own single warning.
  inactivityWarned_ = false;
}

void Console::EndIfTimeUpOrIdle() {
  const platform::Millis now = clock_.Monotonic();
  // The session deadline is checked in local mode too; a time left of zero or less ends the
  // program at the first check.
  if (state_.ConsoleTimeLeft <= 0 || now >= sessionEnd_) {
    TimeLimitExceeded();
  }
  // Inactivity only counts for a caller on a line, and a limit of 0 switches it off.
  if (!Remote() || inactivityMinutes_ <= 0) {
    return;
  }
  const platform::Millis idle = now - keyWaitStart_;
  const platform::Millis limit = platform::Millis{inactivityMinutes_} * kMinute;
  // With the default of 5 minutes the limit is 300,000 ms: the warning comes at 240,000 ms and the
  // exit at 300,000; the exit test runs first.
  if (idle >= limit) {
    ConsoleSetColor(kLightRed);
    ConsoleWriteLn("\r\n* Inactivity time-out! Returning you to the BBS.", 1);
    ConsoleExit(EndCause::kInactivity);
  }
  if (idle >= limit - kMinute && !inactivityWarned_) {
    inactivityWarned_ = true;
    ConsoleWriteLn("\a\r\n* Are you still there? Press a key within a minute to stay on line.", 1);
  }
}

std::uint8_t Console::ConsoleReadKey() {
  return ReadKeyFrom(switches_.ConsoleLocalKeyboard);
}

std::uint8_t Console::ReadKeyFrom(bool local) {
  if (NotOpened()) {
    return 0;
  }
  // Each call restarts the inactivity clock, so every key read resets it.
  BeginKeyWait();
  while (true) {
    int key = -1;
    if (ConsoleKeyWaiting()) {
      // Local keys take priority; a local key that may not be taken falls through to the caller's
      // side.
      if (local && keyboard_.KeyPressed()) {
        key = keyboard_.ReadKey();
      } else if (Remote()) {
        BeforeWait();
        const int received = line_.Receive();
        // A lost carrier reads as nothing here; the CarrierGone check below then runs the handler.
        key = received == platform::Line::kNoCarrier ? -1 : received;
      }
    }
    // Nothing read (not even an extended key's 0 prefix): wait a slice. Also
    // when a local key waits that may not be taken, so that never spins.
    if (key < 0) {
      IdleFor(local);
    }
    // Runs on every pass, so the time limit and the inactivity limit are enforced even while keys
    // keep arriving.
    EndIfTimeUpOrIdle();
    // The default handler throws and does not return; a handler that does return lets the loop go
    // on waiting.
    if (CarrierGone() && onCarrierLost_) {
      onCarrierLost_();
    }
    // A 0 is never returned: after an extended key's 0 prefix the next pass reads its scan code,
    // which is.
    if (key > 0) {
      return static_cast<std::uint8_t>(key);
    }
  }
}

std::optional<ConsoleKey> Console::TakeKey(bool local, bool remote) {
  if (local && keyboard_.KeyPressed()) {
    const std::uint8_t key = keyboard_.ReadKey();
    if (key == 0) {
      // A local extended key arrives as 0 followed by its scan code, which is read straight away.
      return ConsoleKey{keyboard_.ReadKey(), true};
    }
    return ConsoleKey{key, false};
  }
  if (!remote || !ConsoleRemoteWaiting()) {
    return std::nullopt;
  }
  // Caller's keys are read with the local keyboard off, so a local key cannot slip into an escape
  // sequence, while the time and carrier checks still apply.
  std::uint8_t key = ReadKeyFrom(false);
  if (key == kEscape) {
    key = ReadKeyFrom(false);
    if (key == '[') {
      const std::uint8_t letter = ReadKeyFrom(false);
      // ESC [ B, for example, becomes {'P', extended}; a letter that is no arrow is returned
      // plain.
      if (const std::optional<std::uint8_t> arrow = ArrowCode(letter)) {
        return ConsoleKey{*arrow, true};
      }
      return ConsoleKey{letter, false};
    }
  }
  return ConsoleKey{key, false};
}

void Console::TimeLimitExceeded() {
  ConsoleSetColor(kLightRed);
  // Shows the time handed over at opening as HH:MM:SS before the message.
  ConsoleWriteLn(TimeText(state_.ConsoleTimeLeft), 1);
  ConsoleWriteLn("\r\n* Daily time limit has been exceeded!", 1);
  ConsoleExit(EndCause::kTimeLimit);
}

std::string Console::ConsoleReadLine(int maximum, bool upperCase) {
  if (NotOpened()) {
    return {};
  }
  // A maximum below 0 counts as 0: only Enter and the editing keys then do anything.
  const std::size_t limit = static_cast<std::size_t>(std::clamp(maximum, 0, kLongestLine));
  std::string line;
  while (true) {
    std::uint8_t key = ConsoleReadKey();
    if (upperCase) {
      key = UpperCase(key);
    }
    // Taken before the key is handled, so editing keys still work on a full line while new
    // characters are dropped.
    const bool full = line.size() >= limit;
    if (key == kEnter) {
      return line;
    }
    if (key == kBackspace) {
      if (!line.empty()) {
        ConsoleBackspace(1);
        line.pop_back();
      }
    } else if (key == kCtrlX) {
      // Erases the whole shown line in one write; an empty line writes nothing.
      ConsoleBackspace(static_cast<int>(line.size()));
      line.clear();
    } else if (key == kCtrlY) {
      // The last word goes, and the space before it, each with a backspace so
      // that the screen keeps showing exactly the line.
      while (!line.empty() && line.back() != ' ') {
        ConsoleBackspace(1);
        line.pop_back();
      }
      if (!line.empty()) {
        ConsoleBackspace(1);
        line.pop_back();
      }
    } else if (full) {
      continue;
    } else if (key == kTab) {
      // With limit 10 and 7 characters typed, the Tab inserts 3 spaces.
      const std::string spaces(std::min<std::size_t>(limit - line.size(), kTabWidth), ' ');
      ConsoleWrite(spaces);
      line += spaces;
    } else if (Printable(key)) {
      // A non-zero echo character is shown in place of each key, but the real key is still stored
      // in the line.
      const char echo =
          static_cast<char>(switches_.ConsoleEchoChar != 0 ? switches_.ConsoleEchoChar : key);
      ConsoleWrite(std::string_view(&echo, 1));
      line.push_back(static_cast<char>(key));
    }
  }
}

}  // namespace zvk::console
