/*
 * Translates POSIX errno values into DOS error numbers, and those numbers into short English text.
 * DosErrorForPath refines a missing-entry error by checking on disk whether the parent directory
 * exists, and otherwise defers to DosErrorFromErrno. That function is a many-to-one switch that
 * gives general failure for anything it does not list.
 */
#include "platform/dos_error.h"

#include <sys/stat.h>

#include <cerrno>

namespace zvk::platform {

DosError DosErrorFromErrno(int error) {
  switch (error) {
    case 0:
      return dos::kOk;
    case ENOENT:
      return dos::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return dos::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return dos::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    // EISDIR and ENOTEMPTY have no DOS number of their own and are folded into access denied.
    case EISDIR:
    case ENOTEMPTY:
      return dos::kAccessDenied;
    case EBADF:
      return dos::kInvalidHandle;
    case EXDEV:
      return dos::kNotSameDevice;
    case ETXTBSY:
    case EBUSY:
      return dos::kSharingViolation;
    // Only a non-blocking lock attempt gives EAGAIN on the files we handle.
    case EAGAIN:
      return dos::kLockViolation;
    case ENOSPC:
    case EDQUOT:
      return dos::kDiskFull;
    case EEXIST:
      return dos::kFileExists;
    default:
      return dos::kGeneralFailure;
  }
}

namespace {

// stat follows symbolic links, so a link to a directory counts as one; any stat failure means not
// a directory.
bool IsDirectory(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Strips trailing slashes, then cuts at the last slash: "a/b//" gives "a", "/x" gives "/", and a
// bare "name" gives ".".
std::string ParentOf(const std::string& path) {
  std::string parent = path;
  while (parent.size() > 1 && parent.back() == '/') {
    parent.pop_back();
  }
  const auto slash = parent.find_last_of('/');
  if (slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? "/" : parent.substr(0, slash);
}

}  // namespace

DosError DosErrorForPath(int error, const std::string& hostPath) {
  // Example: opening "/data/x/f" where /data/x is absent gives ENOENT, the parent test fails, and
  // the result is 3 rather than 2. Only ENOENT costs the extra stat.
  if (error == ENOENT && !IsDirectory(ParentOf(hostPath))) {
    return dos::kPathNotFound;
  }
  return DosErrorFromErrno(error);
}

std::string DosErrorText(DosError error) {
  switch (error) {
    case dos::kOk:
      return "no error";
    case dos::kInvalidFunction:
      return "invalid function";
    case dos::kFileNotFound:
      return "file not found";
    case dos::kPathNotFound:
      return "path not found";
    case dos::kTooManyOpenFiles:
      return "too many open files";
    case dos::kAccessDenied:
      return "access denied";
    case dos::kInvalidHandle:
      return "invalid handle";
    case dos::kNotSameDevice:
      return "not same device";
    case dos::kNoMoreFiles:
      return "no more files";
    case dos::kWriteFault:
      return "write fault";
    case dos::kReadFault:
      return "read fault";
    case dos::kGeneralFailure:
      return "general failure";
    case dos::kSharingViolation:
      return "sharing violation";
    case dos::kLockViolation:
      return "lock violation";
    case dos::kDiskFull:
      return "disk full";
    case dos::kFileExists:
      return "file exists";
    default:
      // Numbers with no text of their own come out as, for example, "error 99".
      return "error " + std::to_string(error);
  }
}

}  // namespace zvk::platform
