#include "platform/modem_words.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace zvk::platform {
namespace {

std::string Upper(std::string_view text) {
  std::string upper(text);
  std::ranges::transform(upper, upper.begin(),
                         [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return upper;
}

// Feeds complete lines (ended by CR or LF) of bytes to take; the unfinished
// rest stays in pending.
template <typename Take>
void SplitLines(std::string_view bytes, std::string& pending, std::size_t longest, Take take) {
  for (const char c : bytes) {
    if (c == '\r' || c == '\n') {
      if (!pending.empty()) {
        take(std::string_view(pending));
      }
      pending.clear();
    } else {
      // The end of a long line is kept: a command may follow screen output
      // that had no line end.
      if (pending.size() >= longest) {
        pending.erase(0, pending.size() - longest + 1);
      }
      pending.push_back(c);
    }
  }
}

}  // namespace

void ModemWords::FromModem(std::string_view bytes) {
  SplitLines(bytes, fromModem_, kLongestLine, [this](std::string_view line) { ResultLine(line); });
}

void ModemWords::ToModem(std::string_view bytes) {
  SplitLines(bytes, toModem_, kLongestLine, [this](std::string_view line) { CommandLine(line); });
}

void ModemWords::ResultLine(std::string_view line) {
  static constexpr std::array<std::string_view, 4> kCarrierGone = {"NO CARRIER", "BUSY",
                                                                   "NO ANSWER", "NO DIALTONE"};
  const std::string word = Upper(line);
  if (word.starts_with("CONNECT")) {
    carrier_ = true;
    hangUpSent_ = false;
  } else if (std::ranges::any_of(
                 kCarrierGone, [&word](std::string_view gone) { return word.starts_with(gone); })) {
    carrier_ = false;
  } else if (word == "OK" && hangUpSent_) {
    carrier_ = false;
    hangUpSent_ = false;
  }
}

void ModemWords::CommandLine(std::string_view line) {
  const std::string command = Upper(line);
  // "+++" may stand before the command on the same line.
  const std::size_t at = command.rfind("AT");
  if (at != std::string::npos) {
    const std::string_view rest = std::string_view(command).substr(at + 2);
    hangUpSent_ = rest == "H" || rest == "H0";
  }
}

}  // namespace zvk::platform
