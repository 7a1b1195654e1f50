#include "shared/file_helpers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>

#include "platform/support/scratch_dir.h"

namespace zvk {
namespace {

class FileExistsTest : public ::testing::Test {
 protected:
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
  ASSERT_EQ(mkfifo((scratch_ / "PIPE").c_str(), 0600), 0);
  EXPECT_FALSE(Exists("MSGBASE"));
  EXPECT_FALSE(Exists(".hidden"));
  EXPECT_FALSE(Exists("PIPE"));
}

TEST_F(FileExistsTest, WildcardsMatchAnyOrdinaryFile) {
  scratch_.MakeDir("DOORS.DIR");
  EXPECT_FALSE(Exists("*.DIR"));
  EXPECT_FALSE(Exists("*.*"));
  scratch_.Write("WELCOME.1", "x");
  EXPECT_TRUE(Exists("WELCOME.?"));
  EXPECT_TRUE(Exists("*.*"));
  EXPECT_FALSE(Exists("WELCOME.??X"));
}

}  // namespace
}  // namespace zvk
