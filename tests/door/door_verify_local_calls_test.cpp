/*
 * Checks ClassifyNumber, which reads a local-call table from a file and decides whether a callback
 * number is local and what string the modem should dial. Each parameterised case writes a table
 * image into a scratch directory, classifies one number against it, and compares the local flag,
 * the dial string and the number as recorded. A separate test covers a truncated table file and a
 * missing one.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "door/support/door_board_builder.h"
#include "door/verify/local_calls.h"
#include "platform/file_system.h"
#include "platform/support/scratch_dir.h"
#include "shared/io_error.h"

namespace zvk {
namespace {

using test::LocalCall;

struct LocalCase {
  std::string name;
  std::vector<LocalCall> table;
  std::string number;
  bool local;
  std::string dialled;  // the form the modem dials
};

// The long-distance prefix of these tables.
constexpr char kPrefix[] = "1-";

// Test names and messages show the case by its name, not its bytes.
void PrintTo(const LocalCase& c, std::ostream* out) {
  *out << c.name;
}

class ClassifyNumberTest : public ::testing::TestWithParam<LocalCase> {
 protected:
  test::ScratchDir scratch_;
  platform::FileSystem fileSystem_;
};

// A matching entry's replacement takes the place of the matched start, so 416-555-1234 with entry
// {416-, ""} dials 555-1234. A number no entry matches gets kPrefix in front instead.
TEST_P(ClassifyNumberTest, MatchesTheStartOfTheNumberAndRewritesIt) {
  const LocalCase& c = GetParam();
  scratch_.Write("locdial.dat", test::LocalCallTableImage(c.table));
  const CallbackNumber number =
      ClassifyNumber(fileSystem_, scratch_ / "LOCDIAL.DAT", c.number, kPrefix);
  EXPECT_EQ(number.local, c.local);
  EXPECT_EQ(number.toDial, c.dialled);
  // The number as entered is kept unchanged whatever the outcome.
  EXPECT_EQ(number.asRecorded, c.number);
}

// A 100-character replacement, longer than the 80-character cap on the dial string.
const std::string kLongReplace(100, '7');

// Long-distance numbers obey the same cap: 1- plus 79 nines is 81 characters, so it is cut to 1-
// plus 78 nines. The name generator labels each test by its case name.
INSTANTIATE_TEST_SUITE_P(
    Tables, ClassifyNumberTest,
    ::testing::Values(
        LocalCase{"FirstEntryWins",
                  {{"416-", ""}, {"416-555", "9-555"}},
                  "416-555-1234",
                  true,
                  "555-1234"},
        LocalCase{"LaterEntryWhenEarlierDoNotMatch",
                  {{"905-", "1-905-"}, {"416-555", "9-555"}},
                  "416-555-1234",
                  true,
                  "9-555-1234"},
        LocalCase{
            "MatchOnlyAtTheStart", {{"555", "9-555"}}, "416-555-1234", false, "1-416-555-1234"},
        LocalCase{"EmptyMatchNeverMatches",
                  {{"", "1-"}, {"", ""}},
                  "416-555-1234",
                  false,
                  "1-416-555-1234"},
        LocalCase{"MatchLongerThanTheNumber",
                  {{"416-555-1234-5", ""}},
                  "416-555-1234",
                  false,
                  "1-416-555-1234"},
        LocalCase{"WholeNumberMatched", {{"416-555-1234", "100"}}, "416-555-1234", true, "100"},
        LocalCase{"CaseSensitive", {{"abc", ""}}, "ABC-555", false, "1-ABC-555"},
        LocalCase{"EmptyTable", {}, "416-555-1234", false, "1-416-555-1234"},
        LocalCase{
            "RewriteCutTo80", {{"416-", kLongReplace}}, "416-555-1234", true, std::string(80, '7')},
        LocalCase{"LongDistanceCutTo80",
                  {{"416-", ""}},
                  std::string(79, '9'),
                  false,
                  "1-" + std::string(78, '9')}),
    [](const auto& paramInfo) { return paramInfo.param.name; });

TEST(ClassifyNumberFileTest, PartialRecordIsIgnoredAndMissingTableThrows) {
  test::ScratchDir scratch;
  platform::FileSystem fileSystem;
  const std::vector<LocalCall> table = {{"905-", ""}, {"416-", ""}};
  // The second record lacks its last byte: it is no entry.
  scratch.Write("LOCDIAL.DAT", test::LocalCallTableImage(table).substr(0, 1023));
  // Only the first record, 905-, is whole, and it does not match 416-555-1234, so the number is
  // long distance.
  EXPECT_FALSE(ClassifyNumber(fileSystem, scratch / "LOCDIAL.DAT", "416-555-1234", kPrefix).local);

  try {
    ClassifyNumber(fileSystem, scratch / "NOWHERE/LOCDIAL.DAT", "416-555-1234", kPrefix);
    FAIL() << "a missing table was read";
  } catch (const IoError& error) {
    // Reading a table from a directory that does not exist must raise IoError with error number 3.
    EXPECT_EQ(error.Number(), 3);
  }
}

}  // namespace
}  // namespace zvk
