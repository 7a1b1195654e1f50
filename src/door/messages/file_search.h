// A directory search over a DOS path pattern for the files to post: ordinary
// and read-only files only (no hidden or system files, no directories), in
// directory order.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_error.h"
#include "platform/file_system.h"

namespace zvk {

struct FileSearch {
  std::string directory;           // the pattern's directory part, as given
  std::vector<std::string> names;  // the matches, found at FileSearchFirst
  std::size_t current = 0;
  platform::DosError status = 1;  // 0 while a file is found
};

void FileSearchFirst(FileSearch& search, const platform::FileSystem& files,
                     std::string_view pattern);
bool FileSearchFound(const FileSearch& search);
// The directory part of the pattern followed by the name found.
std::string FileSearchPath(const FileSearch& search);
void FileSearchNext(FileSearch& search);

}  // namespace zvk
