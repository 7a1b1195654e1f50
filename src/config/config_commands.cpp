/*
 * Maps ZVKCFG's command-line options to handlers. Each handler reads the configuration state,
 * changes a copy of the record and writes it back only when all input was accepted.
 * RunConfigCommand finds the first argument in kCommands and passes the full argument list, option
 * included, with a Context bundling file system, environment, directory and streams. Handlers
 * report a wrong command line by throwing UsageError and file trouble as IoError, which become
 * exit codes 1 and 2.
 */
#include "config/config_commands.h"

#include <istream>
#include <iterator>
#include <ostream>

#include "config/config_text.h"
#include "config/local_prefix_import.h"
#include "config/utility_lifecycle.h"
#include "platform/write_rules.h"
#include "shared/file_helpers.h"
#include "shared/io_error.h"
#include "shared/local_call_table.h"

namespace zvk::config {

namespace {

using Arguments = std::vector<std::string>;

constexpr std::string_view kPrefix = "ZVKCFG: ";
constexpr std::string_view kStandardStream = "-";

// A wrong command line: what is wrong, for the SysOp, then exit 1.
struct UsageError {
  std::string message;
};

// Holds references only, and lives for a single RunConfigCommand call.
struct Context {
  const platform::FileSystem& files;
  const platform::Environment& environment;
  std::string_view currentDirectory;
  std::istream& in;
  std::ostream& out;
  std::ostream& errors;
};

std::string ReadInput(const Context& context, const std::string& name) {
  if (name == kStandardStream) {
    // "-" takes everything left on standard input. Any other name is resolved through links before
    // it is read.
    return std::string(std::istreambuf_iterator<char>(context.in), {});
  }
  return ReadWholeFile(context.files, platform::FollowLinks(context.files, name));
}

// Text to name (replaced whole), or to standard output for no name or "-".
void WriteOutput(const Context& context, const Arguments& arguments, const std::string& text) {
  // arguments[0] is the option itself, so arguments[1] is the optional output file.
  if (arguments.size() < 2 || arguments[1] == kStandardStream) {
    context.out << text;
    context.out.flush();
    return;
  }
  const platform::WholeFileFailure failure =
      platform::ReplaceFileWhole(context.files, arguments[1], text);
  // A failed replacement is raised through ThrowWriteFailure instead of being returned.
  if (failure.Failed()) {
    ThrowWriteFailure(failure);
  }
}

void ExpectCount(const Arguments& arguments, std::size_t least, std::size_t most,
                 std::string_view form) {
  // The counts include the option, so "--import FILE" needs exactly 2 and "--export" takes 1 or 2.
  if (arguments.size() < least || arguments.size() > most) {
    throw UsageError{"usage: ZVKCFG " + std::string(form)};
  }
}

// The changed record written: over the file, or as the first run's files.
void Store(const Context& context, const ConfigFileState& before, const ConfigRecord& record) {
  // With no file yet, both files are created even if nothing changed. An existing file is
  // rewritten only when the record differs, so a --set that repeats current values leaves it
  // untouched.
  if (!before.exists) {
    CreateConfigFiles(context.files, record);
  } else if (!(record == before.record)) {
    WriteConfigFile(context.files, before.name, record);
  }
}

ConfigFileState ReadState(const Context& context) {
  return ReadConfigState(context.files, context.environment, context.currentDirectory);
}

int Export(const Context& context, const Arguments& arguments) {
  ExpectCount(arguments, 1, 2, "--export [FILE]");
  WriteOutput(context, arguments, ExportConfigText(ReadState(context).record));
  return command_exit::kDone;
}

int Import(const Context& context, const Arguments& arguments) {
  ExpectCount(arguments, 2, 2, "--import FILE");
  // The input is read before the configuration, so a missing import file fails before anything
  // else is looked at.
  const std::string text = ReadInput(context, arguments[1]);
  const ConfigFileState state = ReadState(context);
  ConfigRecord record = state.record;
  const std::vector<TextProblem> problems = ImportConfigText(record, text);
  // Every problem is listed as FILE:LINE: message. Any problem at all means no write, so an import
  // applies whole or not at all.
  for (const TextProblem& problem : problems) {
    context.errors << arguments[1] << ":" << problem.line << ": " << problem.message << "\n";
  }
  if (!problems.empty()) {
    context.errors << kPrefix << "nothing was written\n";
    return command_exit::kBadInput;
  }
  Store(context, state, record);
  return command_exit::kDone;
}

int Get(const Context& context, const Arguments& arguments) {
  ExpectCount(arguments, 2, SIZE_MAX, "--get KEY [KEY...]");
  const ConfigRecord record = ReadState(context).record;
  std::string values;
  // Stops at the first bad key. Values are collected and printed only after every key succeeds, so
  // partial output never appears.
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    std::string problem;
    const std::string value = GetConfigValue(record, arguments[i], problem);
    if (!problem.empty()) {
      context.errors << kPrefix << "--get: " << problem << "\n";
      return command_exit::kBadInput;
    }
    values += value + "\n";
  }
  context.out << values;
  context.out.flush();
  return command_exit::kDone;
}

int Set(const Context& context, const Arguments& arguments) {
  ExpectCount(arguments, 2, SIZE_MAX, "--set KEY=VALUE [KEY=VALUE...]");
  const ConfigFileState state = ReadState(context);
  ConfigRecord record = state.record;
  bool failed = false;
  // Every assignment is tried even after a failure, so all bad ones are reported in one run. They
  // apply in order to the same copy, so a later assignment to the same key wins.
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string problem = SetConfigValue(record, arguments[i]);
    if (!problem.empty()) {
      context.errors << kPrefix << "--set: " << problem << "\n";
      failed = true;
    }
  }
  if (failed) {
    context.errors << kPrefix << "nothing was written\n";
    return command_exit::kBadInput;
  }
  Store(context, state, record);
  return command_exit::kDone;
}

