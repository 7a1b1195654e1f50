// The local half of ConsoleWriteAnsi: the ANSI sequences of the door's texts
// and display files acted out on the local screen.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "console/console.h"

namespace zvk::console {
namespace {

constexpr char kEscape = '\x1B';
constexpr std::string_view kFinals = "ABCDHJKfmsu";
// PC colour numbers of the ANSI colours 0-7 (black, red, green, yellow, blue,
// magenta, cyan, white).
constexpr std::array<int, 8> kPcColourOfAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

// A decimal parameter; anything that is not a plain number reads as 0. Large
// values saturate instead of overflowing.
long Number(std::string_view text) {
  if (text.empty() ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return 0;
  }
  long value = 0;
  for (const char c : text) {
    value = std::min(value * 10 + (c - '0'), 1'000'000L);
  }
  return value;
}

// The ";"-separated parts of a parameter string.
std::vector<std::string_view> Parameters(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(';', start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) {
      return parts;
    }
    start = end + 1;
  }
}

}  // namespace

void Console::RenderAnsi(std::string_view text) {
  std::size_t position = 0;
  while (position < text.size()) {
    const std::size_t escape = text.find(kEscape, position);
    const bool sequence =
        escape != std::string_view::npos && escape + 1 < text.size() && text[escape + 1] == '[';
    if (!sequence) {
      // Plain text up to (and with) an ESC that starts no sequence.
      const std::size_t end = escape == std::string_view::npos ? text.size() : escape + 1;
      screen_.Write(text.substr(position, end - position));
      position = end;
      continue;
    }
    screen_.Write(text.substr(position, escape - position));
    const std::size_t parametersStart = escape + 2;
    const std::size_t final = text.find_first_of(kFinals, parametersStart);
    if (final == std::string_view::npos) {
      // The text ends inside the sequence: it is shown as it is.
      screen_.Write(text.substr(escape));
      return;
    }
    AnsiSequence(text[final], text.substr(parametersStart, final - parametersStart));
    position = final + 1;
  }
}

void Console::AnsiSequence(char final, std::string_view parameters) {
  switch (final) {
    case 'A':
    case 'B':
    case 'C':
    case 'D':
      AnsiMoveCursor(final, parameters);
      return;
    case 'H':
    case 'f':
      AnsiPosition(parameters);
      return;
    case 'J':
      screen_.ClearWindow();
      return;
    case 'K':
      screen_.ClearToEndOfLine();
      return;
    case 'm':
      AnsiColour(parameters);
      return;
    case 's':
      state_.ConsoleSavedX = static_cast<std::uint8_t>(screen_.WhereX());
      state_.ConsoleSavedY = static_cast<std::uint8_t>(screen_.WhereY());
      return;
    case 'u':
      screen_.GotoXY(state_.ConsoleSavedX, state_.ConsoleSavedY);
      return;
    default:
      return;
  }
}

void Console::AnsiMoveCursor(char final, std::string_view parameters) {
  const long count = std::max(Number(parameters), 1L);
  long x = screen_.WhereX();
  long y = screen_.WhereY();
  switch (final) {
    case 'A':
      y -= count;
      break;
    case 'B':
      y += count;
      break;
    case 'C':
      x += count;
      break;
    default:
      x -= count;
      break;
  }
  screen_.GotoXY(static_cast<int>(std::clamp(x, 1L, long{platform::kScreenColumns})),
                 static_cast<int>(std::clamp(y, 1L, long{platform::kScreenRows})));
}

void Console::AnsiPosition(std::string_view parameters) {
  if (parameters.empty()) {
    screen_.GotoXY(1, 1);
    return;
  }
  const std::vector<std::string_view> numbers = Parameters(parameters);
  const long row = std::max(Number(numbers[0]), 1L);
  const long column = numbers.size() > 1 ? Number(numbers[1]) : 1;
  screen_.GotoXY(static_cast<int>(column), static_cast<int>(row));
}

// SGR on the local attribute. Bold and blink are kept as flags beside the
// attribute, so they are taken out of it first and put back at the end.
void Console::AnsiColour(std::string_view parameters) {
  int attribute = screen_.TextAttribute();
  if (state_.ConsoleBlink) {
    attribute &= ~0x80;
  }
  if (state_.ConsoleBold) {
    attribute &= ~0x08;
  }
  int foreground = attribute & 0x0F;
  int background = (attribute >> 4) & 0x0F;
  for (const std::string_view parameter : Parameters(parameters)) {
    const int code = static_cast<int>(Number(parameter) % 256);
    if (code == 0 || code == 7 || code == 8) {
      foreground = code == 0 ? 7 : 0;
      background = code == 7 ? 7 : 0;
      state_.ConsoleBold = false;
      state_.ConsoleBlink = false;
    } else if (code == 1) {
      state_.ConsoleBold = true;
    } else if (code == 4) {
      foreground = 4;
    } else if (code == 5) {
      state_.ConsoleBlink = true;
    } else if (code >= 30 && code <= 37) {
      foreground = kPcColourOfAnsi[code - 30];
    } else if (code >= 40 && code <= 47) {
      background = kPcColourOfAnsi[code - 40];
    }
  }
  attribute =
      background * 16 + foreground + (state_.ConsoleBold ? 8 : 0) + (state_.ConsoleBlink ? 128 : 0);
  screen_.SetTextAttribute(static_cast<std::uint8_t>(attribute));
}

}  // namespace zvk::console
