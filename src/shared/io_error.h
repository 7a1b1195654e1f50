// An unexpected file error ends a program the way a Pascal runtime's I/O check
// did: one line naming the file and the error, and the runtime error number
// as the exit code (2 file not found, 3 path not found, 5 access denied,
// 100 read error, 101 write error, 106 invalid number, ...).
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/dos_error.h"

namespace zvk {

namespace runtime_error {
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kAccessDenied = 5;
inline constexpr int kDiskReadError = 100;
inline constexpr int kDiskWriteError = 101;
inline constexpr int kInvalidNumericFormat = 106;
}  // namespace runtime_error

class IoError : public std::runtime_error {
 public:
  // "<what> <path>: <reason>", for instance "cannot open /srv/bbs/LOG: access denied".
  IoError(std::string path, int errorNumber, std::string_view what, std::string_view reason)
      : std::runtime_error(std::string(what) + " " + path + ": " + std::string(reason)),
        path_(std::move(path)),
        number_(errorNumber) {}
  // "<path>: <problem>", for a file that was read but holds something wrong.
  IoError(std::string path, int errorNumber, std::string_view problem)
      : std::runtime_error(path + ": " + std::string(problem)),
        path_(std::move(path)),
        number_(errorNumber) {}

  const std::string& Path() const { return path_; }
  // The runtime error number, which is also the program's exit code.
  int Number() const { return number_; }

 private:
  std::string path_;
  int number_;
};

// The runtime error for a failed file operation: DOS errors 2, 3 and 5 keep
// their numbers; anything else becomes otherwise (the read or write error).
int RuntimeErrorOf(platform::DosError error, int otherwise);

// Why an operation failed, in words: the DOS error's text, or the system's own
// text for systemError (an errno) where the DOS one says little (a general
// failure, a read or write fault).
std::string FailureReason(platform::DosError error, int systemError);

// Throws IoError "<action> <path>: <reason>", with RuntimeErrorOf's number;
// the reason is FailureReason's for errno as the failed call left it.
[[noreturn]] void ThrowIoError(const std::string& path, platform::DosError error, int otherwise,
                               std::string_view action);

}  // namespace zvk
