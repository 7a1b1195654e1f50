/*
 * Identifies a file system object by its device and inode numbers from fstat or stat; a failed
 * lookup on either side makes the answer false rather than an error.
 */
#include "platform/same_file.h"

#include <sys/stat.h>

namespace zvk::platform {

bool SameFile(int first, int second) {
  struct stat a {};
  struct stat b {};
  return fstat(first, &a) == 0 && fstat(second, &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

bool PathNamesOpenFile(const std::string& hostPath, int descriptor) {
  struct stat opened {};
  struct stat atPath {};
  return fstat(descriptor, &opened) == 0 && stat(hostPath.c_str(), &atPath) == 0 &&
         opened.st_dev == atPath.st_dev && opened.st_ino == atPath.st_ino;
}

}  // namespace zvk::platform
