/*
 * Tests AnswerStandardOptions, which answers --help and --version only when one of them is the
 * first argument and returns nullopt for anything else. It also checks the exact help and version
 * texts built from a ProgramDescription.
 */
#include "shared/program_options.h"

#include <gtest/gtest.h>

namespace zvk {
namespace {

const ProgramDescription kProgram{
    .name = "PROG", .version = "1.2", .usage = "Does things.\n", .synopsis = "[/X]"};

TEST(ProgramOptionsTest, HelpAndVersionAreAnsweredOnlyAsTheFirstArgument) {
  EXPECT_EQ(AnswerStandardOptions({"--version"}, kProgram), 0);
  EXPECT_EQ(AnswerStandardOptions({"--help", "/X"}, kProgram), 0);
  for (const std::vector<std::string>& other :
       {std::vector<std::string>{}, {"/X", "--help"}, {"--helpme"}, {"-h"}, {"/L"}}) {
    EXPECT_EQ(AnswerStandardOptions(other, kProgram), std::nullopt);
  }
}

TEST(ProgramOptionsTest, TheTextsNameTheProgramAndBothOptions) {
  EXPECT_EQ(VersionText(kProgram), "PROG 1.2\n");
  EXPECT_EQ(HelpText(kProgram),
            "Usage: PROG [/X]\nDoes things.\n"
            "  --help       show this help and exit\n"
            "  --version    show the version and exit\n");
  // The configuration utility's own description supplies its name and version.
  EXPECT_EQ(VersionText(kConfigUtilityProgram), "ZVKCFG 0.50\n");
}

}  // namespace
}  // namespace zvk
