/*
 * Wraps a POSIX file descriptor so that file operations report DOS error numbers. Every system
 * call goes through the FileCalls object given to Open, kept as a pointer, so that object must
 * outlive the File. A closed File holds descriptor -1, and every operation then returns invalid
 * handle. Reads and writes loop over partial transfers and EINTR. Region locks are
 * open-file-description locks, owned by the open file rather than the process.
 */
#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <limits>
#include <utility>

namespace zvk::platform {
namespace {

// The largest offset off_t holds; positions and lengths above it are refused rather than cast to a
// negative off_t.
constexpr std::uint64_t kMaxOffset = std::numeric_limits<off_t>::max();

int OpenFlags(Access access, Disposition disposition) {
  int flags = O_CLOEXEC;
  switch (access) {
    case Access::kRead:
      flags |= O_RDONLY;
      break;
    case Access::kWrite:
      flags |= O_WRONLY;
      break;
    case Access::kReadWrite:
      flags |= O_RDWR;
      break;
    case Access::kAppend:
      // Opens for reading and writing with O_APPEND, so reads are allowed and every write goes to
      // the current end whatever the seek position.
      flags |= O_RDWR | O_APPEND;
      break;
  }
  switch (disposition) {
    case Disposition::kOpenExisting:
      break;
    case Disposition::kCreateOrTruncate:
      flags |= O_CREAT | O_TRUNC;
      break;
    case Disposition::kCreateNew:
      flags |= O_CREAT | O_EXCL;
      break;
    case Disposition::kOpenOrCreate:
      flags |= O_CREAT;
      break;
  }
  return flags;
}

DosError TransferError(int error, DosError ioFault) {
  return error == EIO ? ioFault : DosErrorFromErrno(error);
}

}  // namespace

// other is left with descriptor -1, so its destructor closes nothing; calls_ is copied as a plain
// pointer.
File::File(File&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)),
      access_(other.access_),
      path_(std::move(other.path_)),
      calls_(other.calls_) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    // Releases this object's own descriptor before taking over the other's.
    Close();
    descriptor_ = std::exchange(other.descriptor_, -1);
    access_ = other.access_;
    path_ = std::move(other.path_);
    calls_ = other.calls_;
  }
  return *this;
}

File::~File() {
  Close();
}

DosError File::Open(const std::string& hostPath, Access access, Disposition disposition,
                    FileCalls& calls) {
  // Reopening releases any earlier descriptor first; calls_ is replaced even when the open then
  // fails.
  Close();
  calls_ = &calls;
  // The 0666 permissions are still reduced by the process umask.
  const int descriptor = calls_->Open(hostPath.c_str(), OpenFlags(access, disposition), 0666);
  if (descriptor < 0) {
    return DosErrorForPath(errno, hostPath);
  }
  // DOS refuses to open a directory as a file.
  struct stat info {};
  // A read-only open of a directory succeeds on POSIX, so it is caught here; a failed status check
  // also closes the descriptor and reports access denied.
  if (calls_->Status(descriptor, info) != 0 || S_ISDIR(info.st_mode)) {
    calls_->Close(descriptor);
    return dos::kAccessDenied;
  }
  descriptor_ = descriptor;
  access_ = access;
  path_ = hostPath;
  return dos::kOk;
}

void File::Close() {
  if (descriptor_ >= 0) {
    calls_->Close(descriptor_);
    descriptor_ = -1;
  }
  path_.clear();
}

DosError File::Read(void* buffer, std::size_t length, std::size_t& bytesRead) {
  bytesRead = 0;
  if (descriptor_ < 0) {
    return dos::kInvalidHandle;
  }
  if (access_ == Access::kWrite) {
    return dos::kAccessDenied;
  }
  auto* bytes = static_cast<char*>(buffer);
  // Loops until length bytes or end of file: asking for 100 with 40 left gives bytesRead 40 and
  // kOk. On an error, bytesRead keeps the count that arrived before it.
  while (bytesRead < length) {
    const ssize_t got = calls_->Read(descriptor_, bytes + bytesRead, length - bytesRead);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return TransferError(errno, dos::kReadFault);
    }
    if (got == 0) {
      break;
    }
    bytesRead += static_cast<std::size_t>(got);
  }
  return dos::kOk;
}

DosError File::Write(const void* buffer, std::size_t length) {
  if (descriptor_ < 0) {
    return dos::kInvalidHandle;
  }
  if (access_ == Access::kRead) {
    return dos::kAccessDenied;
  }
  const auto* bytes = static_cast<const char*>(buffer);
  std::size_t written = 0;
  while (written < length) {
    const ssize_t put = calls_->Write(descriptor_, bytes + written, length - written);
    if (put < 0 && errno == EINTR) {
      continue;
    }
    if (put < 0) {
      return TransferError(errno, dos::kWriteFault);
    }
    // A write that stores nothing is taken as a full disk, which also ends the loop.
    if (put == 0) {
      return dos::kDiskFull;
    }
    written += static_cast<std::size_t>(put);
  }
  return dos::kOk;
}

