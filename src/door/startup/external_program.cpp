/*
 * Runs a configured external command in four stages. ExpandCommandCodes replaces the *-codes in
 * one pass, SplitCommand separates the program from its arguments, FindProgram turns the program
 * into an executable host path, and RunExternal starts it with the terminal handed over and waits
 * for it. ExternalResult records what happened, and Failed and ExternalFailureText judge and word
 * it.
 */
#include "door/startup/external_program.h"

#include <string>

#include "platform/dos_error.h"
#include "platform/process.h"
#include "shared/text_helpers.h"

namespace zvk {

namespace {

// Strips spaces only, not tabs; an all-blank text gives an empty string.
std::string Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) {
    return {};
  }
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// A dot counts as an extension only after the last separator: "EDIT.EXE" gives {"EDIT.EXE",
// "EDIT"}, while "my.dir/EDIT" gives {"my.dir/EDIT", "my.dir/EDIT.COM", "my.dir/EDIT.EXE"}.
std::vector<std::string> Candidates(const std::string& name) {
  const std::size_t lastSeparator = name.find_last_of("/\\");
  const std::size_t dot = name.rfind('.');
  const bool hasExtension =
      dot != std::string::npos && (lastSeparator == std::string::npos || dot > lastSeparator);
  if (hasExtension) {
    return {name, name.substr(0, dot)};
  }
  return {name, name + ".COM", name + ".EXE"};
}

// PATH is split at ':' and empty entries are skipped; each kept entry ends in "/", so
// "/bin::/usr/bin/" gives "/bin/" and "/usr/bin/".
std::vector<std::string> PathDirectories(const platform::Environment& environment) {
  std::vector<std::string> directories;
  const std::string path = GetEnvValue(environment, "PATH");
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = path.find(':', start);
    const std::string entry =
        path.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!entry.empty()) {
      directories.push_back(entry.back() == '/' ? entry : entry + "/");
    }
    if (end == std::string::npos) {
      break;
    }
    start = end + 1;
  }
  return directories;
}

}  // namespace

std::string GetEnvValue(const platform::Environment& environment, std::string_view name) {
  return environment.Get(name).value_or(std::string());
}

std::string ExpandCommandCodes(std::string_view command, const ExternalCodes& codes,
                               const platform::Environment& environment) {
  // One pass over the command: an inserted value is never scanned again, so a
  // value that holds a code stays as it is.
  std::string text;
  for (std::size_t i = 0; i < command.size(); ++i) {
    // code is the letter after a '*', or '\0' when there is no '*' or it is the last character;
    // '\0' and unknown letters fall to the default, which copies one character.
    const char code = i + 1 < command.size() && command[i] == '*' ? command[i + 1] : '\0';
    switch (code) {
      case 'C':
        text += GetEnvValue(environment, "COMSPEC");
        break;
      case 'N':
        text += IntToStr(codes.nodeNumber);
        break;
      case 'B':
        text += IntToStr(codes.lineRate);
        break;
      case 'P':
        text += IntToStr(codes.linePort);
        break;
      case 'T':
        text += IntToStr(codes.minutesLeft);
        break;
      case 'H':
        // A negative descriptor means no line, and then *H inserts nothing.
        if (codes.lineDescriptor >= 0) {
          text += IntToStr(codes.lineDescriptor);
        }
        break;
      case 'M':
      case 'S':
      case 'A':
      case 'V':
        break;
      // continue skips the ++i below, so only this one character is consumed; for "*X" the '*' is
      // copied here and the 'X' on the next pass.
      default:
        text += command[i];
        continue;
    }
    // Steps over the code letter that was just replaced.
    ++i;
  }
  const std::size_t end = text.find_last_not_of(' ');
  // When the text is all blanks, npos makes the result empty.
  text.resize(end == std::string::npos ? 0 : end + 1);
  return text;
}

ExternalCommand SplitCommand(std::string_view expanded) {
  const std::string upper = UpperCase(expanded);
  // ".COM" is looked for first, so where it appears it ends the program even if ".EXE" comes
  // earlier.
  std::size_t programEnd = upper.find(".COM");
  if (programEnd == std::string::npos) {
    programEnd = upper.find(".EXE");
  }
  if (programEnd != std::string::npos) {
    programEnd += 4;
  } else {
    // Without an extension, the program ends at the first blank after any leading blanks: "  vim
    // -x" ends at 5, and Trim gives "vim".
    const std::size_t start = expanded.find_first_not_of(' ');
    programEnd = start == std::string_view::npos ? expanded.size() : expanded.find(' ', start);
    if (programEnd == std::string_view::npos) {
      programEnd = expanded.size();
    }
  }
  return {Trim(expanded.substr(0, programEnd)), SplitCommandWords(expanded.substr(programEnd))};
}

