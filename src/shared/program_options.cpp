/*
 * Builds the --help and --version texts from a ProgramDescription and prints one of them when it
 * is the first argument. HelpText first measures the option forms of the program's own groups to
 * choose one column. That column is shared by every group and by the standard options, and
 * OptionLines lays out each list with it.
 */
#include "shared/program_options.h"

#include <algorithm>
#include <cstdio>

namespace zvk {

std::string VersionText(const ProgramDescription& program) {
  return std::string(program.name) + " " + std::string(program.version) + "\n";
}

namespace {

constexpr std::size_t kMinimumColumn = 13;

std::string OptionForm(const OptionHelp& help) {
  std::string form(help.option);
  if (!help.argument.empty()) {
    // An option ending in ':' takes its argument directly: "/D:" with "path" gives "/D:path",
    // while "--import" with "FILE" gives "--import FILE".
    form += (help.option.ends_with(':') ? "" : " ") + std::string(help.argument);
  }
  return form;
}

std::string OptionLines(std::span<const OptionHelp> options, std::size_t column) {
  std::string text;
  for (const OptionHelp& help : options) {
    const std::string form = OptionForm(help);
    // The column is at least each measured form's size plus 2. With the minimum of 13 it also
    // exceeds "--version", so the padding count never goes below zero.
    text += "  " + form + std::string(column - form.size(), ' ');
    std::string_view meaning = help.meaning;
    for (std::size_t end = meaning.find('\n'); end != std::string_view::npos;
         end = meaning.find('\n')) {
      // Each further line of the meaning starts with column + 2 spaces, the two leading spaces
      // plus the padded form, so continuation lines align under the first.
      text += std::string(meaning.substr(0, end)) + "\n" + std::string(column + 2, ' ');
      meaning.remove_prefix(end + 1);
    }
    text += std::string(meaning) + "\n";
  }
  return text;
}

}  // namespace

std::string HelpText(const ProgramDescription& program) {
  std::size_t column = kMinimumColumn;
  for (const OptionGroup& group : program.options) {
    for (const OptionHelp& help : group.options) {
      column = std::max(column, OptionForm(help).size() + 2);
    }
  }
  const std::string synopsis =
      program.synopsis.empty() ? std::string() : " " + std::string(program.synopsis);
  std::string text =
      "Usage: " + std::string(program.name) + synopsis + "\n" + std::string(program.usage);
  for (const OptionGroup& group : program.options) {
    text += std::string(group.title) + ":\n" + OptionLines(group.options, column) + "\n";
  }
  return text + OptionLines(kStandardOptions, column);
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
  // A failed flush of standard output gives exit code 1 instead of 0.
  return std::fflush(stdout) == 0 ? 0 : 1;
}

std::optional<int> AnswerStandardOptions(int argc, char** argv, const ProgramDescription& program) {
  return AnswerStandardOptions(std::vector<std::string>(argv + 1, argv + argc), program);
}

}  // namespace zvk
