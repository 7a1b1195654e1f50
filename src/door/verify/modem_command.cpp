#include "door/verify/modem_command.h"

#include <algorithm>

#include "console/console.h"
#include "platform/screen.h"

namespace zvk {
namespace {

constexpr platform::Millis kCommandPause = 100;
constexpr std::uint8_t kEscape = 0x1B;
constexpr std::size_t kLongestAnswerLine = 255;

}  // namespace

bool IsModemResult(std::string_view line) {
  return std::ranges::any_of(kModemResultWords, [line](std::string_view word) {
    return line.find(word) != std::string_view::npos;
  });
}

int SecondChanges::Update() {
  const int second = clock_.Now().second;
  if (second != last_) {
    last_ = second;
    ++count_;
  }
  return count_;
}

void ModemDialogue::ReadLocalKeys() {
  while (const std::optional<console::ConsoleKey> key = door_.io.console.TakeKey(true, false)) {
    if (!key->extended && key->code == kEscape) {
      dialAbort_ = true;
    }
  }
}

std::string ModemDialogue::ModemCommand(std::string_view command, int timeout,
                                        std::string_view number) {
  if (command.empty() && number.empty()) {
    return {};
  }
  console::Console& console = door_.io.console;
  platform::Screen& screen = door_.io.screen;
  const int column = screen.CursorColumn();
  const int row = screen.CursorRow();
  const std::uint8_t attribute = screen.TextAttribute();

  display_.ShowCommand(std::string(command) + std::string(number));
  modemFailed_ = false;
  console.Pause(kCommandPause);
  console.ConsoleFlushInput();
  console.ConsoleFlushOutput();
  Send(command, number);
  console.Pause(kCommandPause);

  std::string answer;
  if (!WaitForFirstAnswer()) {
    modemFailed_ = true;
  } else {
    answer = ReadAnswer(timeout);
    if (answer.empty()) {
      answer = "ERROR";
      modemFailed_ = true;
    } else {
      display_.ShowAnswer(answer);
      modemFailed_ = answer == "ERROR";
    }
  }

  console.ConsoleFlushInput();
  console.ConsoleFlushOutput();
  screen.SetTextAttribute(attribute);
  screen.SetCursorPosition(column, row);
  modemResult_ = answer.substr(0, kModemResultCapacity);
  return modemResult_;
}

// The configured text's "|" become line ends; the number goes as it is, so
// nothing in it can start a command line of its own.
void ModemDialogue::Send(std::string_view command, std::string_view number) {
  std::string bytes;
  for (const char c : command) {
    if (c == '|') {
      bytes += "\r\n";
    } else {
      bytes += c;
    }
  }
  bytes += number;
  bytes += "\r\n";
  door_.io.console.ConsoleWriteRemote(bytes);
}

bool ModemDialogue::WaitForFirstAnswer() {
  console::Console& console = door_.io.console;
  SecondChanges seconds(door_.io.clock);
  while (!console.ConsoleRemoteWaiting()) {
    ReadLocalKeys();
    if (dialAbort_ || seconds.Update() >= kFirstAnswerSeconds) {
      return false;
    }
    console.ReleaseSlice();
  }
  return true;
}

// Answer lines end with CR (LF is ignored); the first line holding a result
// word is the answer. Empty when none came within timeout seconds or the
// SysOp aborted. The received bytes are read from the line itself: the
// console's key read skips a NUL and would then wait for a byte that a
// silent modem never sends.
std::string ModemDialogue::ReadAnswer(int timeout) {
  console::Console& console = door_.io.console;
  SecondChanges seconds(door_.io.clock);
  std::string current;
  while (true) {
    seconds.Update();
    ReadLocalKeys();
    std::string ended;
    bool lineEnded = false;
    while (!dialAbort_ && console.ConsoleRemoteWaiting()) {
      const int byte = console.Line().Receive();
      if (byte == '\r') {
        ended = std::move(current);
        current.clear();
        lineEnded = true;
        break;
      }
      if (byte > 0 && byte != '\n' && current.size() < kLongestAnswerLine) {
        current += static_cast<char>(byte);
      }
      ReadLocalKeys();
    }
    if (lineEnded && IsModemResult(ended)) {
      return ended;
    }
    if (seconds.Count() >= timeout || dialAbort_) {
      return {};
    }
    if (!console.ConsoleRemoteWaiting()) {
      console.ReleaseSlice();
    }
  }
}

}  // namespace zvk
