// The GNU long options every program of the package answers before it looks at
// its own command line: --help and --version.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shared/product.h"

namespace zvk {

// One line of a program's table of options: the table --help prints, and
// the one the manual pages and the guide are checked against.
struct OptionHelp {
  std::string_view option;    // as written, without its argument: "/D:", "/L", "--check"
  std::string_view argument;  // "path", "[run options]"; empty for none
  std::string_view meaning;   // lines after the first end in "\n" and are indented
};

struct OptionGroup {
  std::string_view title;  // e.g. "Run options (after / or -, letters in any case)"
  std::span<const OptionHelp> options;
};

// The options every program of the package answers.
inline constexpr OptionHelp kStandardOptions[] = {
    {"--help", "", "show this help and exit"},
    {"--version", "", "show the version and exit"},
};

struct ProgramDescription {
  std::string_view name;      // as typed, e.g. "ZARVIK"
  std::string_view version;   // e.g. "0.50"
  std::string_view usage;     // the --help text after the "Usage:" line, lines ending in "\n"
  std::string_view synopsis;  // what follows the name on the "Usage:" line
  std::span<const OptionGroup> options = {};  // printed after usage, before kStandardOptions
};

// The configuration utility's answers; its main calls
//   if (auto code = AnswerStandardOptions(argc, argv, kConfigUtilityProgram)) return *code;
inline constexpr ProgramDescription kConfigUtilityProgram{
    .name = "ZVKCFG",
    .version = kProgramVersion,
    .usage =
        "The configuration utility of the ZARVIK door. Run it in the door's home\n"
        "directory: it edits ZARVIK.CFG and LOCDIAL.DAT there, creating both (with\n"
        "defaults and the site data of $RA/CONFIG.RA) when ZARVIK.CFG is missing.\n"
        "Without options it opens its full-screen menus; the options below work\n"
        "without a terminal, for scripts.\n"
        "\n"
        "  --export [FILE]          write the configuration as INI text (UTF-8) to\n"
        "                           FILE, or to standard output\n"
        "  --import FILE            read such a file (\"-\": standard input); keys left\n"
        "                           out keep their values\n"
        "  --get KEY [KEY...]       print values (KEY or KEY[n], as in the export)\n"
        "  --set KEY=VALUE [...]    check and store values (KEY[n]=VALUE: one element)\n"
        "  --export-locdial [FILE]  write LOCDIAL.DAT as a local prefix list\n"
        "  --import-locdial FILE    rebuild LOCDIAL.DAT from a local prefix list\n"
        "\n"
        "Exit status: 0 done, 1 bad input (nothing was written), 2 file error.\n"
        "\n",
    .synopsis =
        "[--export [FILE] | --import FILE | --get KEY... | --set KEY=VALUE... |\n"
        "              --export-locdial [FILE] | --import-locdial FILE]",
};

// When the first argument is --help or --version, writes the answer on
// standard output and returns the exit code (0); otherwise returns nothing and
// the program goes on with its own options.
std::optional<int> AnswerStandardOptions(const std::vector<std::string>& arguments,
                                         const ProgramDescription& program);
// The same for main's own argc and argv, so a program needs one line.
std::optional<int> AnswerStandardOptions(int argc, char** argv, const ProgramDescription& program);

// The texts the options write, for tests and manual pages.
std::string VersionText(const ProgramDescription& program);
std::string HelpText(const ProgramDescription& program);

}  // namespace zvk