int ExportLocalCalls(const Context& context, const Arguments& arguments) {
  ExpectCount(arguments, 1, 2, "--export-locdial [FILE]");
  std::vector<std::string> warnings;
  const std::string text =
      LocalPrefixListText(ReadLocalCallEntries(context.files, LocalCallTable::kFileName), warnings);
  // Warnings about the table go to errors, but the list is still written.
  for (const std::string& warning : warnings) {
    context.errors << kPrefix << "warning: " << warning << "\n";
  }
  WriteOutput(context, arguments, text);
  return command_exit::kDone;
}

int ImportLocalCalls(const Context& context, const Arguments& arguments) {
  ExpectCount(arguments, 2, 2, "--import-locdial FILE");
  // A false result is reported as a missing file, giving exit code 2.
  if (!ImportLocalPrefixes(context.files, arguments[1], LocalCallTable::kFileName)) {
    throw IoError(platform::FollowLinks(context.files, arguments[1]), runtime_error::kFileNotFound,
                  "cannot open", "file not found");
  }
  return command_exit::kDone;
}

using Command = int (*)(const Context&, const Arguments&);

struct NamedCommand {
  std::string_view option;
  Command run;
};

constexpr NamedCommand kCommands[] = {
    {"--export", Export},
    {"--import", Import},
    {"--get", Get},
    {"--set", Set},
    {"--export-locdial", ExportLocalCalls},
    {"--import-locdial", ImportLocalCalls},
};

Command FindCommand(const Arguments& arguments) {
  if (arguments.empty()) {
    return nullptr;
  }
  for (const NamedCommand& command : kCommands) {
    // The first argument must match the option exactly, case included.
    if (arguments.front() == command.option) {
      return command.run;
    }
  }
  return nullptr;
}

}  // namespace

int RunConfigCommand(const Arguments& arguments, const platform::FileSystem& files,
                     const platform::Environment& environment, std::string_view currentDirectory,
                     std::istream& in, std::ostream& out, std::ostream& errors) {
  const Context context{files, environment, currentDirectory, in, out, errors};
  try {
    const Command command = FindCommand(arguments);
    if (command == nullptr) {
      // An empty argument list is reported as the unknown option "".
      throw UsageError{"unknown option \"" + (arguments.empty() ? "" : arguments.front()) +
                       "\" (see ZVKCFG --help)"};
    }
    return command(context, arguments);
  } catch (const UsageError& usage) {
    errors << kPrefix << usage.message << "\n";
    return command_exit::kBadInput;
  } catch (const IoError& error) {
    errors << kPrefix << error.what() << "\n";
    return command_exit::kFileError;
  }
}

}  // namespace zvk::config
