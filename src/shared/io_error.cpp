#include "shared/io_error.h"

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

void ThrowIoError(const std::string& path, platform::DosError error, int otherwise,
                  std::string_view action) {
  throw IoError(path, RuntimeErrorOf(error, otherwise), action, platform::DosErrorText(error));
}

}  // namespace zvk
