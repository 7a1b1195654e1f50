// An open file: shared access (deny none, as every BBS node opens its files),
// byte-range locks, commit. Paths given here are host paths; DOS-style names go
// through FileSystem first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/dos_error.h"
#include "platform/file_calls.h"

namespace zvk::platform {

enum class Access {
  kRead,
  kWrite,
  kReadWrite,
  // Every write lands whole at the end of the file as it is at that moment
  // (O_APPEND): nodes appending to one file never overwrite each other's
  // records. Reading is allowed, so that an appender can look at the end.
  kAppend,
};

// The byte that programs appending to a shared text file lock to take turns:
// far past any real data, so it never stands in the way of a program that
// locks the text itself.
inline constexpr std::uint64_t kAppendLockOffset = std::uint64_t{1} << 62;

enum class Disposition {
  kOpenExisting,      // fails with 2 when missing
  kCreateOrTruncate,  // DOS create: a new empty file either way
  kCreateNew,         // fails with 80 when it exists
  kOpenOrCreate,      // keeps the content of an existing file
};

class File {
 public:
  File() = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  ~File();

  // Opens hostPath (closing what was open before); every open is shared (no
  // deny modes exist on Linux). A missing file gives 2, a missing directory on
  // the way 3, a directory 5. The descriptor is close-on-exec. Every call on
  // the open file goes through calls.
  DosError Open(const std::string& hostPath, Access access, Disposition disposition,
                FileCalls& calls = PosixFileCalls());
  void Close();
  bool IsOpen() const { return descriptor_ >= 0; }
  int Descriptor() const { return descriptor_; }
  const std::string& HostPath() const { return path_; }

  // Reads up to length bytes at the current position; fewer at end of file.
  // Reading a file opened kWrite (and writing or truncating one opened kRead)
  // gives 5; an I/O error gives 30 (29 when writing).
  DosError Read(void* buffer, std::size_t length, std::size_t& bytesRead);
  // Writes all length bytes or fails (39 when the disk is full). A file opened
  // kAppend gets them in one system call, so they stay together.
  DosError Write(const void* buffer, std::size_t length);
  DosError Seek(std::uint64_t position);
  DosError SeekToEnd();
  DosError Position(std::uint64_t& position) const;
  DosError Size(std::uint64_t& size) const;
  DosError Truncate(std::uint64_t size);

  // Byte-range locks as open-file-description locks: they belong to this open
  // file, not to the process, so closing another descriptor of the same file
  // never drops them and a dead process never leaves one behind. Exclusive for
  // files open for writing, shared for read-only ones. A range another open
  // file holds gives 33 at once (no waiting here). A zero-length range locks
  // nothing and succeeds (fcntl would take it as "to the end of the file").
  DosError LockRegion(std::uint64_t position, std::uint64_t length);
  DosError UnlockRegion(std::uint64_t position, std::uint64_t length);
  // Like LockRegion, but waits while another open file holds the range. For
  // locks held only for the moment of a small update.
  DosError WaitLockRegion(std::uint64_t position, std::uint64_t length);

  // Forces the file's data and size to the disk (fsync).
  DosError Commit();

  // Gives the file the permission bits mode (fchmod).
  DosError ChangeMode(unsigned mode);

 private:
  DosError SetRegionLock(short type, std::uint64_t position, std::uint64_t length, int command);

  int descriptor_ = -1;
  Access access_ = Access::kRead;
  std::string path_;
  FileCalls* calls_ = &PosixFileCalls();
};

}  // namespace zvk::platform
