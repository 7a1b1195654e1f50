/*
 * Collects every match of a pattern at FileSearchFirst and then walks the list by index. The
 * status is kOk while the index names a match and kNoMoreFiles after the last one. Paths are
 * rebuilt from the pattern's own directory part, so a relative pattern gives relative paths.
 */
#include "door/messages/file_search.h"

namespace zvk {
namespace {

// The pattern up to and including its last separator or drive colon.
std::string DirectoryPart(std::string_view pattern) {
  const auto cut = pattern.find_last_of("\\/:");
  // For example, D:\BBS\*.TXT gives D:\BBS\, A:*.TXT gives A:, and a bare *.TXT gives an empty
  // directory.
  return cut == std::string_view::npos ? std::string() : std::string(pattern.substr(0, cut + 1));
}

void UpdateStatus(FileSearch& search) {
  search.status =
      search.current < search.names.size() ? platform::dos::kOk : platform::dos::kNoMoreFiles;
}

}  // namespace

void FileSearchFirst(FileSearch& search, const platform::FileSystem& files,
                     std::string_view pattern) {
  using namespace platform::attr;
  search.directory = DirectoryPart(pattern);
  search.names.clear();
  for (auto& entry : files.Search(pattern, kReadOnly | kArchive)) {
    search.names.push_back(std::move(entry.name));
  }
  search.current = 0;
  UpdateStatus(search);
}

bool FileSearchFound(const FileSearch& search) {
  return search.status == platform::dos::kOk;
}

std::string FileSearchPath(const FileSearch& search) {
  return FileSearchFound(search) ? search.directory + search.names[search.current] : std::string();
}

void FileSearchNext(FileSearch& search) {
  // The index stops at the end, so further calls keep kNoMoreFiles.
  if (search.current < search.names.size()) {
    ++search.current;
  }
  UpdateStatus(search);
}

}  // namespace zvk
