// The write rules on real files, with a write, sync or lock failing where a
// full disk or a broken lock manager would: appended lines and records go in
// whole or not at all, a file an append creates appears with its first line,
// and a record updated in place is new or old.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/support/faulty_file_calls.h"
#include "platform/support/scratch_dir.h"
#include "platform/write_rules.h"

namespace zvk::platform {
namespace {

class WriteRulesTest : public testing::Test {
 protected:
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(scratch_.Path())) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }
  File OpenForAppend(const std::string& path) {
    File file;
    EXPECT_EQ(files_.Open(path, Access::kAppend, Disposition::kOpenExisting, file), dos::kOk);
    return file;
  }

  test::ScratchDir scratch_;
  test::FaultyFileCalls calls_;
  FileSystem files_{{}, calls_};
};

// The end of the text as other programs may leave it, and what the next lines
// follow.
TEST_F(WriteRulesTest, AppendedLinesFollowAMendedEndOfText) {
  const struct {
    const char* name;
    std::string before;
    std::string after;
  } cases[] = {
      {"empty file", "", "new\r\n"},
      {"ended line", "old\r\n", "old\r\nnew\r\n"},
      {"line without its end", "old", "old\r\nnew\r\n"},
      {"DOS end mark", "old\r\n\x1A", "old\r\nnew\r\n"},
      {"end mark after an unended line", "old\x1A", "old\r\nnew\r\n"},
      {"end mark inside the text stays", "o\x1Ald\r\n", "o\x1Ald\r\nnew\r\n"},
      {"Linux line end", "old\n", "old\nnew\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = scratch_.Write("TEXT.LOG", c.before);
    File file = OpenForAppend(path);
    EXPECT_EQ(AppendWholeLines(file, "new\r\n"), dos::kOk);
    EXPECT_EQ(scratch_.Read("TEXT.LOG"), c.after);
  }
}

TEST_F(WriteRulesTest, AFailedAppendIsCutBackToTheFileAsItWas) {
  const struct {
    const char* name;
    test::FileCall call;
    int error;
    test::Tear tear;
  } cases[] = {
      {"disk full half-way", test::FileCall::kWrite, ENOSPC, test::Tear::kHalf},
      {"disk full before the last byte", test::FileCall::kWrite, ENOSPC, test::Tear::kAllButLast},
      {"I/O error", test::FileCall::kWrite, EIO, test::Tear::kNothing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = scratch_.Write("TEXT.LOG", "old\r\n");
    File file = OpenForAppend(path);
    calls_.FailAt(c.call, {.nth = 1, .error = c.error, .tear = c.tear});
    EXPECT_NE(AppendWholeLines(file, "first new line\r\nsecond\r\n"), dos::kOk);
    calls_.Heal();
    EXPECT_EQ(scratch_.Read("TEXT.LOG"), "old\r\n");
  }
}

// Without a lock the end cannot be held still: the lines still go in one
// write at the end, and nothing is mended or cut.
TEST_F(WriteRulesTest, WithoutLocksTheLinesStillGoInOneWriteAtTheEnd) {
  const std::string path = scratch_.Write("TEXT.LOG", "old");
  File file = OpenForAppend(path);
  calls_.FailAt(test::FileCall::kLock, {.nth = 1, .error = ENOLCK});
  EXPECT_EQ(AppendWholeLines(file, "new\r\n"), dos::kOk);
  EXPECT_EQ(calls_.Failed(test::FileCall::kLock), 1);
  EXPECT_EQ(scratch_.Read("TEXT.LOG"), "oldnew\r\n");
}

// A file the append makes appears with its first lines, or not at all.
TEST_F(WriteRulesTest, AFileAnAppendCreatesAppearsOnlyWithItsFirstLines) {
  const std::string path = scratch_ / "DIALED.DAT";
  for (const test::Tear tear : {test::Tear::kNothing, test::Tear::kHalf}) {
    calls_.FailAt(test::FileCall::kWrite, {.nth = 1, .error = ENOSPC, .tear = tear});
    EXPECT_EQ(AppendWholeLinesTo(files_, path, "Ann\r\n"), dos::kDiskFull);
    calls_.Heal();
    EXPECT_EQ(Names(), std::vector<std::string>{}) << "a file or scratch file was left";
  }
  calls_.FailAt(test::FileCall::kSync, {.nth = 1, .error = EIO});
  EXPECT_NE(AppendWholeLinesTo(files_, path, "Ann\r\n"), dos::kOk);
  calls_.Heal();
  EXPECT_EQ(Names(), std::vector<std::string>{});
  EXPECT_EQ(AppendWholeLinesTo(files_, path, "Ann\r\n"), dos::kOk);
  EXPECT_EQ(AppendWholeLinesTo(files_, path, "Bob\r\n"), dos::kOk);
  EXPECT_EQ(scratch_.Read("DIALED.DAT"), "Ann\r\nBob\r\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"DIALED.DAT"});
}

TEST_F(WriteRulesTest, AppendedRecordsAreWholeAfterATornOneAndAFailedOne) {
  const std::string path = scratch_.Write("ZVKPOST.DAT", std::string("\1\2\3\4\5\6", 6));
  const std::uint8_t record[4] = {9, 8, 7, 6};
  EXPECT_EQ(AppendWholeRecordTo(files_, path, record), dos::kOk);
  EXPECT_EQ(scratch_.Read("ZVKPOST.DAT"), std::string("\1\2\3\4\x9\x8\x7\x6", 8));
  calls_.FailAt(test::FileCall::kWrite, {.nth = 1, .error = ENOSPC, .tear = test::Tear::kHalf});
  EXPECT_EQ(AppendWholeRecordTo(files_, path, record), dos::kDiskFull);
  calls_.Heal();
  EXPECT_EQ(scratch_.Read("ZVKPOST.DAT"), std::string("\1\2\3\4\x9\x8\x7\x6", 8));
}

// A failed write or commit of a record puts the old image back.
TEST_F(WriteRulesTest, ARecordUpdatedInPlaceIsNewOrOld) {
  const std::vector<std::uint8_t> old = {'o', 'l', 'd', '!'};
  const std::vector<std::uint8_t> updated = {'n', 'e', 'w', '!'};
  for (const auto call : {test::FileCall::kWrite, test::FileCall::kSync}) {
    SCOPED_TRACE(test::FileCallName(call));
    const std::string path = scratch_.Write("EXITINFO.BBS", "head old! tail");
    File file;
    ASSERT_EQ(files_.Open(path, Access::kReadWrite, Disposition::kOpenExisting, file), dos::kOk);
    calls_.FailAt(call, {.nth = 1, .error = EIO, .tear = test::Tear::kHalf});
    EXPECT_NE(UpdateRecordInPlace(file, 5, updated, old), dos::kOk);
    calls_.Heal();
    EXPECT_EQ(scratch_.Read("EXITINFO.BBS"), "head old! tail");
    EXPECT_EQ(UpdateRecordInPlace(file, 5, updated, old), dos::kOk);
    EXPECT_EQ(scratch_.Read("EXITINFO.BBS"), "head new! tail");
  }
}

}  // namespace
}  // namespace zvk::platform
