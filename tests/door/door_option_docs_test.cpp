// The door's table of options is what --help prints; the manual pages, the
// SysOp's guide and the README must name every option in it, so the three
// cannot drift apart again.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "door/startup/command_line.h"
#include "shared/program_options.h"

namespace zvk {
namespace {

// Reads a file from the source tree. A missing file reads as an empty string, which the
// ASSERT_FALSE checks on the door page and the guide catch.
std::string SourceFile(const std::string& name) {
  std::ifstream in(std::string(ZVK_SOURCE_DIR) + "/" + name, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// The tags of a manual page's .TP paragraphs as the reader sees them: the
// font macro dropped, groff's "\-" and "\c" escapes resolved, quotes removed.
std::vector<std::string> ManualPageTags(const std::string& page) {
  std::vector<std::string> tags;
  std::istringstream lines(page);
  bool tagFollows = false;
  // The line after each ".TP" is a tag line. For example, `.B /D:\c` becomes "/D:": the macro word
  // and the "\c" are dropped.
  for (std::string line; std::getline(lines, line);) {
    if (tagFollows) {
      // Cuts off the first word, the font macro. A line with no space gives an empty tag.
      std::string tag = line.substr(std::min(line.find(' '), line.size()));
      std::string plain;
      for (std::size_t i = 0; i < tag.size(); ++i) {
        if (tag[i] == '\\' && i + 1 < tag.size()) {
          // The escaped "\-" becomes "-"; any other escape is dropped whole, with its backslash.
          plain += tag[i + 1] == '-' ? "-" : "";
          ++i;
        } else if (tag[i] != '"' && !(plain.empty() && tag[i] == ' ')) {
          plain += tag[i];
        }
      }
      tags.push_back(plain);
    }
    // Set after the check, so only the line right after ".TP" is read as its tag.
    tagFollows = line == ".TP";
  }
  return tags;
}

std::vector<OptionHelp> AllDoorOptions() {
  std::vector<OptionHelp> options;
  for (const OptionGroup& group : DoorOptionGroups()) {
    options.insert(options.end(), group.options.begin(), group.options.end());
  }
  options.insert(options.end(), std::begin(kStandardOptions), std::end(kStandardOptions));
  return options;
}

// The option must be a whole word at the start of the tag, so "/L" does not match "/LOCAL".
// Options ending in ':' may run straight into their value, as "/N:" does in "/N:node".
bool HasTagFor(const std::vector<std::string>& tags, std::string_view option) {
  return std::ranges::any_of(tags, [option](const std::string& tag) {
    return tag.starts_with(option) &&
           (tag.size() == option.size() || option.ends_with(':') || tag[option.size()] == ' ');
  });
}

TEST(OptionDocsTest, TheManualPagesDescribeEveryOptionOfTheTable) {
  const std::vector<std::string> door = ManualPageTags(SourceFile("docs/man/ZARVIK.1"));
  ASSERT_FALSE(door.empty());
  for (const OptionHelp& help : AllDoorOptions()) {
    EXPECT_TRUE(HasTagFor(door, help.option)) << "ZARVIK.1 has no entry for " << help.option;
  }
  // The utility's page is checked only for the standard options that every program shares.
  const std::vector<std::string> utility = ManualPageTags(SourceFile("docs/man/ZVKCFG.1"));
  for (const OptionHelp& help : kStandardOptions) {
    EXPECT_TRUE(HasTagFor(utility, help.option)) << "ZVKCFG.1 has no entry for " << help.option;
  }
}

TEST(OptionDocsTest, TheGuidesTableOfOptionsHasARowForEveryOption) {
  const std::string guide = SourceFile("docs/sysop-guide.md");
  ASSERT_FALSE(guide.empty());
  for (const OptionHelp& help : AllDoorOptions()) {
    // A row must start a line with "| `" and the option, so a mention in running text does not
    // count.
    EXPECT_NE(guide.find("\n| `" + std::string(help.option)), std::string::npos)
        << "the guide's table of options has no row for " << help.option;
  }
}

TEST(OptionDocsTest, TheHelpTableFitsAnEightyColumnTerminal) {
  const ProgramDescription door{.name = "ZARVIK",
                                .version = "0.50",
                                .usage = "",
                                .synopsis = "",
                                .options = DoorOptionGroups()};
  // Every line of the help text, wrapped or not, must fit in 80 columns.
  std::istringstream lines(HelpText(door));
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(line.size(), 80U) << line;
  }
}

TEST(OptionDocsTest, TheReadmeAndTheGuideShowTheOptionLineOfHelp) {
  // Indented four spaces, so the README and the guide show the option line as a code block.
  const std::string line = "    ZARVIK " + std::string(kDoorSynopsis) + "\n";
  EXPECT_NE(SourceFile("README.md").find(line), std::string::npos) << line;
  EXPECT_NE(SourceFile("docs/sysop-guide.md").find(line), std::string::npos) << line;
  // Every run option that does something is on the line.
  for (const OptionHelp& help : DoorOptionGroups()[0].options) {
    if (help.option != "/K:") {
      EXPECT_NE(kDoorSynopsis.find("[" + std::string(help.option)), std::string_view::npos)
          << help.option << " is missing from the option line";
    }
  }
}

}  // namespace
}  // namespace zvk