DosError File::Seek(std::uint64_t position) {
  if (descriptor_ < 0) {
    return dos::kInvalidHandle;
  }
  if (position > kMaxOffset) {
    return dos::kGeneralFailure;
  }
  if (calls_->Seek(descriptor_, static_cast<off_t>(position), SEEK_SET) < 0) {
    return DosErrorFromErrno(errno);
  }
  return dos::kOk;
}

DosError File::SeekToEnd() {
  if (descriptor_ < 0) {
    return dos::kInvalidHandle;
  }
  if (calls_->Seek(descriptor_, 0, SEEK_END) < 0) {
    return DosErrorFromErrno(errno);
  }
  return dos::kOk;
}

DosError File::Position(std::uint64_t& position) const {
  position = 0;
  if (descriptor_ < 0) {
    return dos::kInvalidHandle;
  }
  // Seeking by 0 from SEEK_CUR only reports the position.
  const off_t here = calls_->Seek(descriptor_, 0, SEEK_CUR);
  if (here < 0) {
    return DosErrorFromErrno(errno);
  }
  position = static_cast<std::uint64_t>(here);
  return dos::kOk;
}

DosError File::Size(std::uint64_t& size) const {
  size = 0;
  if (descriptor_ < 0) {
    return dos::kInvalidHandle;
  }
  struct stat info {};
  if (calls_->Status(descriptor_, info) != 0) {
    return DosErrorFromErrno(errno);
  }
  size = static_cast<std::uint64_t>(info.st_size);
  return dos::kOk;
}

DosError File::Truncate(std::uint64_t size) {
  if (descriptor_ < 0) {
    return dos::kInvalidHandle;
  }
  if (access_ == Access::kRead) {
    return dos::kAccessDenied;
  }
  if (size > kMaxOffset) {
    return dos::kGeneralFailure;
  }
  // Retries only when interrupted by a signal.
  while (calls_->Truncate(descriptor_, static_cast<off_t>(size)) != 0) {
    if (errno != EINTR) {
      return DosErrorFromErrno(errno);
    }
  }
  return dos::kOk;
}

// One F_OFD_SETLK call. Length 0 would mean "to the end of the file and beyond"
// to fcntl, which is never what a zero-length DOS range meant, so it locks
// nothing and succeeds.
DosError File::SetRegionLock(short type, std::uint64_t position, std::uint64_t length,
                             int command) {
  if (descriptor_ < 0) {
    return dos::kInvalidHandle;
  }
  if (length == 0) {
    return dos::kOk;
  }
  // Written as a subtraction so the sum cannot overflow: position kMaxOffset - 10 with length 20
  // fails here.
  if (position > kMaxOffset || length > kMaxOffset - position) {
    return dos::kGeneralFailure;
  }
  struct flock region {};
  region.l_type = type;
  region.l_whence = SEEK_SET;
  region.l_start = static_cast<off_t>(position);
  region.l_len = static_cast<off_t>(length);
  region.l_pid = 0;  // required for open-file-description locks
  while (calls_->Lock(descriptor_, command, region) != 0) {
    if (errno == EINTR) {
      continue;
    }
    // fcntl reports a conflicting lock with either EAGAIN or EACCES; both become lock violation.
    if (errno == EAGAIN || errno == EACCES) {
      return dos::kLockViolation;
    }
    return DosErrorFromErrno(errno);
  }
  return dos::kOk;
}

DosError File::LockRegion(std::uint64_t position, std::uint64_t length) {
  // fcntl allows a shared lock only on a descriptor open for reading and an exclusive lock only on
  // one open for writing, so the lock type follows the access mode.
  const short type = access_ == Access::kRead ? F_RDLCK : F_WRLCK;
  return SetRegionLock(type, position, length, F_OFD_SETLK);
}

// F_OFD_SETLKW blocks until the conflicting lock is released.
DosError File::WaitLockRegion(std::uint64_t position, std::uint64_t length) {
  const short type = access_ == Access::kRead ? F_RDLCK : F_WRLCK;
  return SetRegionLock(type, position, length, F_OFD_SETLKW);
}

DosError File::UnlockRegion(std::uint64_t position, std::uint64_t length) {
  // fcntl does not treat unlocking a range that holds no lock as an error.
  return SetRegionLock(F_UNLCK, position, length, F_OFD_SETLK);
}

DosError File::Commit() {
  if (descriptor_ < 0) {
    return dos::kInvalidHandle;
  }
  // EIO from the sync counts as a write fault, as it does in Write.
  if (calls_->Sync(descriptor_) != 0) {
    return TransferError(errno, dos::kWriteFault);
  }
  return dos::kOk;
}

DosError File::ChangeMode(unsigned mode) {
  if (descriptor_ < 0) {
    return dos::kInvalidHandle;
  }
  if (calls_->ChangeMode(descriptor_, static_cast<mode_t>(mode)) != 0) {
    return DosErrorFromErrno(errno);
  }
  return dos::kOk;
}

}  // namespace zvk::platform
