/*
 * Decides at start-up whether the command line asks for a SysOp mode instead of a door run.
 * RunSysOpMode lets AnswerStandardOptions answer from kDoor first, then dispatches on the first
 * argument to the installation check, a test text, the log report or a file description, each
 * giving an exit code. An empty argument list or an unrecognised first argument yields nothing, so
 * the door starts.
 */
#include "door/tools/sysop_modes.h"

#include <iostream>
#include <memory>

#include "door/startup/command_line.h"
#include "door/startup/door_context.h"
#include "door/tools/installation_check.h"
#include "door/tools/log_report.h"
#include "door/tools/record_show.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "shared/config_record.h"
#include "shared/program_options.h"
#include "texting/international_number.h"
#include "texting/text_sender.h"
#include "texting/text_settings.h"
#include "texting/text_template.h"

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

// Drops the "--report" word itself so RunLogReport sees only its own options and files; the report
// goes to standard output and errors to standard error.
int ReportMode(const std::vector<std::string>& arguments, const platform::FileSystem& fileSystem,
               const platform::Environment& environment, std::string_view programPath) {
  const std::vector<std::string> reportArguments(arguments.begin() + 1, arguments.end());
  return RunLogReport(reportArguments, fileSystem, environment, programPath, std::cout, std::cerr);
}

// The code in a test text: no caller waits for it.
constexpr std::string_view kTestCode = "123456";

// Sends one text with the configured sender, so the SysOp sees a set-up work
// (or why not) before a caller depends on it.
int SendTestMode(const std::vector<std::string>& arguments, const platform::FileSystem& fileSystem,
                 const platform::Environment& environment, std::string_view programPath) {
  // Exactly one argument must follow --send-test, the number; anything else is a usage error with
  // exit code 2.
  if (arguments.size() != 2) {
    std::cerr << "Usage: ZARVIK --send-test NUMBER\n";
    return 2;
  }
  // The configuration file is the program name plus ".Cfg" in the home directory FindHomePath
  // finds.
  const HomeSearch home = FindHomePath(environment, fileSystem, programPath);
  const std::string configName = home.homePath + kProgramName + ".Cfg";
  ConfigRecord config;
  // Each failure below prints one "Not sent" line to standard output and returns 1, so the SysOp
  // learns the first step that stops the text.
  if (config.Load(fileSystem, configName).status != ConfigLoadStatus::kOk) {
    std::cout << "Not sent: " << fileSystem.HostPath(configName)
              << " cannot be read; ZARVIK --check tells why.\n";
    return 1;
  }
  const texting::TextSettings settings = texting::TextSettingsFrom(config);
  if (!settings.Enabled()) {
    std::cout << "Not sent: text messages are off (TextSender); choose a sender in ZVKCFG, "
                 "Modem > Text Messages.\n";
    return 1;
  }
  // The typed number is made international under the configured settings; a refused number carries
  // the reason printed below.
  const texting::InternationalNumber number =
      texting::MakeInternationalNumber(arguments[1], settings);
  if (!number.ok()) {
    std::cout << "Not sent: " << number.refusal << ".\n";
    return 1;
  }
  const std::string text = texting::ExpandTextTemplate(settings, config.BbsName(), kTestCode);
  // The destination and the exact text are shown and flushed before the send starts, so they are
  // on screen even if sending stalls or fails.
  std::cout << "Sending to +" << number.digits << " through the "
            << texting::TextSenderName(settings.sender) << " sender: \"" << text << "\"\n"
            << std::flush;
  // The sender gets the clock by reference and is used at once; the clock lives until the function
  // returns.
  const std::unique_ptr<platform::Clock> clock = platform::MakeSystemClock();
  const texting::SendResult result =
      texting::MakeTextSender(settings, *clock)->Send(number.digits, text);
  if (!result.sent) {
    std::cout << "Not sent: " << result.detail << "\n";
    return 1;
  }
  // A non-empty detail from a successful send is shown in brackets after "Sent".
  std::cout << "Sent" << (result.detail.empty() ? "." : " (" + result.detail + ").") << "\n";
  return 0;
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
  // Every argument after --check is passed on as run options.
  if (arguments[0] == "--check") {
    const std::vector<std::string> runOptions(arguments.begin() + 1, arguments.end());
    return CheckInstallation(fileSystem, environment, runOptions, programPath, std::cout);
  }
  if (arguments[0] == "--send-test") {
    return SendTestMode(arguments, fileSystem, environment, programPath);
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
  // An unrecognised first argument is left to the door run.
  return std::nullopt;
}

}  // namespace zvk
