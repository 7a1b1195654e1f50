#include "texting/spool_sender.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <vector>

#include "platform/support/scratch_dir.h"

namespace zvk::texting {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> FilesIn(const std::string& directory) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(directory)) {
    files.push_back(entry.path());
  }
  return files;
}

TEST(SpoolSender, WritesOneSmstoolsFileWholeUnderItsOwnName) {
  test::ScratchDir scratch;
  const std::string outgoing = scratch.MakeDir("sms/outgoing");
  const auto sender = MakeSpoolSender(outgoing + "/");
  const SendResult first = sender->Send("447700900123", "Night Owl BBS code: 042917");
  const SendResult second = sender->Send("15551234567", "Night Owl BBS code: 777777");
  ASSERT_TRUE(first.sent) << first.detail;
  ASSERT_TRUE(second.sent) << second.detail;
  EXPECT_EQ(first.detail.find("042917"), std::string::npos);

  const auto files = FilesIn(outgoing);
  ASSERT_EQ(files.size(), 2u);
  std::vector<std::string> contents;
  for (const fs::path& file : files) {
    EXPECT_NE(file.filename().string().front(), '.') << file;
    contents.push_back(scratch.Read(fs::relative(file, scratch.Path()).string()));
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0660u) << file;
  }
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents[0], "To: 15551234567\n\nNight Owl BBS code: 777777");
  EXPECT_EQ(contents[1], "To: 447700900123\n\nNight Owl BBS code: 042917");
}

TEST(SpoolSender, AMissingDirectoryIsAFailureThatSaysWhy) {
  test::ScratchDir scratch;
  const SendResult missing = MakeSpoolSender(scratch / "nowhere")->Send("447700900123", "x");
  EXPECT_FALSE(missing.sent);
  EXPECT_EQ(missing.detail, "cannot create a text file in " + (scratch / "nowhere") +
                                ": No such file or directory");
}

TEST(SpoolSender, AReadOnlyDirectoryIsAFailureThatLeavesNothing) {
  test::ScratchDir scratch;
  if (geteuid() == 0) {
    GTEST_SKIP() << "root writes into a read-only directory";
  }
  const std::string locked = scratch.MakeDir("locked");
  chmod(locked.c_str(), 0555);
  const SendResult refused = MakeSpoolSender(locked)->Send("447700900123", "x");
  EXPECT_FALSE(refused.sent);
  EXPECT_EQ(refused.detail, "cannot create a text file in " + locked + ": Permission denied");
  EXPECT_TRUE(FilesIn(locked).empty());
}

}  // namespace
}  // namespace zvk::texting
