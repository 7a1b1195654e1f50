// Running the BBS's external message editor while the caller stays on line.
//
// The configured command line is expanded (*N node, *B line rate, *P port,
// *T minutes left, *C the COMSPEC variable, *H the descriptor number of the
// caller's line; *M *S *A *V removed), split into
// the program and its arguments, and the program is started directly, with no
// shell: nothing in the expanded text is interpreted. The child inherits the
// caller's line under the same descriptor numbers and the door waits for it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/process.h"

namespace zvk {

struct ExternalCodes {
  int nodeNumber = 1;
  int lineRate = 0;
  int linePort = 0;
  int minutesLeft = 0;
  int lineDescriptor = -1;  // *H; nothing when there is no line
};

struct ExternalCommand {
  std::string program;
  std::vector<std::string> arguments;  // without the program itself
};

// Replaces the codes; trailing blanks removed.
std::string ExpandCommandCodes(std::string_view command, const ExternalCodes& codes,
                               const platform::Environment& environment);

// The program is the text up to and including ".COM" or ".EXE" (found in any
// letter case); a command with neither, as Linux programs are named, ends its
// program at the first blank. The rest is split at blanks into arguments; a
// double-quoted part is one argument.
ExternalCommand SplitCommand(std::string_view expanded);

// The host path of the program: a name holding "/" or "\" is taken as given,
// otherwise the current directory and then each PATH directory are searched.
// A name with an extension is tried as given and, on Linux, without its DOS
// extension; a name without one as given, then with ".COM" and ".EXE". Only
// executable regular files count. An empty name means COMSPEC.
std::optional<std::string> FindProgram(std::string name, const platform::Environment& environment,
                                       const platform::FileSystem& fileSystem);

// The value of an environment variable, the name compared without regard to
// case; empty when unset.
std::string GetEnvValue(const platform::Environment& environment, std::string_view name);

// Called around the child's run, so the console can hand the terminal over
// (cooked mode, screen restored) and take it back afterwards.
struct ChildHandOver {
  std::function<void()> beforeChild;
  std::function<void()> afterChild;
};

// What became of one run.
struct ExternalResult {
  enum class Outcome { kRan, kNotFound, kNotStarted };
  Outcome outcome = Outcome::kNotFound;
  std::string commandLine;            // as run: the codes replaced
  platform::DosError startError = 0;  // kNotStarted: why
  platform::ChildEnd end{};           // kRan: how the program ended

  // The program did not run, or it ended by a signal or with an exit status
  // other than 0.
  bool Failed() const;
};

// Why a failed run failed, for the SysOp: "not found", "could not be started
// (access denied)", "ended with exit status 3", "ended by signal 9"; empty when
// it did not fail.
std::string ExternalFailureText(const ExternalResult& result);

// Expands, splits, finds and runs the command, waiting for it to end.
// inherit lists the descriptors the child keeps (the caller's line).
ExternalResult RunExternal(std::string_view command, const ExternalCodes& codes,
                           const platform::Environment& environment,
                           const platform::FileSystem& fileSystem, const std::vector<int>& inherit,
                           const ChildHandOver& handOver = {});

}  // namespace zvk
