// DOS error numbers, which the message-base layer and the runtime-style I/O
// checks report, mapped from errno.
#pragma once

#include <cstdint>
#include <string>

namespace zvk::platform {

using DosError = std::uint16_t;

namespace dos {
inline constexpr DosError kOk = 0;
inline constexpr DosError kInvalidFunction = 1;
inline constexpr DosError kFileNotFound = 2;
inline constexpr DosError kPathNotFound = 3;
inline constexpr DosError kTooManyOpenFiles = 4;
inline constexpr DosError kAccessDenied = 5;
inline constexpr DosError kInvalidHandle = 6;
inline constexpr DosError kNotSameDevice = 17;  // rename across file systems
inline constexpr DosError kNoMoreFiles = 18;
inline constexpr DosError kWriteFault = 29;
inline constexpr DosError kReadFault = 30;
inline constexpr DosError kGeneralFailure = 31;
inline constexpr DosError kSharingViolation = 32;
inline constexpr DosError kLockViolation = 33;
inline constexpr DosError kDiskFull = 39;
inline constexpr DosError kFileExists = 80;
}  // namespace dos

// EIO has no single DOS meaning: it gives 31 here, and File reports it as read
// fault (30) or write fault (29) by the direction of the transfer.
DosError DosErrorFromErrno(int error);
// The result of a failed operation on hostPath: like DosErrorFromErrno, but a
// missing entry gives 3 (path not found) when the directory it should be in is
// missing too, and 2 (file not found) when only the entry itself is.
DosError DosErrorForPath(int error, const std::string& hostPath);
// A short English description ("file not found"), for error lines.
std::string DosErrorText(DosError error);

}  // namespace zvk::platform
