/*
 * Tests the spool sender, which drops each text into an smstools outgoing directory as a file
 * holding a "To:" line with the number, a blank line and the text. Files get visible names and
 * mode 0660. A failure returns a detail naming the directory and the system error, and a disk
 * failure at create, write, sync or rename must leave nothing in the spool. For permission checks
 * a forked child gives up root, since root could write anyway.
 */
#include "texting/spool_sender.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/file_system.h"
#include "platform/support/faulty_file_calls.h"
#include "platform/support/scratch_dir.h"

namespace zvk::texting {
namespace {

namespace fs = std::filesystem;

// directory_iterator skips only . and .., so dot-named scratch files are listed too.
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
  // The directory is given with a trailing slash, which the sender must accept.
  const auto sender = MakeSpoolSender(outgoing + "/");
  const SendResult first = sender->Send("447700900123", "Night Owl BBS code: 042917");
  const SendResult second = sender->Send("15551234567", "Night Owl BBS code: 777777");
  ASSERT_TRUE(first.sent) << first.detail;
  ASSERT_TRUE(second.sent) << second.detail;
  // The detail of a successful send must not contain the code.
  EXPECT_EQ(first.detail.find("042917"), std::string::npos);

  const auto files = FilesIn(outgoing);
  ASSERT_EQ(files.size(), 2u);
  std::vector<std::string> contents;
  for (const fs::path& file : files) {
    // A leading dot is what smsd ignores, so a finished file must not have one.
    EXPECT_NE(file.filename().string().front(), '.') << file;
    contents.push_back(scratch.Read(fs::relative(file, scratch.Path()).string()));
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    // The mode must be exactly 0660 whatever the umask, letting the daemon's group read the file.
    EXPECT_EQ(info.st_mode & 0777, 0660u) << file;
  }
  // Directory order is unspecified; sorting puts the "To: 1555" file before the "To: 4477" one.
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents[0], "To: 15551234567\n\nNight Owl BBS code: 777777");
  EXPECT_EQ(contents[1], "To: 447700900123\n\nNight Owl BBS code: 042917");
}

TEST(SpoolSender, AMissingDirectoryIsAFailureThatSaysWhy) {
  test::ScratchDir scratch;
  const SendResult missing = MakeSpoolSender(scratch / "nowhere")->Send("447700900123", "x");
  EXPECT_FALSE(missing.sent);
  // The detail ends with the system's error text for the failed create.
  EXPECT_EQ(missing.detail, "cannot create a text file in " + (scratch / "nowhere") +
                                ": No such file or directory");
}

// The detail of a send as a user who is not root (root may write anything):
// as root, in a child that has given root up for the "nobody" user.
std::string DetailAsAnotherUser(const std::string& directory) {
  // Without root the send runs in this process. As root a child gives up its group before its
  // user, since after setuid it could no longer change its group. It exits 2 if either fails and 0
  // only when the whole detail reached the pipe.
  const auto send = [&directory] {
    return MakeSpoolSender(directory)->Send("447700900123", "x").detail;
  };
  if (geteuid() != 0) {
    return send();
  }
  constexpr uid_t kNobody = 65534;
  int ends[2];
  if (pipe(ends) != 0) {
    return "no pipe";
  }
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    if (setgid(kNobody) != 0 || setuid(kNobody) != 0) {
      _exit(2);
    }
    const std::string detail = send();
    _exit(write(ends[1], detail.data(), detail.size()) == static_cast<ssize_t>(detail.size()) ? 0
                                                                                              : 1);
  }
  // The parent closes its write end so the read loop ends once the child exits.
  close(ends[1]);
  std::string detail;
  char buffer[512];
  for (ssize_t got; (got = read(ends[0], buffer, sizeof buffer)) > 0;) {
    detail.append(buffer, static_cast<std::size_t>(got));
  }
  close(ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  return detail;
}

TEST(SpoolSender, AReadOnlyDirectoryIsAFailureThatLeavesNothing) {
  test::ScratchDir scratch;
  // The scratch directory is opened to others so the nobody user can reach locked, whose 0555 mode
  // permits listing but not creating files.
  chmod(scratch.Path().c_str(), 0755);
  const std::string locked = scratch.MakeDir("locked");
  chmod(locked.c_str(), 0555);
  EXPECT_EQ(DetailAsAnotherUser(locked),
            "cannot create a text file in " + locked + ": Permission denied");
  EXPECT_TRUE(FilesIn(locked).empty());
}

// A disk that fails at any step of the write leaves the spool as it was: no
// text file and no scratch file for the daemon to find, and says what failed.
TEST(SpoolSender, AFailingDiskLeavesNothingInTheSpool) {
  struct Case {
    const char* name;
    test::FileCall call;
    int error;
  };
  // Each case fails one step of the write with an error and a half tear; the spool must end empty,
  // with no text and no scratch file left, and the detail must name the spool and the error text.
  for (const Case& c :
       {Case{"create", test::FileCall::kCreateUnique, ENOSPC},
        Case{"write", test::FileCall::kWrite, ENOSPC}, Case{"sync", test::FileCall::kSync, EIO},
        Case{"rename", test::FileCall::kRename, EIO}}) {
    SCOPED_TRACE(c.name);
    test::ScratchDir scratch;
    const std::string spool = scratch.MakeDir("outgoing");
    test::FaultyFileCalls calls;
    calls.FailAt(c.call, {.error = c.error, .tear = test::Tear::kHalf});
    // The FileSystem has no drive mappings; it only carries the faulty calls that the sender is
    // given.
    const platform::FileSystem files({}, calls);
    const SendResult result = MakeSpoolSender(spool, files)->Send("447700900123", "code 123456");
    EXPECT_FALSE(result.sent);
    EXPECT_NE(result.detail.find(spool), std::string::npos) << result.detail;
    EXPECT_NE(result.detail.find(std::strerror(c.error)), std::string::npos) << result.detail;
    EXPECT_TRUE(FilesIn(spool).empty());
  }
}

}  // namespace
}  // namespace zvk::texting
