/*
 * Wraps platform::FileSystem for three needs: an existence test by directory search, a DOS name
 * turned into a normalized absolute host path for messages, and a whole file read in 4096-byte
 * chunks. ReadWholeFile reports open and read failures through ThrowIoError with RealPath of the
 * name.
 */
#include "shared/file_helpers.h"

#include <filesystem>

#include <algorithm>

#include "platform/file.h"
#include "shared/io_error.h"

namespace zvk {

bool FileExists(const platform::FileSystem& fileSystem, std::string_view path) {
  constexpr unsigned kNotOrdinary =
      platform::attr::kHidden | platform::attr::kSystem | platform::attr::kDirectory;
  const auto entries = fileSystem.Search(path, platform::attr::kArchive);
  return std::ranges::any_of(entries, [](const platform::DirEntry& entry) {
    return (entry.attributes & kNotOrdinary) == 0;
  });
}

std::string RealPath(const platform::FileSystem& fileSystem, std::string_view path) {
  // An empty path becomes "." so the current directory is named; if absolute() fails, the plain
  // host path is returned instead of throwing.
  const std::string host = fileSystem.HostPath(path.empty() ? "." : path);
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(host, error);
  return error ? host : absolute.lexically_normal().string();
}

std::string ReadWholeFile(const platform::FileSystem& fileSystem, std::string_view path) {
  const std::string name(path);
  platform::File file;
  const platform::DosError opened =
      fileSystem.Open(name, platform::Access::kRead, platform::Disposition::kOpenExisting, file);
  if (opened != platform::dos::kOk) {
    ThrowIoError(RealPath(fileSystem, name), opened, runtime_error::kDiskReadError, "cannot open");
  }
  std::string content;
  char buffer[4096];
  for (;;) {
    std::size_t got = 0;
    const platform::DosError read = file.Read(buffer, sizeof buffer, got);
    if (read != platform::dos::kOk) {
      ThrowIoError(RealPath(fileSystem, name), read, runtime_error::kDiskReadError, "cannot read");
    }
    // A read of zero bytes ends the file, so an empty file gives an empty string.
    if (got == 0) {
      return content;
    }
    content.append(buffer, got);
  }
}

}  // namespace zvk
