/*
 * Maps a failed file operation's DOS error to the runtime error number that becomes the exit code,
 * words the reason for it, and throws IoError carrying both. ThrowIoError is the one place the two
 * helpers meet.
 */
#include "shared/io_error.h"

#include <cerrno>
#include <cstring>

namespace zvk {

int RuntimeErrorOf(platform::DosError error, int otherwise) {
  switch (error) {
    case platform::dos::kFileNotFound:
    case platform::dos::kPathNotFound:
    case platform::dos::kAccessDenied:
      return error;
    default:
      return otherwise;
  }
}

std::string FailureReason(platform::DosError error, int systemError) {
  const bool vague = error == platform::dos::kGeneralFailure ||
                     error == platform::dos::kReadFault || error == platform::dos::kWriteFault;
  return vague && systemError != 0 ? std::strerror(systemError) : platform::DosErrorText(error);
}

void ThrowIoError(const std::string& path, platform::DosError error, int otherwise,
                  std::string_view action) {
  // errno is read first, before any string or exception is built, since those steps may change it.
  const int systemError = errno;
  throw IoError(path, RuntimeErrorOf(error, otherwise), action, FailureReason(error, systemError));
}

}  // namespace zvk
