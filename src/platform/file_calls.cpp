/*
 * Supplies the real system calls behind the FileCalls interface: a private class forwards each
 * method straight to its POSIX namesake, so results and errno come back untouched, and
 * PosixFileCalls hands out its one shared instance.
 */
#include "platform/file_calls.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

namespace zvk::platform {
namespace {

class Posix final : public FileCalls {
 public:
  int Open(const char* path, int flags, mode_t mode) override { return open(path, flags, mode); }
  int Close(int descriptor) override { return close(descriptor); }
  ssize_t Read(int descriptor, void* buffer, std::size_t length) override {
    return read(descriptor, buffer, length);
  }
  ssize_t Write(int descriptor, const void* buffer, std::size_t length) override {
    return write(descriptor, buffer, length);
  }
  off_t Seek(int descriptor, off_t offset, int whence) override {
    return lseek(descriptor, offset, whence);
  }
  int Status(int descriptor, struct stat& info) override { return fstat(descriptor, &info); }
  int Truncate(int descriptor, off_t size) override { return ftruncate(descriptor, size); }
  int Lock(int descriptor, int command, struct flock& region) override {
    return fcntl(descriptor, command, &region);
  }
  int Sync(int descriptor) override { return fsync(descriptor); }
  int ChangeMode(int descriptor, mode_t mode) override { return fchmod(descriptor, mode); }
  int Rename(const char* from, const char* to, unsigned flags) override {
    // Both paths are taken relative to the current directory, or as given when absolute; flags
    // pass through unchanged.
    return renameat2(AT_FDCWD, from, AT_FDCWD, to, flags);
  }
  int Remove(const char* path) override { return unlink(path); }
  int CreateUnique(char* pattern, int flags) override { return mkostemp(pattern, flags); }
};

}  // namespace

FileCalls& PosixFileCalls() {
  // A function-local static: built on the first call and the same object after that, so File and
  // FileSystem defaults can keep its address.
  static Posix calls;
  return calls;
}

}  // namespace zvk::platform
