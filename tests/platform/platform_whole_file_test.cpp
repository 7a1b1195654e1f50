// ReplaceFileWhole on real files: the new content or the old, never less;
// mode, owner and links kept; write-protected files refused, root or not.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/support/faulty_file_calls.h"
#include "platform/support/scratch_dir.h"
#include "platform/write_rules.h"

namespace zvk::platform {
namespace {

class WholeFileTest : public testing::Test {
 protected:
  // lstat reports a symlink itself rather than its target. A failed call is recorded as a test
  // failure and returns zeroed fields.
  struct stat Status(const std::string& relative) const {
    struct stat info {};
    EXPECT_EQ(lstat((scratch_ / relative).c_str(), &info), 0) << relative;
    return info;
  }
  // The names in the scratch directory, so a left-behind scratch file shows.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(scratch_.Path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  test::ScratchDir scratch_;
  test::FaultyFileCalls calls_;
  // The FileSystem runs its file calls through calls_, so each test can make a chosen call fail.
  FileSystem files_{{}, calls_};
};

TEST_F(WholeFileTest, ReplacesTheContentAndKeepsModeAndOwner) {
  const std::string path = scratch_.Write("ZARVIK.CFG", "old content, longer than the new");
  // A mode and an owner that differ from a new file's make it visible whether they were kept.
  // Changing the owner needs root.
  chmod(path.c_str(), 0640);
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
  }
  const WholeFileFailure failure = ReplaceFileWhole(files_, path, "new");
  EXPECT_FALSE(failure.Failed()) << failure.Reason();
  EXPECT_EQ(scratch_.Read("ZARVIK.CFG"), "new");
  const struct stat info = Status("ZARVIK.CFG");
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65534u);
  }
  // Only the real file is left, with no scratch file beside it.
  EXPECT_EQ(Names(), std::vector<std::string>{"ZARVIK.CFG"});
}

TEST_F(WholeFileTest, AMissingFileIsCreatedWithTheModeOfANewFile) {
  // With umask 022 a new file gets 0666 & ~022 = 0644. The old mask is put back afterwards.
  const mode_t mask = umask(022);
  EXPECT_FALSE(ReplaceFileWhole(files_, scratch_ / "NEW.DAT", "x").Failed());
  umask(mask);
  EXPECT_EQ(scratch_.Read("NEW.DAT"), "x");
  EXPECT_EQ(Status("NEW.DAT").st_mode & 07777, 0644u);
}

TEST_F(WholeFileTest, ALinkIsFollowedToItsTargetAndStaysALink) {
  scratch_.MakeDir("real");
  scratch_.Write("real/ZARVIK.CFG", "old");
  std::filesystem::create_symlink("real/ZARVIK.CFG", scratch_ / "ZARVIK.CFG");
  const WholeFileFailure failure = ReplaceFileWhole(files_, scratch_ / "ZARVIK.CFG", "new");
  EXPECT_FALSE(failure.Failed()) << failure.Reason();
  EXPECT_TRUE(S_ISLNK(Status("ZARVIK.CFG").st_mode));
  EXPECT_EQ(scratch_.Read("real/ZARVIK.CFG"), "new");
}

// Root may write any file; a file without write bits is still the SysOp's
// word that it is not to change.
TEST_F(WholeFileTest, AWriteProtectedFileIsRefusedEvenForRoot) {
  const std::string path = scratch_.Write("ZARVIK.CFG", "old");
  // With no write bits at all, the write is refused even when the test runs as root.
  chmod(path.c_str(), 0444);
  const WholeFileFailure failure = ReplaceFileWhole(files_, path, "new");
  EXPECT_EQ(failure.error, dos::kAccessDenied);
  EXPECT_EQ(failure.path, path);
  EXPECT_EQ(failure.Reason(), "the file is write-protected (it has no write permission)");
  EXPECT_EQ(scratch_.Read("ZARVIK.CFG"), "old");
  // CheckReplaceable reaches the same refusal without attempting the write.
  EXPECT_TRUE(CheckReplaceable(files_, path).Failed());
}

