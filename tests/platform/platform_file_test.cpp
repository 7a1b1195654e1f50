/*
 * Tests the File wrapper, the errno-to-DOS error mapping and the same-file check against a scratch
 * directory: opening under each disposition, byte transfers and seeks, access-mode checks, moves,
 * and byte-range locks. Lock tests pair two Files in one process, or a File with a lock_holder
 * child process that LockHolder drives over two pipes. The child's text reports tell the test that
 * its lock is in place before the parent probes the same bytes. Each result is compared with dos::
 * constants, or with the raw DOS numbers that the mapping table also checks.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/dos_error.h"
#include "platform/file.h"
#include "platform/process.h"
#include "platform/same_file.h"
#include "platform/support/helper_programs.h"
#include "platform/support/scratch_dir.h"

namespace zvk::platform {
namespace {

using test::ScratchDir;

// Makes a single Read of at most 4096 bytes and shrinks the string to the count returned, so a
// longer file would come back cut; the files here are a few bytes. A read at end of file yields an
// empty string.
std::string ReadAll(File& file) {
  std::string content(4096, '\0');
  std::size_t got = 0;
  EXPECT_EQ(file.Read(content.data(), content.size(), got), dos::kOk);
  content.resize(got);
  return content;
}

TEST(FileTest, OpenReportsDosErrors) {
  ScratchDir scratch;
  scratch.Write("present.dat", "x");
  scratch.MakeDir("folder");
  struct Case {
    std::string path;
    Disposition disposition;
    DosError expected;
  } cases[] = {
      {scratch / "missing.dat", Disposition::kOpenExisting, dos::kFileNotFound},
      {scratch / "nodir/missing.dat", Disposition::kOpenExisting, dos::kPathNotFound},
      {scratch / "nodir/new.dat", Disposition::kCreateOrTruncate, dos::kPathNotFound},
      {scratch / "present.dat/x", Disposition::kOpenExisting, dos::kPathNotFound},
      {scratch / "present.dat", Disposition::kCreateNew, dos::kFileExists},
      {scratch / "folder", Disposition::kOpenExisting, dos::kAccessDenied},
      {scratch / "present.dat", Disposition::kOpenExisting, dos::kOk},
  };
  // Each case uses a fresh File, and IsOpen must be true only when Open returned kOk. A path
  // through an existing regular file ("present.dat/x") counts as a missing path rather than a
  // missing file, and a directory opened read-write is refused as access denied.
  for (const auto& c : cases) {
    File file;
    EXPECT_EQ(file.Open(c.path, Access::kReadWrite, c.disposition), c.expected) << c.path;
    EXPECT_EQ(file.IsOpen(), c.expected == dos::kOk) << c.path;
  }
}

TEST(FileTest, DispositionsKeepOrReplaceContent) {
  ScratchDir scratch;
  const std::string path = scratch.Write("data.bin", "old content");
  File file;
  ASSERT_EQ(file.Open(path, Access::kRead, Disposition::kOpenOrCreate), dos::kOk);
  EXPECT_EQ(ReadAll(file), "old content");
  // Reopening the same File object with kCreateOrTruncate empties the file, so the next read
  // returns nothing.
  ASSERT_EQ(file.Open(path, Access::kReadWrite, Disposition::kCreateOrTruncate), dos::kOk);
  EXPECT_EQ(ReadAll(file), "");
  ASSERT_EQ(file.Open(scratch / "fresh.bin", Access::kWrite, Disposition::kCreateNew), dos::kOk);
  EXPECT_TRUE(file.IsOpen());
}

TEST(FileTest, ReadWriteSeekSizeAndTruncate) {
  ScratchDir scratch;
  File file;
  ASSERT_EQ(file.Open(scratch / "rec.dat", Access::kReadWrite, Disposition::kCreateNew), dos::kOk);
  ASSERT_EQ(file.Write("0123456789", 10), dos::kOk);
  std::uint64_t value = 0;
  ASSERT_EQ(file.Position(value), dos::kOk);
  EXPECT_EQ(value, 10U);

  // Trace: after ten digits the file is 0123456789, and overwriting at offset 4 gives 0123ab6789,
  // so a read from offset 8 returns only the two bytes left.
  ASSERT_EQ(file.Seek(4), dos::kOk);
  ASSERT_EQ(file.Write("ab", 2), dos::kOk);
  ASSERT_EQ(file.Seek(8), dos::kOk);
  char buffer[16] = {};
  std::size_t got = 0;
  ASSERT_EQ(file.Read(buffer, sizeof buffer, got), dos::kOk);
  EXPECT_EQ(std::string(buffer, got), "89");  // fewer bytes at end of file
  // A read at end of file still returns kOk, with a count of zero rather than an error.
  ASSERT_EQ(file.Read(buffer, sizeof buffer, got), dos::kOk);
  EXPECT_EQ(got, 0U);

  // Truncating to 6 leaves 0123ab, and SeekToEnd then appends, giving the 0123abZ read back
  // through the scratch directory after Commit.
  ASSERT_EQ(file.Truncate(6), dos::kOk);
  ASSERT_EQ(file.Size(value), dos::kOk);
  EXPECT_EQ(value, 6U);
  ASSERT_EQ(file.SeekToEnd(), dos::kOk);
  ASSERT_EQ(file.Write("Z", 1), dos::kOk);
  ASSERT_EQ(file.Commit(), dos::kOk);
  EXPECT_EQ(scratch.Read("rec.dat"), "0123abZ");
}

TEST(FileTest, TransfersAgainstTheAccessModeAreDenied) {
  ScratchDir scratch;
  const std::string path = scratch.Write("ro.dat", "abc");
  File reader;
  ASSERT_EQ(reader.Open(path, Access::kRead, Disposition::kOpenExisting), dos::kOk);
  EXPECT_EQ(reader.Write("x", 1), dos::kAccessDenied);
  EXPECT_EQ(reader.Truncate(0), dos::kAccessDenied);
  File writer;
  ASSERT_EQ(writer.Open(path, Access::kWrite, Disposition::kOpenExisting), dos::kOk);
  char c = 0;
  std::size_t got = 0;
  EXPECT_EQ(writer.Read(&c, 1, got), dos::kAccessDenied);
  // A default-constructed File was never opened, so a transfer on it reports kInvalidHandle rather
  // than an access error.
  File closed;
  EXPECT_EQ(closed.Read(&c, 1, got), dos::kInvalidHandle);
  // The content is unchanged, so the refused Write and Truncate left the file alone.
  EXPECT_EQ(scratch.Read("ro.dat"), "abc");
}

TEST(FileTest, MovingAFileKeepsItOpen) {
  ScratchDir scratch;
  File first;
  ASSERT_EQ(first.Open(scratch / "m.dat", Access::kReadWrite, Disposition::kCreateNew), dos::kOk);
  File second(std::move(first));
  // The moved-from File must no longer be open, while the target keeps the open file, its position
  // and its HostPath; the third write lands after "ok".
  EXPECT_FALSE(first.IsOpen());  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(second.Write("ok", 2), dos::kOk);
  File third;
  third = std::move(second);
  EXPECT_EQ(third.HostPath(), scratch / "m.dat");
  EXPECT_EQ(third.Write("!", 1), dos::kOk);
  third.Close();
  EXPECT_EQ(scratch.Read("m.dat"), "ok!");
}

TEST(FileLockTest, TwoOpenFilesOfOneProcessExcludeEachOther) {
  ScratchDir scratch;
  const std::string path = scratch.Write("msghdr.bbs", std::string(100, '\0'));
  File a;
  File b;
  ASSERT_EQ(a.Open(path, Access::kReadWrite, Disposition::kOpenExisting), dos::kOk);
  ASSERT_EQ(b.Open(path, Access::kReadWrite, Disposition::kOpenExisting), dos::kOk);

  // a holds bytes 10 to 14. b's lock on byte 14 and its whole-file lock overlap that range, while
  // byte 15 lies just past it. Locks must conflict between two Files of one process, not only
  // between processes.
  ASSERT_EQ(a.LockRegion(10, 5), dos::kOk);
  EXPECT_EQ(b.LockRegion(14, 1), dos::kLockViolation);
  EXPECT_EQ(b.LockRegion(0, 100), dos::kLockViolation);
  EXPECT_EQ(b.LockRegion(15, 5), dos::kOk);  // the next byte is free
  EXPECT_EQ(a.LockRegion(10, 5), dos::kOk);  // relocking one's own range is fine

  // Releasing exactly the range that was locked frees it for the other File.
  ASSERT_EQ(a.UnlockRegion(10, 5), dos::kOk);
  EXPECT_EQ(b.LockRegion(10, 5), dos::kOk);
}

TEST(FileLockTest, ReadOnlyFilesShareTheirLocks) {
  ScratchDir scratch;
  const std::string path = scratch.Write("users.bbs", std::string(10, '\0'));
  File reader1;
  File reader2;
  File writer;
  ASSERT_EQ(reader1.Open(path, Access::kRead, Disposition::kOpenExisting), dos::kOk);
  ASSERT_EQ(reader2.Open(path, Access::kRead, Disposition::kOpenExisting), dos::kOk);
  ASSERT_EQ(writer.Open(path, Access::kReadWrite, Disposition::kOpenExisting), dos::kOk);
  // Locks taken through read-only Files are shared, so both readers hold bytes 0 to 3, yet a
  // read-write File touching byte 2 is refused.
  EXPECT_EQ(reader1.LockRegion(0, 4), dos::kOk);
  EXPECT_EQ(reader2.LockRegion(0, 4), dos::kOk);
  EXPECT_EQ(writer.LockRegion(2, 1), dos::kLockViolation);
}

TEST(FileLockTest, ZeroLengthRangeLocksNothing) {
  ScratchDir scratch;
  const std::string path = scratch.Write("z.dat", "abc");
  File a;
  File b;
  ASSERT_EQ(a.Open(path, Access::kReadWrite, Disposition::kOpenExisting), dos::kOk);
  ASSERT_EQ(b.Open(path, Access::kReadWrite, Disposition::kOpenExisting), dos::kOk);
  // A zero-length lock succeeds but must cover nothing, not run to end of file as a POSIX length
  // of zero would, so b can then take all three bytes.
  EXPECT_EQ(a.LockRegion(0, 0), dos::kOk);
  EXPECT_EQ(b.LockRegion(0, 3), dos::kOk);
}

// A lock_holder child process holding a byte of a file.
class LockHolder {
 public:
  // Both pipes are close-on-exec. Only the child's ends, commands[0] and reports[1], are passed in
  // the inherit list and named by number on the child's command line.
  LockHolder(const std::string& path, std::uint64_t position, std::uint64_t length) {
    int commands[2];
    int reports[2];
    EXPECT_EQ(pipe2(commands, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(reports, O_CLOEXEC), 0);
    commandFd_ = commands[1];
    reportFd_ = reports[0];
    const DosError error = child_.Start(test::HelperProgram("lock_holder"),
                                        {path, std::to_string(position), std::to_string(length),
                                         std::to_string(commands[0]), std::to_string(reports[1])},
                                        Environment::FromProcess(), {commands[0], reports[1]});
    EXPECT_EQ(error, dos::kOk);
    // The parent drops its copies of the child's ends, so the report pipe reaches end of file once
    // the child exits, and the command pipe's write end is held only here.
    close(commands[0]);
    close(reports[1]);
  }
  // Closing the only write end of the command pipe gives the child end of file before the
  // destructor waits for it.
  ~LockHolder() {
    close(commandFd_);
    close(reportFd_);
    child_.Wait();
  }

  // Reads one byte at a time so nothing past the newline is consumed. It stops at a newline, at
  // end of file or on a read error, and returns whatever was gathered, which may be empty.
  std::string ReadReport() {
    std::string line;
    char c = 0;
    while (read(reportFd_, &c, 1) == 1 && c != '\n') {
      line += c;
    }
    return line;
  }
  // Commands go as newline-ended lines, and a short write fails the test.
  void Command(const std::string& text) {
    const std::string line = text + "\n";
    ASSERT_EQ(write(commandFd_, line.data(), line.size()), static_cast<ssize_t>(line.size()));
  }
  ChildProcess& Child() { return child_; }

 private:
  ChildProcess child_;
  int commandFd_ = -1;
  int reportFd_ = -1;
};

TEST(FileLockTest, LocksExcludeOtherProcessesUntilUnlocked) {
  ScratchDir scratch;
  const std::string path = scratch.Write("msgidx.bbs", std::string(64, '\0'));
  // The child locks byte 7. Waiting for its "locked" report keeps the probes below from racing the
  // child's lock call.
  LockHolder holder(path, 7, 1);
  ASSERT_EQ(holder.ReadReport(), "locked");

  File file;
  ASSERT_EQ(file.Open(path, Access::kReadWrite, Disposition::kOpenExisting), dos::kOk);
  EXPECT_EQ(file.LockRegion(7, 1), dos::kLockViolation);
  // The range 0 to 7 overlaps byte 7, while byte 8 lies outside the child's lock.
  EXPECT_EQ(file.LockRegion(0, 8), dos::kLockViolation);
  EXPECT_EQ(file.LockRegion(8, 1), dos::kOk);

  holder.Command("unlock");
  ASSERT_EQ(holder.ReadReport(), "unlocked");
  EXPECT_EQ(file.LockRegion(7, 1), dos::kOk);
  holder.Command("exit");
  EXPECT_EQ(holder.Child().Wait(), 0);
}

TEST(FileLockTest, AKilledProcessLeavesNoLockBehind) {
  ScratchDir scratch;
  const std::string path = scratch.Write("msginfo.bbs", std::string(16, '\0'));
  LockHolder holder(path, 0, 16);
  ASSERT_EQ(holder.ReadReport(), "locked");

  File file;
  ASSERT_EQ(file.Open(path, Access::kReadWrite, Disposition::kOpenExisting), dos::kOk);
  EXPECT_EQ(file.LockRegion(3, 1), dos::kLockViolation);
  // A process killed by SIGKILL never unlocks, so only the release at process exit can free bytes
  // 0 to 15. Wait reports a death by signal as 128 plus the signal number.
  holder.Child().Kill(SIGKILL);
  EXPECT_EQ(holder.Child().Wait(), 128 + SIGKILL);
  EXPECT_EQ(file.LockRegion(3, 1), dos::kOk);
}

// Closing any descriptor of a file drops all of a process's POSIX record locks on it. Here
// holder's lock must survive both another File being closed and a raw descriptor closed outside
// File.
TEST(FileLockTest, ClosingAnotherDescriptorOfTheFileKeepsTheLock) {
  ScratchDir scratch;
  const std::string path = scratch.Write("lastread.bbs", std::string(10, '\0'));
  File holder;
  ASSERT_EQ(holder.Open(path, Access::kReadWrite, Disposition::kOpenExisting), dos::kOk);
  ASSERT_EQ(holder.LockRegion(0, 1), dos::kOk);
  {
    File other;
    ASSERT_EQ(other.Open(path, Access::kRead, Disposition::kOpenExisting), dos::kOk);
  }
  // A plain descriptor closed behind the File's back too.
  close(open(path.c_str(), O_RDONLY | O_CLOEXEC));

  File contender;
  ASSERT_EQ(contender.Open(path, Access::kReadWrite, Disposition::kOpenExisting), dos::kOk);
  EXPECT_EQ(contender.LockRegion(0, 1), dos::kLockViolation);
  // A second process is refused too; instead of "locked", the child reports the DOS error number
  // it got.
  LockHolder otherProcess(path, 0, 1);
  EXPECT_EQ(otherProcess.ReadReport(), "lock error 33");
  // Only closing holder itself frees the byte for contender.
  holder.Close();
  EXPECT_EQ(contender.LockRegion(0, 1), dos::kOk);
}

TEST(DosErrorTest, ErrnoValuesMapToDosNumbers) {
  struct Case {
    int error;
    DosError expected;
  } cases[] = {
      {0, dos::kOk}, {ENOENT, 2},  {ENOTDIR, 3}, {EMFILE, 4}, {ENFILE, 4},  {EACCES, 5},
      {EPERM, 5},    {EROFS, 5},   {EISDIR, 5},  {EBADF, 6},  {EAGAIN, 33}, {ENOSPC, 39},
      {EDQUOT, 39},  {EEXIST, 80}, {EIO, 31},    {EXDEV, 17}, {EINVAL, 31},
  };
  // Several errno values fold into one DOS number. For example, EMFILE and ENFILE both become 4,
  // and EACCES, EPERM, EROFS and EISDIR all become 5.
  for (const auto& c : cases) {
    EXPECT_EQ(DosErrorFromErrno(c.error), c.expected) << "errno " << c.error;
  }
  EXPECT_EQ(DosErrorText(dos::kFileNotFound), "file not found");
  EXPECT_EQ(DosErrorText(dos::kLockViolation), "lock violation");
  // A number with no known text falls back to "error" followed by the number.
  EXPECT_EQ(DosErrorText(1234), "error 1234");
}

// A name still names the open file until another file is renamed over it or
// it is deleted.
TEST(FileTest, PathNamesOpenFileUntilReplacedOrDeleted) {
  ScratchDir scratch;
  scratch.Write("EXITINFO.BBS", "old");
  scratch.Write("EXITINFO.NEW", "new");
  const std::string path = scratch / "EXITINFO.BBS";
  File file;
  ASSERT_EQ(file.Open(path, Access::kReadWrite, Disposition::kOpenExisting), dos::kOk);

  // The check follows the name, not the descriptor. It is true at first, false once EXITINFO.NEW
  // is renamed over the name even though the old file stays open, and false once the name is
  // deleted.
  EXPECT_TRUE(PathNamesOpenFile(path, file.Descriptor()));
  ASSERT_EQ(::rename((scratch / "EXITINFO.NEW").c_str(), path.c_str()), 0);
  EXPECT_FALSE(PathNamesOpenFile(path, file.Descriptor()));
  ASSERT_EQ(::unlink(path.c_str()), 0);
  EXPECT_FALSE(PathNamesOpenFile(path, file.Descriptor()));
}

}  // namespace
}  // namespace zvk::platform
