/*
 * Tests whether byte-range locks hold between processes. ProbeLocks makes a scratch file, takes an
 * open-file-description write lock on one byte through files.Calls(), and forks a child that
 * reopens the file and tries the same byte. The child reports by exit status and, on an unexpected
 * lock error, sends its errno through a pipe. The lock is then released and the file removed. When
 * the child was refused, /proc/self/mountinfo is scanned, and the deepest mount holding the
 * directory decides whether its options keep locks on this host.
 */
#include "platform/lock_probe.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace zvk::platform {

namespace {

// What the second process found, as its exit status.
enum ChildStatus : int {
  // AskSecondProcess maps these back; any other exit, a death by signal included, falls to its
  // default case.
  kRefused = 0,  // the range is held: locks work
  kGotIt = 1,    // the range was free to it
  kCannotOpen = 2,
  kLockFailed = 3,  // followed by nothing: errno is sent through the pipe
};

// Covers one byte at offset from the start of the file; OFD locks require l_pid to be zero.
struct flock ByteAt(off_t offset, short type) {
  struct flock region {};
  region.l_type = type;
  region.l_whence = SEEK_SET;
  region.l_start = offset;
  region.l_len = 1;
  region.l_pid = 0;  // required for open-file-description locks
  return region;
}

// The second process: a fresh open of the file, one lock attempt. Only calls
// that are safe after fork.
[[noreturn]] void TryAsSecondProcess(const char* path, off_t offset, int reportFd) {
  // A fresh open gives a new open file description, so the parent's OFD lock conflicts with it; an
  // inherited descriptor would share the parent's lock instead.
  const int descriptor = open(path, O_RDWR | O_CLOEXEC);
  if (descriptor < 0) {
    _exit(kCannotOpen);
  }
  struct flock region = ByteAt(offset, F_WRLCK);
  if (fcntl(descriptor, F_OFD_SETLK, &region) == 0) {
    _exit(kGotIt);
  }
  const int error = errno;
  // fcntl reports a conflicting lock with EAGAIN or EACCES; any other errno is a failure of the
  // lock call itself and goes to the parent.
  if (error == EAGAIN || error == EACCES) {
    _exit(kRefused);
  }
  [[maybe_unused]] const ssize_t sent = write(reportFd, &error, sizeof error);
  _exit(kLockFailed);
}

LockProbe Refused(int error, const char* who) {
  return {LockProbeOutcome::kLockRefused, error,
          std::string("the lock call of ") + who + " failed: " + std::strerror(error)};
}

LockProbe AskSecondProcess(const std::string& path, off_t offset) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    return {LockProbeOutcome::kNotTried, errno, "no pipe to a second process"};
  }
  const pid_t child = fork();
  if (child == 0) {
    close(pipeFds[0]);
    TryAsSecondProcess(path.c_str(), offset, pipeFds[1]);
  }
  // With its own write end closed, the parent's read sees end of file when the child exits without
  // writing.
  close(pipeFds[1]);
  if (child < 0) {
    const int error = errno;
    close(pipeFds[0]);
    return {LockProbeOutcome::kNotTried, error, "no second process could be started"};
  }
  int status = 0;
  // Retried on EINTR so a signal does not lose the child's status.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int error = 0;
  // told is true only when a whole errno arrived; a kLockFailed exit without one is reported as
  // EIO.
  const bool told = read(pipeFds[0], &error, sizeof error) == sizeof error;
  close(pipeFds[0]);
  // A child ended by a signal gives -1 and lands in the default case.
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  switch (code) {
    case kRefused:
      return {LockProbeOutcome::kLocksHold, 0, "a second process was refused the locked byte"};
    case kGotIt:
      return {LockProbeOutcome::kBothGotTheLock, 0,
              "a second process got the byte this one had locked"};
    case kLockFailed:
      return Refused(told ? error : EIO, "a second process");
    default:
      return {LockProbeOutcome::kNotTried, 0, "the second process could not open the file"};
  }
}

// A mountinfo field with its octal escapes ("\\040" for a space) undone.
std::string Unescape(std::string_view field) {
  std::string text;
  for (std::size_t i = 0; i < field.size(); ++i) {
    // Example: "a\\040b" gives digits 0, 4, 0, so 0*64+4*8+0 = 32, a space. A backslash with fewer
    // than three characters after it is copied as is.
    if (field[i] == '\\' && i + 3 < field.size()) {
      text += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                (field[i + 3] - '0'));
      i += 3;
    } else {
      text += field[i];
    }
  }
  return text;
}

std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while (start < line.size()) {
    // Only non-empty spans are kept, so runs of spaces make no empty fields.
    const std::size_t end = std::min(line.find(' ', start), line.size());
    if (end > start) {
      fields.push_back(line.substr(start, end - start));
    }
    start = end + 1;
  }
  return fields;
}

