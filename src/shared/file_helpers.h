// File tests the door makes before it opens a file, and the reading of a
// small file whole.
#pragma once

#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace zvk {

// True when a DOS directory search for path with the archive attribute finds
// an ordinary file. Hidden and system files and directories do not count; a
// path with wildcards is true when any ordinary file matches.
bool FileExists(const platform::FileSystem& fileSystem, std::string_view path);

// The file a DOS name reaches, as a full Linux path, for error messages: the
// SysOp looks for the file on the disk, not for the name the door gave it.
std::string RealPath(const platform::FileSystem& fileSystem, std::string_view path);

// The whole content of a small file (a drop file, a display file). A file that
// cannot be opened or read throws IoError with the runtime error of the failure.
std::string ReadWholeFile(const platform::FileSystem& fileSystem, std::string_view path);

}  // namespace zvk
