/*
 * Turns the door's arguments into a LineOptions, and a LineOptions into a Line. Every argument is
 * scanned, so a later line option replaces an earlier one. MakeCallerLine then picks the line, and
 * a rate of 0 overrides whatever options were given.
 */
#include "platform/line_options.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <string_view>

namespace zvk::platform {
namespace {

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::toupper(static_cast<unsigned char>(a)) ==
                  std::toupper(static_cast<unsigned char>(b));
         });
}

// A descriptor number: decimal digits only.
int DescriptorNumber(std::string_view text) {
  // From_chars rejects empty text and overflow, end rejects trailing text, and the sign test
  // rejects negatives. "7" gives 7, while "12x" and "-3" give -1.
  int value = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || value < 0) {
    return -1;
  }
  return value;
}

}  // namespace

LineOptions ParseLineOptions(std::span<const std::string> arguments) {
  static constexpr std::array<std::string_view, 3> kSocketNames = {"SOCKET:", "HANDLE:", "H:"};
  LineOptions options;
  for (const std::string& argument : arguments) {
    // Arguments not starting with "/" or "-" are left to the door.
    if (argument.empty() || (argument[0] != '/' && argument[0] != '-')) {
      continue;
    }
    const std::string_view option = std::string_view(argument).substr(1);
    for (const std::string_view name : kSocketNames) {
      if (StartsWithIgnoringCase(option, name)) {
        // A bad number still selects a socket line, with -1 as its descriptor, so the probe can
        // report it.
        options = {LineOptions::Kind::kSocket, DescriptorNumber(option.substr(name.size())), {}};
      }
    }
    if (StartsWithIgnoringCase(option, "DEVICE:")) {
      // 7 is the length of "DEVICE:"; the path keeps its case.
      options = {LineOptions::Kind::kDevice, -1, std::string(option.substr(7)), false};
    } else if (StartsWithIgnoringCase(option, "MODEM:")) {
      options = {LineOptions::Kind::kDevice, -1, std::string(option.substr(6)), true};
    } else if (option.size() == 5 && StartsWithIgnoringCase(option, "STDIO")) {
      options = {};
    }
  }
  return options;
}

std::unique_ptr<Line> MakeCallerLine(const LineOptions& options, std::int32_t lineRate,
                                     Clock& clock) {
  // Checked before the options, so local mode gets no line even when a socket or device was named.
  if (lineRate == 0) {
    return MakeNoLine();
  }
  switch (options.kind) {
    case LineOptions::Kind::kSocket:
      return MakeSocketLine(clock, options.socket);
    case LineOptions::Kind::kDevice:
      return MakeSerialLine(clock, options.device, options.namedModem);
    case LineOptions::Kind::kStdio:
      break;
  }
  // kStdio breaks out of the switch to here.
  return MakeStdioLine(clock);
}

}  // namespace zvk::platform
