/*
 * Sorts the command line into the SysOp's modes or a normal door run. RunSysOpMode returns an exit
 * code when it handled the arguments itself, or nothing when the door should run with them.
 * Standard options are answered first, then "--check", "--report" and "--show" are recognised only
 * as the first argument. Each mode writes to standard output, and usage errors go to standard
 * error.
 */
#include "door/sysop_modes.h"

#include <iostream>

#include "door/door_context.h"
#include "door/installation_check.h"
#include "door/log_report.h"
#include "door/record_show.h"
#include "platform/environment.h"
#include "shared/program_options.h"

namespace zvk {

namespace {

// The help text given to AnswerStandardOptions through kDoor. The run options it lists are the
// ones "--check" passes on to CheckInstallation.
constexpr std::string_view kUsage =
    "The call-back verification door: started by the BBS with a caller on line.\n"
    "\n"
    "Run options (after / or -, letters in any case):\n"
    "  /L           local mode, when given first: the SysOp's screen and keyboard\n"
    "  /D:path      directory of the drop files (DORINFO1.DEF, EXITINFO.BBS)\n"
    "  /T:minutes   minutes left   /B:rate  line rate in bit/s (0 = no line)\n"
    "  /P:port      port number    /N:node  node number (DORINFOn.DEF)\n"
    "  /STDIO       the caller on standard input and output (the default)\n"
    "  /SOCKET:n    the caller on the socket the BBS passes as descriptor n\n"
    "  /DEVICE:path the caller on a serial device, e.g. /DEVICE:/dev/ttyS0\n"
    "  /MODEM:path  the caller on a device named as a modem (a virtual modem on a pty)\n"
    "\n"
    "For the SysOp:\n"
    "  --check [run options]  tell what a run with these options would find,\n"
    "                         without opening the line or changing any file;\n"
    "                         exit code 0 when a run would start, 1 otherwise\n"
    "  --show FILE            print EXITINFO.BBS, USERS.BBS, DIALED.DAT, LOCDIAL.DAT,\n"
    "                         a Hudson base (its directory) or a JAM base as text\n"
    "  --report [--since YYYY-MM-DD] [--until YYYY-MM-DD] [--csv] [LOGFILE...]\n"
    "                         how the runs in the log ended, per day and in total,\n"
    "                         and who waits for a manual verification\n";

// Describes the program to AnswerStandardOptions; the version is the same kProgramVersion that the
// installation check reports for ZARVIK.CFG.
const ProgramDescription kDoor{
    .name = "ZARVIK",
    .version = kProgramVersion,
    .usage = kUsage,
    .synopsis = "[/L] [/D:dropdir] [/T:n] [/B:n] [/P:n] [/N:n] [line option]",
};

// Drops "--report" itself and passes the rest, such as "--since", "--csv" or log file names, to
// RunLogReport, whose return value becomes the exit code.
int ReportMode(const std::vector<std::string>& arguments, const platform::FileSystem& fileSystem,
               const platform::Environment& environment, std::string_view programPath) {
  const std::vector<std::string> reportArguments(arguments.begin() + 1, arguments.end());
  return RunLogReport(reportArguments, fileSystem, environment, programPath, std::cout, std::cerr);
}

}  // namespace

std::optional<int> RunSysOpMode(const std::vector<std::string>& arguments,
                                const platform::FileSystem& fileSystem,
                                const platform::Environment& environment,
                                std::string_view programPath) {
  // Tried before any mode, so the options AnswerStandardOptions answers take effect even when
  // other arguments follow.
  if (const std::optional<int> answered = AnswerStandardOptions(arguments, kDoor)) {
    return answered;
  }
  // An empty command line is a normal door run.
  if (arguments.empty()) {
    return std::nullopt;
  }
  if (arguments[0] == "--check") {
    // The options after "--check" are parsed as a run would parse them.
    const std::vector<std::string> runOptions(arguments.begin() + 1, arguments.end());
    return CheckInstallation(fileSystem, environment, runOptions, programPath, std::cout);
  }
  if (arguments[0] == "--report") {
    return ReportMode(arguments, fileSystem, environment, programPath);
  }
  if (arguments[0] == "--show") {
    // Anything but exactly one file name is refused with exit code 2, which is distinct from the 0
    // or 1 that "--check" returns.
    if (arguments.size() != 2) {
      std::cerr << "Usage: ZARVIK --show FILE\n";
      return 2;
    }
    return ShowFile(fileSystem, arguments[1], std::cout);
  }
  // An unknown first argument is not an error here: the door runs and reads it as a run option.
  return std::nullopt;
}

}  // namespace zvk
