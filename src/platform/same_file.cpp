#include "platform/same_file.h"

#include <sys/stat.h>

namespace zvk::platform {

bool SameFile(int first, int second) {
  struct stat a {};
  struct stat b {};
  return fstat(first, &a) == 0 && fstat(second, &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

}  // namespace zvk::platform
