/*
 * Tests FileExists and ReadWholeFile against real files in a scratch directory. FileExists is
 * expected to match names whatever their letter case, to take wildcards, and to count only
 * ordinary, non-hidden files. ReadWholeFile must return the whole content or throw an IoError,
 * whose number the helper ReadFailure hands back for comparison. The last check forks a child with
 * a tiny descriptor limit, so running out of descriptors never touches the test process itself.
 */
#include "shared/file_helpers.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/support/scratch_dir.h"
#include "shared/io_error.h"

namespace zvk {
namespace {

class FileExistsTest : public ::testing::Test {
 protected:
  // Joins the name onto the scratch directory, so a name with a slash, such as NODIR/LOCDIAL.DAT,
  // names a path below it.
  bool Exists(std::string_view name) { return FileExists(fileSystem_, scratch_ / name); }

  test::ScratchDir scratch_;
  platform::FileSystem fileSystem_;
};

TEST_F(FileExistsTest, OrdinaryFilesCountWhateverTheCaseOfTheName) {
  scratch_.Write("LOCDIAL.DAT", "x");
  scratch_.Write("empty.txt");
  EXPECT_TRUE(Exists("LOCDIAL.DAT"));
  EXPECT_TRUE(Exists("locdial.dat"));
  EXPECT_TRUE(Exists("EMPTY.TXT"));
  EXPECT_FALSE(Exists("LOCDIAL.BAK"));
  EXPECT_FALSE(Exists("NODIR/LOCDIAL.DAT"));
}

TEST_F(FileExistsTest, ReadOnlyFilesCount) {
  const std::string path = scratch_.Write("USERS.BBS", "x");
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  EXPECT_TRUE(Exists("USERS.BBS"));
}

TEST_F(FileExistsTest, DirectoriesHiddenAndSystemEntriesDoNot) {
  scratch_.MakeDir("MSGBASE");
  scratch_.Write(".hidden", "x");
  // A FIFO is an entry that is neither a directory nor an ordinary file, so it shows that only
  // ordinary files count.
  ASSERT_EQ(mkfifo((scratch_ / "PIPE").c_str(), 0600), 0);
  EXPECT_FALSE(Exists("MSGBASE"));
  EXPECT_FALSE(Exists(".hidden"));
  EXPECT_FALSE(Exists("PIPE"));
}

TEST_F(FileExistsTest, WildcardsMatchAnyOrdinaryFile) {
  scratch_.MakeDir("DOORS.DIR");
  // With only a directory present even *.* must find nothing: a wildcard never matches a
  // directory.
  EXPECT_FALSE(Exists("*.DIR"));
  EXPECT_FALSE(Exists("*.*"));
  scratch_.Write("WELCOME.1", "x");
  EXPECT_TRUE(Exists("WELCOME.?"));
  EXPECT_TRUE(Exists("*.*"));
  // The literal X after the question marks has nothing to match in the extension 1, so the pattern
  // fails.
  EXPECT_FALSE(Exists("WELCOME.??X"));
}

// The runtime error a failed read of a whole file ends the program with: the
// file's own DOS error where the SysOp's guide lists it, else a read error.
int ReadFailure(const platform::FileSystem& fileSystem, const std::string& path) {
  try {
    ReadWholeFile(fileSystem, path);
  } catch (const IoError& error) {
    return error.Number();
  }
  // Zero means the read threw nothing.
  return 0;
}

using WholeFileTest = FileExistsTest;

TEST_F(WholeFileTest, IsReadAndFailuresGiveDocumentedRuntimeErrors) {
  const std::string text(10000, 'x');
  scratch_.Write("DORINFO1.DEF", text);
  EXPECT_EQ(ReadWholeFile(fileSystem_, scratch_ / "dorinfo1.def"), text);
  EXPECT_EQ(ReadFailure(fileSystem_, scratch_ / "MISSING.DEF"), runtime_error::kFileNotFound);
  // The scratch directory exists but cannot be read as a file, which gives a different number from
  // a missing one.
  EXPECT_EQ(ReadFailure(fileSystem_, scratch_.Path()), runtime_error::kAccessDenied);

  // Out of descriptors ("too many open files") is a read error, not DOS error 4.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Three descriptors leave room only for the standard streams, so opening the file fails for
    // lack of a descriptor.
    const rlimit none{3, 3};
    setrlimit(RLIMIT_NOFILE, &none);
    // _exit skips the framework's exit handlers in the child, and the exit status carries the
    // verdict back to the parent.
    _exit(ReadFailure(fileSystem_, scratch_ / "DORINFO1.DEF") == runtime_error::kDiskReadError ? 0
                                                                                               : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Any other exit status, or death by a signal, fails the test.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace zvk