std::optional<std::string> FindProgram(std::string name, const platform::Environment& environment,
                                       const platform::FileSystem& fileSystem) {
  // An empty name falls back to COMSPEC; with that unset too, nothing is found.
  if (name.empty()) {
    name = GetEnvValue(environment, "COMSPEC");
    if (name.empty()) {
      return std::nullopt;
    }
  }
  // A trailing dot is dropped, so "EDIT." gets the ".COM" and ".EXE" candidates.
  if (name.back() == '.') {
    name.pop_back();
  }
  const std::vector<std::string> candidates = Candidates(name);
  const bool hasDirectory = name.find_first_of("/\\") != std::string::npos;
  // With a directory in the name, the empty prefix leaves it as given; otherwise "./" is searched
  // first, then PATH in its order.
  std::vector<std::string> directories{hasDirectory ? "" : "./"};
  if (!hasDirectory) {
    for (const std::string& directory : PathDirectories(environment)) {
      directories.push_back(directory);
    }
  }
  // Every candidate is tried in one directory before the next directory is searched.
  for (const std::string& directory : directories) {
    for (const std::string& candidate : candidates) {
      const std::string hostPath = fileSystem.HostPath(directory + candidate);
      if (platform::IsExecutableFile(hostPath)) {
        return hostPath;
      }
    }
  }
  return std::nullopt;
}

bool ExternalResult::Failed() const {
  return outcome != Outcome::kRan || end.signal != 0 || end.exitStatus != 0;
}

std::string ExternalFailureText(const ExternalResult& result) {
  switch (result.outcome) {
    case ExternalResult::Outcome::kNotFound:
      return "not found";
    case ExternalResult::Outcome::kNotStarted:
      return "could not be started (" + platform::DosErrorText(result.startError) + ")";
    case ExternalResult::Outcome::kRan:
      break;
  }
  // A signal is reported before the exit status.
  if (result.end.signal != 0) {
    return "ended by signal " + std::to_string(result.end.signal);
  }
  if (result.end.exitStatus != 0) {
    return "ended with exit status " + std::to_string(result.end.exitStatus);
  }
  return {};
}

namespace {

// The SysOp's terminal goes to the child for its run and comes back however
// the run ends.
class TerminalHandedOver {
 public:
  explicit TerminalHandedOver(const ChildHandOver& handOver) : handOver_(handOver) {
    if (handOver_.beforeChild) {
      handOver_.beforeChild();
    }
  }
  // The destructor hands the terminal back even when Start or WaitForEnd throws.
  ~TerminalHandedOver() {
    if (handOver_.afterChild) {
      handOver_.afterChild();
    }
  }
  TerminalHandedOver(const TerminalHandedOver&) = delete;
  TerminalHandedOver& operator=(const TerminalHandedOver&) = delete;

 private:
  // Only a reference is held: the ChildHandOver must outlive this object.
  const ChildHandOver& handOver_;
};

}  // namespace

ExternalResult RunExternal(std::string_view command, const ExternalCodes& codes,
                           const platform::Environment& environment,
                           const platform::FileSystem& fileSystem, const std::vector<int>& inherit,
                           const ChildHandOver& handOver) {
  ExternalResult result;
  result.commandLine = ExpandCommandCodes(command, codes, environment);
  const ExternalCommand split = SplitCommand(result.commandLine);
  const std::optional<std::string> program = FindProgram(split.program, environment, fileSystem);
  // An unresolved program returns before the terminal is handed over, with outcome left at its
  // default kNotFound.
  if (!program) {
    return result;
  }
  const TerminalHandedOver handedOver(handOver);
  platform::ChildProcess child;
  result.startError = child.Start(*program, split.arguments, environment, inherit);
  if (result.startError == platform::dos::kOk) {
    result.outcome = ExternalResult::Outcome::kRan;
    result.end = child.WaitForEnd();
  } else {
    // A file-not-found error from Start is reported like a program the search did not find.
    result.outcome = result.startError == platform::dos::kFileNotFound
                         ? ExternalResult::Outcome::kNotFound
                         : ExternalResult::Outcome::kNotStarted;
  }
  return result;
}

}  // namespace zvk
