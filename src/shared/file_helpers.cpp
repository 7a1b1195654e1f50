#include "shared/file_helpers.h"

#include <algorithm>

namespace zvk {

bool FileExists(const platform::FileSystem& fileSystem, std::string_view path) {
  constexpr unsigned kNotOrdinary =
      platform::attr::kHidden | platform::attr::kSystem | platform::attr::kDirectory;
  const auto entries = fileSystem.Search(path, platform::attr::kArchive);
  return std::ranges::any_of(entries, [](const platform::DirEntry& entry) {
    return (entry.attributes & kNotOrdinary) == 0;
  });
}

}  // namespace zvk
