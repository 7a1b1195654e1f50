/*
 * Runs ImportLocalPrefixes over a set of list files in a scratch directory and checks the table it
 * leaves by reading it back as match and replacement pairs. Each case gives the list text, or none
 * for a missing file, plus the records that must lead the table and how many records the table
 * holds. A separate test holds the old table open for reading during an import. That reader must
 * still see the old bytes while the file by that name gets the new table.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "config/local_prefix_import.h"
#include "platform/file_system.h"
#include "platform/support/scratch_dir.h"
#include "shared/local_call_table.h"

namespace zvk::config {
namespace {

using Records = std::vector<std::pair<std::string, std::string>>;

// The expected table is leading padded with empty pairs up to count.
struct ImportCase {
  const char* name;
  std::optional<std::string> list;  // none: no list file at all
  Records leading;                  // the records the list gives, in order
  std::size_t count;                // records in the table afterwards
};

// Test names and messages show the case by its name, not its bytes.
void PrintTo(const ImportCase& c, std::ostream* out) {
  *out << c.name;
}

Records ReadTable(const platform::FileSystem& fileSystem, std::string_view path) {
  Records records;
  for (const auto& entry : ReadLocalCallEntries(fileSystem, path)) {
    records.emplace_back(entry.LocalMatch(), entry.LocalReplace());
  }
  return records;
}

// This is 304 characters; cut to 255, it leaves 251 sevens after "555 ".
const std::string kLongLine = "555 " + std::string(300, '7');

// Shorter lists still give 15 records. "9 9" plus 16 newlines makes 16 lines, so that table holds
// 16 records.
const ImportCase kCases[] = {
    {"Examples",
     "555 555\r\n416-555=1-416-555\r\n555,9-555 (downtown)\r\n; remark 123\r\nDowntown 555\r\n"
     "555\r\n",
     {{"555", "555"}, {"416-555", "1-416-555"}, {"555", "9-555"}, {"", "555"}, {"555", ""}},
     15},
    {"EmptyFile", "", {}, 15},
    {"ThreeUsableLines", "1\n;x\n2 2\n3=3\n", {{"1", ""}, {"2", "2"}, {"3", "3"}}, 15},
    {"EmptyLineGivesEmptyRecord", "1\n\n2\n", {{"1", ""}, {"", ""}, {"2", ""}}, 15},
    {"LineLongerThan255", kLongLine + "\n1 1\n", {{"555", std::string(251, '7')}, {"1", "1"}}, 15},
    {"MatchCutTo100", std::string(120, '5') + "=1", {{std::string(100, '5'), "1"}}, 15},
    {"MissingFile", std::nullopt, {}, 0},
    {"MoreThanAPage", "9 9" + std::string(16, '\n'), {{"9", "9"}}, 16},
};

class PrefixImportTest : public ::testing::TestWithParam<ImportCase> {
 protected:
  test::ScratchDir scratch_;
  platform::FileSystem fs_;
};

TEST_P(PrefixImportTest, BuildsTheTableFromTheList) {
  const ImportCase& c = GetParam();
  const std::string table = scratch_ / "LOCDIAL.DAT";
  // Two 512-byte records of 'o' which a missing list must leave untouched.
  const std::string old(512 * 2, 'o');
  scratch_.Write("LOCDIAL.DAT", old);
  if (c.list) {
    scratch_.Write("prefixes.txt", *c.list);
  }
  // The list is written in lower case and named in upper case, so the import must find it whatever
  // its case.
  const bool imported = ImportLocalPrefixes(fs_, scratch_ / "PREFIXES.TXT", table);
  EXPECT_EQ(imported, c.list.has_value());
  if (!c.list) {
    EXPECT_EQ(scratch_.Read("LOCDIAL.DAT"), old);
    return;
  }
  Records expected = c.leading;
  expected.resize(c.count);
  EXPECT_EQ(ReadTable(fs_, table), expected);
  // Only the table and the list may remain.
  EXPECT_EQ(fs_.Search(scratch_ / "*.*", 0).size(), 2u) << "no scratch file is left behind";
}

std::string CaseName(const ::testing::TestParamInfo<ImportCase>& tested) {
  return tested.param.name;
}

INSTANTIATE_TEST_SUITE_P(Lists, PrefixImportTest, ::testing::ValuesIn(kCases), CaseName);

TEST(PrefixImportReplaceTest, AReaderOfTheOldTableKeepsSeeingItWhole) {
  test::ScratchDir scratch;
  const platform::FileSystem fs;
  const std::string old(512, 'o');
  scratch.Write("LOCDIAL.DAT", old);
  scratch.Write("list.txt", "1 1\n");
  // Opened before the import, so it holds the old file.
  platform::File reader;
  ASSERT_EQ(fs.Open(scratch / "LOCDIAL.DAT", platform::Access::kRead,
                    platform::Disposition::kOpenExisting, reader),
            platform::dos::kOk);
  ASSERT_TRUE(ImportLocalPrefixes(fs, scratch / "list.txt", scratch / "LOCDIAL.DAT"));
  std::string seen(1024, '\0');
  std::size_t got = 0;
  ASSERT_EQ(reader.Read(seen.data(), seen.size(), got), platform::dos::kOk);
  seen.resize(got);
  EXPECT_EQ(seen, old);
  // 15 records of 512 bytes each.
  EXPECT_EQ(scratch.Read("LOCDIAL.DAT").size(), 15u * 512);
}

}  // namespace
}  // namespace zvk::config
