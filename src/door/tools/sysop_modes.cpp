#include "door/tools/sysop_modes.h"

#include <iostream>

#include "door/startup/command_line.h"
#include "door/startup/door_context.h"
#include "door/tools/installation_check.h"
#include "door/tools/log_report.h"
#include "door/tools/record_show.h"
#include "platform/environment.h"
#include "shared/program_options.h"

namespace zvk {

namespace {

constexpr std::string_view kUsage =
    "The call-back verification door: started by the BBS with a caller on line.\n"
    "\n";

const ProgramDescription kDoor{
    .name = "ZARVIK",
    .version = kProgramVersion,
    .usage = kUsage,
    .synopsis = kDoorSynopsis,
    .options = DoorOptionGroups(),
};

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
  if (const std::optional<int> answered = AnswerStandardOptions(arguments, kDoor)) {
    return answered;
  }
  if (arguments.empty()) {
    return std::nullopt;
  }
  if (arguments[0] == "--check") {
    const std::vector<std::string> runOptions(arguments.begin() + 1, arguments.end());
    return CheckInstallation(fileSystem, environment, runOptions, programPath, std::cout);
  }
  if (arguments[0] == "--report") {
    return ReportMode(arguments, fileSystem, environment, programPath);
  }
  if (arguments[0] == "--show") {
    if (arguments.size() != 2) {
      std::cerr << "Usage: ZARVIK --show FILE\n";
      return 2;
    }
    return ShowFile(fileSystem, arguments[1], std::cout);
  }
  return std::nullopt;
}

}  // namespace zvk
