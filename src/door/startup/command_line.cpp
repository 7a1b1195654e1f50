/*
 * Reads the door's command line into CallerValues and finds the home directory.
 * ParseDoorCommandLine keeps only arguments that start with / or -, and honours /L only as the
 * first argument. It passes letter options written as "X:value" to ApplyOption, which also marks
 * minutes, rate and port as given so the drop file leaves them. FindHomePath tries the ZRVK
 * variable first, then the program's own directory when the configuration file is there.
 * DoorOptionGroups returns the option tables.
 */
#include "door/startup/command_line.h"

#include <algorithm>

#include "shared/file_helpers.h"
#include "shared/product.h"
#include "shared/text_helpers.h"

namespace zvk {

namespace {

// Arguments are cut to this length before parsing; paths from /D: and ZRVK are cut to kPathLength.
constexpr std::size_t kParameterLength = 100;
constexpr std::size_t kPathLength = 60;
const char kMidDot = '\xFA';

std::string Cut(std::string_view text, std::size_t length) {
  return std::string(text.substr(0, length));
}

void ApplyOption(char option, std::string_view value, CallerValues& caller) {
  switch (option) {
    case 'D':
      // The path is cut to 60 characters, then given a trailing separator.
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
      // Negative values become 0, which means no inactivity limit: /I:-3 acts as /I:0.
      caller.inactivityMinutes = std::max<int>(StrToInt(value), 0);
      break;
    default:  // K: accepted, no effect
      break;
  }
}

constexpr OptionHelp kRunOptions[] = {
    {"/L", "", "local mode, given first: the SysOp's screen, no line"},
    {"/D:", "path", "directory of the drop files (DORINFO1.DEF or\nDORINFOn.DEF, EXITINFO.BBS)"},
    {"/T:", "minutes", "minutes left (the drop file's value is then not used)"},
    {"/B:", "rate", "line rate in bit/s (0 = no caller on a line)"},
    {"/P:", "port", "port number (1 = first port)"},
    {"/N:", "node", "node number (for DORINFOn.DEF)"},
    {"/I:", "minutes", "inactivity limit in minutes (default 5; /I:0 none)"},
    {"/K:", "n", "accepted and ignored"},
};

constexpr OptionHelp kLineOptions[] = {
    {"/STDIO", "", "the caller on standard input and output (the default)"},
    {"/SOCKET:", "n",
     "the caller on the socket the BBS passes as descriptor n\n"
     "(also /HANDLE:n and /H:n)"},
    {"/DEVICE:", "path", "the caller on a serial device, e.g. /DEVICE:/dev/ttyS0"},
    {"/MODEM:", "path", "the caller on a device named as a modem\n(a virtual modem on a pty)"},
    {"/UTF8", "", "the caller's terminal speaks UTF-8 (with any line)"},
};

constexpr OptionHelp kSysOpModes[] = {
    {"--check", "[run options]",
     "tell what a run with these options would find,\n"
     "without opening the line or changing any file;\n"
     "exit code 0 when a run would start, 1 otherwise"},
    {"--show", "FILE",
     "print EXITINFO.BBS, USERS.BBS, DIALED.DAT, LOCDIAL.DAT,\n"
     "a Hudson base (its directory) or a JAM base as text"},
    {"--send-test", "NUMBER",
     "send one text message to NUMBER through the sender\n"
     "set in ZARVIK.CFG (code 123456) and tell the result;\n"
     "exit code 0 when it was sent, 1 otherwise"},
    {"--report", "[LOGFILE...]",
     "how the runs in the log ended, per day and in total,\n"
     "and who waits for a manual verification; with\n"
     "--since YYYY-MM-DD, --until YYYY-MM-DD, --csv"},
};

constexpr OptionGroup kDoorOptionGroups[] = {
    {"Run options (after / or -, letters in any case)", kRunOptions},
    {"Line options (one of the first four; /UTF8 beside any)", kLineOptions},
    {"For the SysOp (as the first argument)", kSysOpModes},
};

}  // namespace

// The span views a static array, so it stays valid for the whole run.
std::span<const OptionGroup> DoorOptionGroups() {
  return kDoorOptionGroups;
}

std::string WithTrailingSeparator(std::string text) {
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
    // Skipped: anything not starting with / or -, and a lone / or -.
    if (parameter.size() < 2 || (parameter[0] != '/' && parameter[0] != '-')) {
      continue;
    }
    const std::string upper = UpperCase(parameter);
    // Only the first argument's second letter is checked, so /LOCAL given first also selects local
    // mode; /L given later matches no option and is ignored.
    if (upper[1] == 'L' && i == 0) {
      caller.localMode = true;
      caller.homePath.clear();
      continue;
    }
    // The colon must be third: /T:30 and -t:30 give 30 minutes, while /T30 is ignored. The value
    // is taken from the parameter before upper-casing, so a path keeps its case.
    if (upper.size() >= 3 && upper[2] == ':' &&
        std::string_view("DKTBPNI").find(upper[1]) != std::string_view::npos) {
      ApplyOption(upper[1], std::string_view(parameter).substr(3), caller);
    }
  }
}

HomeSearch FindHomePath(const platform::Environment& environment,
                        const platform::FileSystem& fileSystem, std::string_view programPath) {
  // A non-empty ZRVK wins outright, with no message.
  const std::optional<std::string> variable = environment.Get("ZRVK");
  if (variable && !variable->empty()) {
    return {WithTrailingSeparator(Cut(*variable, kPathLength)), {}};
  }
  const std::size_t slash = programPath.find_last_of("/\\");
  // Everything up to the last separator: /opt/door/prog gives /opt/door/; a bare program name
  // gives no directory and skips the file check.
  const std::string programDirectory = slash == std::string_view::npos
                                           ? std::string()
                                           : std::string(programPath.substr(0, slash + 1));
  if (!programDirectory.empty() &&
      FileExists(fileSystem, programDirectory + UpperCase(kProgramName) + ".CFG")) {
    return {programDirectory, std::string(1, kMidDot) + " PathScan: Configuration found on " +
                                  programDirectory + " " + kMidDot};
  }
  // An empty path means the current directory, per CallerValues.
  return {{}, std::string(1, kMidDot) + " ZRVK environment variable not found " + kMidDot};
}

}  // namespace zvk