// A full disk, a failing drive or a failed rename leave the old file whole
// and no scratch file behind, and the failure names the real file.
TEST_F(WholeFileTest, AFailureAtAnyStepLeavesTheOldFile) {
  const struct {
    const char* name;
    test::FileCall call;
    int error;
    test::Tear tear;
    const char* action;
    const char* reason;
  } cases[] = {
      {"disk full mid-write", test::FileCall::kWrite, ENOSPC, test::Tear::kHalf, "write",
       "No space left on device"},
      {"sync fails", test::FileCall::kSync, EIO, test::Tear::kNothing, "write",
       "Input/output error"},
      {"rename fails", test::FileCall::kRename, EIO, test::Tear::kNothing, "replace",
       "Input/output error"},
      {"no scratch file", test::FileCall::kCreateUnique, EACCES, test::Tear::kNothing,
       "create a scratch file beside", "Permission denied"},
  };
  // The old and new contents are the same length, so a torn half-write would show in the content.
  const std::string path = scratch_.Write("ZARVIK.CFG", std::string(3000, 'o'));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // nth = 1 fails the first call of that kind. kHalf writes part of the data before the error.
    calls_.FailAt(c.call, {.nth = 1, .error = c.error, .tear = c.tear});
    const WholeFileFailure failure = ReplaceFileWhole(files_, path, std::string(3000, 'n'));
    // Healing right after the call means the next case starts with no fault set.
    calls_.Heal();
    EXPECT_TRUE(failure.Failed());
    EXPECT_EQ(failure.action, c.action);
    EXPECT_EQ(failure.path, path);
    EXPECT_EQ(failure.Reason(), c.reason);
    EXPECT_EQ(scratch_.Read("ZARVIK.CFG"), std::string(3000, 'o'));
    EXPECT_EQ(Names(), std::vector<std::string>{"ZARVIK.CFG"});
  }
}

// The second sync is the directory's, after the rename: the new content is in
// place, and the failure says it may not survive a crash.
TEST_F(WholeFileTest, AFailedSyncOfTheDirectoryIsReportedWithTheNewContentInPlace) {
  const std::string path = scratch_.Write("ZARVIK.CFG", "old");
  // The first sync belongs to the scratch file and succeeds. The second, the directory's, fails.
  calls_.FailAt(test::FileCall::kSync, {.nth = 2, .error = EIO});
  const WholeFileFailure failure = ReplaceFileWhole(files_, path, "new");
  EXPECT_EQ(calls_.Failed(test::FileCall::kSync), 1);
  EXPECT_TRUE(failure.Failed());
  EXPECT_EQ(failure.action, "commit");
  EXPECT_EQ(failure.Reason(),
            "the new content is in place, but its directory could not be forced to the disk "
            "(Input/output error)");
  EXPECT_EQ(scratch_.Read("ZARVIK.CFG"), "new");
  EXPECT_EQ(Names(), std::vector<std::string>{"ZARVIK.CFG"});
}

TEST_F(WholeFileTest, AMissingDirectoryIsNamedInTheReason) {
  // The scratch file cannot be created in a directory that does not exist, and the reason names
  // that directory.
  const WholeFileFailure failure = ReplaceFileWhole(files_, scratch_ / "gone/ZARVIK.CFG", "x");
  EXPECT_TRUE(failure.Failed());
  EXPECT_EQ(failure.action, "create a scratch file beside");
  EXPECT_EQ(failure.Reason(), "its directory " + scratch_.Path() +
                                  "/gone cannot be written to (No such file or directory)");
}

TEST_F(WholeFileTest, ADirectoryInTheWayIsRefused) {
  // A directory stands at the file's path. It is refused with access denied and left in place.
  scratch_.MakeDir("ZARVIK.CFG");
  const WholeFileFailure failure = ReplaceFileWhole(files_, scratch_ / "ZARVIK.CFG", "x");
  EXPECT_EQ(failure.error, dos::kAccessDenied);
  EXPECT_TRUE(std::filesystem::is_directory(scratch_ / "ZARVIK.CFG"));
}

}  // namespace
}  // namespace zvk::platform