bool Within(std::string_view path, std::string_view mountPoint) {
  if (mountPoint == "/") {
    return true;
  }
  // The boundary check keeps /mnt/bbs2 from counting as within /mnt/bbs.
  return path.starts_with(mountPoint) &&
         (path.size() == mountPoint.size() || path[mountPoint.size()] == '/');
}

// The option of options (comma-separated) that keeps locks on this host.
std::string LocalLockOption(std::string_view type, std::string_view options) {
  std::size_t start = 0;
  // The <= lets the option after the last comma be examined; empty options yield one empty option,
  // which matches nothing.
  while (start <= options.size()) {
    const std::size_t end = std::min(options.find(',', start), options.size());
    const std::string_view option = options.substr(start, end - start);
    // Any type starting with nfs, nfs4 among them, is checked for the NFS options; cifs and smb3
    // are checked for nobrl only.
    const bool nfs = type.starts_with("nfs");
    const bool cifs = type == "cifs" || type == "smb3";
    if ((nfs &&
         (option == "nolock" || option == "local_lock=posix" || option == "local_lock=all")) ||
        (cifs && option == "nobrl")) {
      return std::string(option);
    }
    start = end + 1;
  }
  return {};
}

std::string ReadMountInfo() {
  std::ifstream in("/proc/self/mountinfo");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string HostDirectory(const FileSystem& files, std::string_view dosDirectory) {
  std::error_code error;
  // An empty name stands for the current directory; when canonical fails, the unresolved host path
  // is used.
  const std::string host = files.HostPath(dosDirectory.empty() ? "." : dosDirectory);
  const std::filesystem::path real = std::filesystem::canonical(host, error);
  return error ? host : real.string();
}

}  // namespace

std::string LocksLocalToThisHost(std::string_view mountinfo, std::string_view hostPath) {
  std::string found;
  // longest tracks the deepest mount point seen so far, so a nested mount outranks the one it sits
  // on.
  std::size_t longest = 0;
  std::size_t start = 0;
  while (start < mountinfo.size()) {
    const std::size_t end = std::min(mountinfo.find('\n', start), mountinfo.size());
    const std::vector<std::string_view> fields = Fields(mountinfo.substr(start, end - start));
    start = end + 1;
    // id parent major:minor root mount-point options [optional...] - type source super-options
    const auto separator = std::find(fields.begin(), fields.end(), "-");
    // A line needs at least six fields, and type, source and super-options after the "-"
    // separator; shorter lines are skipped.
    if (fields.size() < 6 || separator == fields.end() || fields.end() - separator < 4) {
      continue;
    }
    const std::string mountPoint = Unescape(fields[4]);
    // A mount point of equal length later in the text replaces an earlier one, so the last mount
    // on the same point decides.
    if (!Within(hostPath, mountPoint) || mountPoint.size() < longest) {
      continue;
    }
    longest = mountPoint.size();
    const std::string_view type = *(separator + 1);
    // Super-options are checked first, then the per-mount options in field 5.
    std::string option = LocalLockOption(type, *(separator + 3));
    if (option.empty()) {
      option = LocalLockOption(type, fields[5]);
    }
    // found is overwritten even with empty, so a deeper mount without such an option cancels a
    // shallower one's; example: "nfs4 /mnt/bbs, local_lock=all".
    found = option.empty() ? std::string() : std::string(type) + " " + mountPoint + ", " + option;
  }
  return found;
}

LockProbe ProbeLocks(const FileSystem& files, std::string_view dosDirectory) {
  std::string name;
  File file;
  const DosError created = files.CreateUnique(dosDirectory, name, file);
  if (created != dos::kOk) {
    return {LockProbeOutcome::kNotTried, 0,
            std::string("no scratch file could be made: ") + DosErrorText(created)};
  }
  const off_t offset = static_cast<off_t>(kAppendLockOffset);
  struct flock region = ByteAt(offset, F_WRLCK);
  LockProbe probe;
  if (files.Calls().Lock(file.Descriptor(), F_OFD_SETLK, region) != 0) {
    // When this process cannot lock, no child is asked.
    probe = Refused(errno, "this process");
  } else {
    probe = AskSecondProcess(file.HostPath(), offset);
    // The same one-byte region is released before the file is closed and removed.
    struct flock release = ByteAt(offset, F_UNLCK);
    files.Calls().Lock(file.Descriptor(), F_OFD_SETLK, release);
  }
  file.Close();
  files.Remove(name);
  // Only when locks held between the two processes is the mount examined; other outcomes are
  // returned as they are.
  if (probe.outcome == LockProbeOutcome::kLocksHold) {
    const std::string mount =
        LocksLocalToThisHost(ReadMountInfo(), HostDirectory(files, dosDirectory));
    if (!mount.empty()) {
      return {LockProbeOutcome::kLocalToThisHost, 0,
              "locks hold on this machine only (mounted " + mount + ")"};
    }
  }
  return probe;
}

}  // namespace zvk::platform
