// The system calls behind File and FileSystem, as one interface, so that a
// test can stand a double in their place that fails a chosen call the way a
// full disk, a failing drive or a broken lock manager would. The programs use
// PosixFileCalls(), which makes the real calls.
//
// Each call behaves as its POSIX namesake: a negative result with errno set
// on failure. Looking names up (the case-blind matching of FileSystem, its
// directory search) reads the host directly: it changes nothing on disk.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

namespace zvk::platform {

class FileCalls {
 public:
  virtual ~FileCalls() = default;

  virtual int Open(const char* path, int flags, mode_t mode) = 0;
  virtual int Close(int descriptor) = 0;
  virtual ssize_t Read(int descriptor, void* buffer, std::size_t length) = 0;
  virtual ssize_t Write(int descriptor, const void* buffer, std::size_t length) = 0;
  virtual off_t Seek(int descriptor, off_t offset, int whence) = 0;
  virtual int Status(int descriptor, struct stat& info) = 0;
  virtual int Truncate(int descriptor, off_t size) = 0;
  // fcntl(F_OFD_SETLK or F_OFD_SETLKW): takes or (F_UNLCK) gives back a range.
  virtual int Lock(int descriptor, int command, struct flock& region) = 0;
  virtual int Sync(int descriptor) = 0;
  virtual int ChangeMode(int descriptor, mode_t mode) = 0;
  // renameat2 in the current directory; flags as renameat2's (RENAME_NOREPLACE).
  virtual int Rename(const char* from, const char* to, unsigned flags) = 0;
  virtual int Remove(const char* path) = 0;
  // mkostemp: pattern ends in XXXXXX, which the call replaces.
  virtual int CreateUnique(char* pattern, int flags) = 0;
};

// The real system calls.
FileCalls& PosixFileCalls();

}  // namespace zvk::platform
