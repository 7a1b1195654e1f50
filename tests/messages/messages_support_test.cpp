/*
 * Exercises the DOS-style helpers beneath the message code: record files opened shared and counted
 * in whole records, byte-range locks with and without retry, existence and size checks, temporary
 * names and wildcard search. Each test works in its own scratch directory through a FileSystem,
 * which finds names whatever their case. Lock retries run on a FakeClock, so their waits are
 * counted rather than slept, and helper processes hold locks from outside the test process.
 */
#include "door/messages/message_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "door/messages/file_search.h"
#include "messages/support/helper_process.h"
#include "messages/support/scratch_directory.h"

namespace zvk {
namespace {

using platform::Access;
using platform::Disposition;
using platform::FakeClock;
using platform::File;
using platform::FileSystem;
namespace dos = platform::dos;
using testing::HelperProcess;
using testing::ScratchDirectory;
using testing::WriteBytes;

class SupportTest : public ::testing::Test {
 protected:
  ScratchDirectory scratch;
  FileSystem files;
};

TEST_F(SupportTest, RecordFilesReadWriteAndCountWholeRecords) {
  WriteBytes(scratch.File("DATA.BBS"), std::string(10, 'x'));
  RecordFile data;
  // Records are 3 bytes long.
  data.Bind(scratch.File("data.bbs"), 3);  // found whatever the case
  ASSERT_EQ(ResetShared(files, data, Access::kReadWrite), dos::kOk);

  std::uint64_t records = 0;
  ASSERT_EQ(RecordCount(data, records), dos::kOk);
  // The 10 bytes hold 3 whole records of 3 bytes.
  EXPECT_EQ(records, 3u);  // the tenth byte is no whole record

  char buffer[15] = {};
  std::size_t read = 0;
  // Counts are in records: asking for 5 from the start reads only the 3 whole records there (9
  // bytes).
  ASSERT_EQ(ReadShared(data, buffer, 5, read), dos::kOk);
  EXPECT_EQ(read, 3u);

  // Record 3 starts at byte 9, so writing 2 records overwrites the tenth byte and grows the file
  // to 15 bytes.
  ASSERT_EQ(SeekRecord(data, 3), dos::kOk);
  ASSERT_EQ(WriteShared(data, "abcdef", 2), dos::kOk);
  EXPECT_EQ(testing::ReadBytes(scratch.File("DATA.BBS")), "xxxxxxxxxabcdef");
}

TEST_F(SupportTest, ResetSharedReportsMissingFilesAndPaths) {
  RecordFile missing;
  missing.Bind(scratch.File("NONE.BBS"), 1);
  // A missing file and a missing directory give different DOS codes.
  EXPECT_EQ(ResetShared(files, missing, Access::kRead), dos::kFileNotFound);
  missing.Bind(scratch.File("NODIR/NONE.BBS"), 1);
  EXPECT_EQ(ResetShared(files, missing, Access::kRead), dos::kPathNotFound);
}

TEST_F(SupportTest, LockRegionSeesOtherOpenFilesAndUnlockFreesTheRange) {
  WriteBytes(scratch.File("MSGINFO.BBS"), std::string(406, '\0'));
  File first;
  File second;
  ASSERT_EQ(files.Open(scratch.File("MSGINFO.BBS"), Access::kReadWrite, Disposition::kOpenExisting,
                       first),
            dos::kOk);
  ASSERT_EQ(files.Open(scratch.File("MSGINFO.BBS"), Access::kReadWrite, Disposition::kOpenExisting,
                       second),
            dos::kOk);
  // The lock covers bytes 406 and 407, so 407 overlaps it and 405 does not. Two handles in the
  // same process conflict, so locks belong to each open file.
  ASSERT_EQ(LockRegion(first, 406, 2), dos::kOk);
  EXPECT_EQ(LockRegion(second, 407, 1), dos::kLockViolation);
  EXPECT_EQ(LockRegion(second, 405, 1), dos::kOk);  // outside the range
  ASSERT_EQ(UnlockRegion(first, 406, 2), dos::kOk);
  EXPECT_EQ(LockRegion(second, 407, 1), dos::kOk);
}

TEST_F(SupportTest, LockRegionRetryRunsBeforeWaitOnceWhenItHasToWait) {
  WriteBytes(scratch.File("BASE.JHR"), std::string(1024, '\0'));
  File holder;
  File waiter;
  ASSERT_EQ(
      files.Open(scratch.File("BASE.JHR"), Access::kReadWrite, Disposition::kOpenExisting, holder),
      dos::kOk);
  ASSERT_EQ(
      files.Open(scratch.File("BASE.JHR"), Access::kReadWrite, Disposition::kOpenExisting, waiter),
      dos::kOk);
  FakeClock clock;
  int calls = 0;
  const std::function<void()> beforeWait = [&] { ++calls; };
  // On a free range the callback never runs.
  ASSERT_EQ(LockRegionRetry(waiter, 0, 1, clock, beforeWait), dos::kOk);  // free: no wait
  EXPECT_EQ(calls, 0);
  ASSERT_EQ(UnlockRegion(waiter, 0, 1), dos::kOk);
  ASSERT_EQ(LockRegion(holder, 0, 1), dos::kOk);
  // On a held range the callback runs exactly once, before the first wait, however many attempts
  // follow.
  EXPECT_EQ(LockRegionRetry(waiter, 0, 1, clock, beforeWait), dos::kLockViolation);
  EXPECT_EQ(calls, 1);
}

TEST_F(SupportTest, LockRegionRetryGivesUpAfterAllAttemptsOnARangeAnotherProcessHolds) {
  const std::string path = scratch.File("BASE.JHR");
  WriteBytes(path, std::string(1024, '\0'));
  HelperProcess holder(testing::HelperPath("messages_lock_holder"), {path, "0", "1"});
  ASSERT_EQ(holder.ReadLine(), "locked");

  File file;
  ASSERT_EQ(files.Open(path, Access::kReadWrite, Disposition::kOpenExisting, file), dos::kOk);
  FakeClock clock;
  // The helper's lock is never released during this call, so every attempt is refused.
  EXPECT_EQ(LockRegionRetry(file, 0, 1, clock), dos::kLockViolation);
  // One 100 ms wait follows each of the 150 refused attempts.
  EXPECT_EQ(clock.TimeWaited(), 15'000);

  holder.CloseInput();
  EXPECT_EQ(holder.Wait(), 0);
  // Once the helper has exited, its lock is gone.
  EXPECT_EQ(LockRegionRetry(file, 0, 1, clock), dos::kOk);
  EXPECT_EQ(clock.TimeWaited(), 15'000);  // no wait when the first attempt succeeds
}

TEST_F(SupportTest, LockRegionRetryWaitsOutALockReleasedMeanwhile) {
  const std::string path = scratch.File("BASE.JHR");
  WriteBytes(path, std::string(1024, '\0'));
  File holder;
  File waiter;
  ASSERT_EQ(files.Open(path, Access::kReadWrite, Disposition::kOpenExisting, holder), dos::kOk);
  ASSERT_EQ(files.Open(path, Access::kReadWrite, Disposition::kOpenExisting, waiter), dos::kOk);
  ASSERT_EQ(LockRegion(holder, 0, 1), dos::kOk);
  FakeClock clock;
  // The unlock happens at 1,050 ms; waits come in 100 ms steps, so the attempt after the eleventh
  // wait, at 1,100 ms, succeeds.
  clock.Schedule(1'050, [&] { UnlockRegion(holder, 0, 1); });
  EXPECT_EQ(LockRegionRetry(waiter, 0, 1, clock), dos::kOk);
  EXPECT_EQ(clock.TimeWaited(), 1'100);
}

// A directory does not count as a base file, while a dot-named file does, found whatever its case.
TEST_F(SupportTest, BaseFileExistsCountsFilesButNotDirectories) {
  WriteBytes(scratch.File("msginfo.bbs"), "x");
  mkdir(scratch.File("MSGHDR.BBS").c_str(), 0755);
  WriteBytes(scratch.File(".hidden"), "x");
  EXPECT_TRUE(BaseFileExists(files, scratch.File("MSGINFO.BBS")));
  EXPECT_FALSE(BaseFileExists(files, scratch.File("MSGHDR.BBS")));
  EXPECT_FALSE(BaseFileExists(files, scratch.File("MSGTXT.BBS")));
  EXPECT_TRUE(BaseFileExists(files, scratch.File(".HIDDEN")));
}

TEST_F(SupportTest, FileSizeOfGivesTheSizeOrMinusOne) {
  // Three 187-byte records make 561 bytes.
  WriteBytes(scratch.File("Msghdr.Bbs"), std::string(187 * 3, 'h'));
  EXPECT_EQ(FileSizeOf(files, scratch.File("MSGHDR.BBS")), 561);
  EXPECT_EQ(FileSizeOf(files, scratch.File("MSGIDX.BBS")), -1);
}

TEST_F(SupportTest, UniqueTempNameNamesAFreeFileInTheDirectoryAndLeavesNothing) {
  std::string first;
  std::string second;
  // The directory works with or without a trailing backslash, and the returned name starts with
  // the directory plus a backslash.
  ASSERT_EQ(UniqueTempName(files, scratch.Path(), first), dos::kOk);
  ASSERT_EQ(UniqueTempName(files, scratch.Path() + "\\", second), dos::kOk);
  EXPECT_EQ(first.rfind(scratch.Path() + "\\", 0), 0u);
  EXPECT_NE(first, second);
  // Only a name is returned: no file is left behind.
  EXPECT_FALSE(files.Exists(first));
  EXPECT_TRUE(testing::ListNames(scratch.Path()).empty());

  std::string none;
  // A missing directory gives an error and leaves the name empty.
  EXPECT_NE(UniqueTempName(files, scratch.File("missing"), none), dos::kOk);
  EXPECT_TRUE(none.empty());
}

TEST_F(SupportTest, FileSearchFindsOrdinaryFilesInNameOrderWithTheirDirectory) {
  WriteBytes(scratch.File("WELCOME.2"), "b");
  WriteBytes(scratch.File("welcome.1"), "a");
  WriteBytes(scratch.File(".welcome.3"), "hidden");
  mkdir(scratch.File("WELCOME.4").c_str(), 0755);
  WriteBytes(scratch.File("OTHER.TXT"), "c");

  FileSearch search;
  std::vector<std::string> found;
  // Only ordinary files match: the dot-named file and the directory are left out. Names come in
  // byte order, so "WELCOME.2" comes before "welcome.1", and each path keeps the found name's own
  // case.
  for (FileSearchFirst(search, files, scratch.Path() + "\\WELCOME.*"); FileSearchFound(search);
       FileSearchNext(search)) {
    found.push_back(FileSearchPath(search));
  }
  EXPECT_EQ(found, (std::vector<std::string>{scratch.Path() + "\\WELCOME.2",
                                             scratch.Path() + "\\welcome.1"}));

  FileSearchFirst(search, files, scratch.Path() + "\\NOTHING.*");
  EXPECT_FALSE(FileSearchFound(search));
}

}  // namespace
}  // namespace zvk
