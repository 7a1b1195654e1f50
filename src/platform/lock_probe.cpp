#include "platform/lock_probe.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zvk::platform {

namespace {

// What the second process found, as its exit status.
enum ChildStatus : int {
  kRefused = 0,  // the range is held: locks work
  kGotIt = 1,    // the range was free to it
  kCannotOpen = 2,
  kLockFailed = 3,  // followed by nothing: errno is sent through the pipe
};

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
  const int descriptor = open(path, O_RDWR | O_CLOEXEC);
  if (descriptor < 0) {
    _exit(kCannotOpen);
  }
  struct flock region = ByteAt(offset, F_WRLCK);
  if (fcntl(descriptor, F_OFD_SETLK, &region) == 0) {
    _exit(kGotIt);
  }
  const int error = errno;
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
  close(pipeFds[1]);
  if (child < 0) {
    const int error = errno;
    close(pipeFds[0]);
    return {LockProbeOutcome::kNotTried, error, "no second process could be started"};
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int error = 0;
  const bool told = read(pipeFds[0], &error, sizeof error) == sizeof error;
  close(pipeFds[0]);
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

}  // namespace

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
    probe = Refused(errno, "this process");
  } else {
    probe = AskSecondProcess(file.HostPath(), offset);
    struct flock release = ByteAt(offset, F_UNLCK);
    files.Calls().Lock(file.Descriptor(), F_OFD_SETLK, release);
  }
  file.Close();
  files.Remove(name);
  return probe;
}

}  // namespace zvk::platform
