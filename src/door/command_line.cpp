/*
 * Turns the door's command-line switches into CallerValues and finds its home directory. Each
 * argument is cut to 100 characters and counts only if it starts with '/' or '-'. The local switch
 * is honoured only as the first argument; the other options take the form letter, colon, value.
 * FindHomePath tries the ZRVK variable first, then the program's own directory if the
 * configuration file is there, and otherwise returns an empty path with a message.
 */
#include "door/command_line.h"

#include <algorithm>

#include "shared/file_helpers.h"
#include "shared/product.h"
#include "shared/text_helpers.h"

namespace zvk {

namespace {

constexpr std::size_t kParameterLength = 100;
constexpr std::size_t kPathLength = 60;
const char kMidDot = '\xFA';

std::string Cut(std::string_view text, std::size_t length) {
  return std::string(text.substr(0, length));
}

void ApplyOption(char option, std::string_view value, CallerValues& caller) {
  switch (option) {
    case 'D':
      // The path is cut to 60 before a separator is added, so it can reach 61 characters.
      caller.dropPath = WithTrailingSeparator(Cut(value, kPathLength));
      break;
    case 'T':
      caller.minutesLeft = StrToInt(value);
      caller.minutesFromCommandLine = true;
      break;
    case 'B':
      caller.lineRate = StrToLong(value);
      caller.rateFromCommandLine = true;
      break;
    case 'P':
      caller.linePort = StrToInt(value);
      caller.portFromCommandLine = true;
      break;
    case 'N':
      caller.nodeNumber = StrToInt(value);
      break;
    case 'I':
      caller.inactivityMinutes = std::max<int>(StrToInt(value), 0);
      break;
    default:  // K: accepted, no effect
      break;
  }
}

}  // namespace

std::string WithTrailingSeparator(std::string text) {
  // An empty string gains a backslash, since it contains no '/'.
  if (!text.empty() && (text.back() == '\\' || text.back() == '/')) {
    return text;
  }
  const bool linuxStyle =
      text.find('/') != std::string::npos && text.find('\\') == std::string::npos;
  text += linuxStyle ? '/' : '\\';
  return text;
}

void ParseDoorCommandLine(const std::vector<std::string>& arguments, CallerValues& caller) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string parameter = Cut(arguments[i], kParameterLength);
    if (parameter.size() < 2 || (parameter[0] != '/' && parameter[0] != '-')) {
      continue;
    }
    const std::string upper = UpperCase(parameter);
    // Only the letter is checked, so "/LOCAL" matches as well; an L in any later position is
    // ignored.
    if (upper[1] == 'L' && i == 0) {
      caller.localMode = true;
      caller.homePath.clear();
      continue;
    }
    if (upper.size() >= 3 && upper[2] == ':' &&
        std::string_view("DKTBPNI").find(upper[1]) != std::string_view::npos) {
      // The value comes from the original parameter, so "-d:/Bbs/Door" keeps the path's case.
      ApplyOption(upper[1], std::string_view(parameter).substr(3), caller);
    }
  }
}

HomeSearch FindHomePath(const platform::Environment& environment,
                        const platform::FileSystem& fileSystem, std::string_view programPath) {
  const std::optional<std::string> variable = environment.Get("ZRVK");
  if (variable && !variable->empty()) {
    return {WithTrailingSeparator(Cut(*variable, kPathLength)), {}};
  }
  const std::size_t slash = programPath.find_last_of("/\\");
  // slash + 1 keeps the separator; a program path with no separator gives an empty directory,
  // which skips the search.
  const std::string programDirectory = slash == std::string_view::npos
                                           ? std::string()
                                           : std::string(programPath.substr(0, slash + 1));
  if (!programDirectory.empty() &&
      FileExists(fileSystem, programDirectory + UpperCase(kProgramName) + ".CFG")) {
    return {programDirectory, std::string(1, kMidDot) + " PathScan: Configuration found on " +
                                  programDirectory + " " + kMidDot};
  }
  return {{}, std::string(1, kMidDot) + " ZRVK environment variable not found " + kMidDot};
}

}  // namespace zvk
