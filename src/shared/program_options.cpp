#include "shared/program_options.h"

#include <cstdio>

namespace zvk {

std::string VersionText(const ProgramDescription& program) {
  return std::string(program.name) + " " + std::string(program.version) + "\n";
}

std::string HelpText(const ProgramDescription& program) {
  const std::string synopsis =
      program.synopsis.empty() ? std::string() : " " + std::string(program.synopsis);
  return "Usage: " + std::string(program.name) + synopsis + "\n" + std::string(program.usage) +
         "  --help       show this help and exit\n"
         "  --version    show the version and exit\n";
}

std::optional<int> AnswerStandardOptions(const std::vector<std::string>& arguments,
                                         const ProgramDescription& program) {
  if (arguments.empty()) {
    return std::nullopt;
  }
  std::string text;
  if (arguments[0] == "--help") {
    text = HelpText(program);
  } else if (arguments[0] == "--version") {
    text = VersionText(program);
  } else {
    return std::nullopt;
  }
  std::fputs(text.c_str(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

std::optional<int> AnswerStandardOptions(int argc, char** argv, const ProgramDescription& program) {
  return AnswerStandardOptions(std::vector<std::string>(argv + 1, argv + argc), program);
}

}  // namespace zvk
