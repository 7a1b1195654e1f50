// DOS-style names on a Linux file system.
//
// Configuration and drop files hold names like C:\RA\MSGBASE\USERS.BBS or
// MSGTMP. FileSystem accepts "\" and "/" as separators, maps a drive letter
// to a host directory (environment variables ZVK_DRIVE_C=/srv/bbs and so on;
// an unmapped letter stands for the root, "/"), finds existing files and
// directories whatever the case of each path component (an exact match wins),
// and creates new files under the name the program gives. Relative names are
// taken from the current directory.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_error.h"
#include "platform/environment.h"
#include "platform/file.h"

namespace zvk::platform {

// DOS directory-entry attributes.
namespace attr {
inline constexpr unsigned kReadOnly = 0x01;
inline constexpr unsigned kHidden = 0x02;  // names starting with "."
inline constexpr unsigned kSystem = 0x04;  // devices, sockets, pipes
inline constexpr unsigned kDirectory = 0x10;
inline constexpr unsigned kArchive = 0x20;  // every regular file
}  // namespace attr

struct DirEntry {
  std::string name;  // as stored on disk
  std::uint64_t size = 0;
  unsigned attributes = 0;
  std::int64_t modified = 0;  // seconds since 1970, UTC
};

class FileSystem {
 public:
  // drives: letter (upper case) to host directory.
  explicit FileSystem(std::map<char, std::string> drives = {});
  static FileSystem FromEnvironment(const Environment& environment);

  // The host path for a DOS-style name; components that exist are matched
  // without regard to case, the rest are kept as given.
  std::string HostPath(std::string_view dosPath) const;

  DosError Open(std::string_view dosPath, Access access, Disposition disposition,
                File& file) const;
  bool Exists(std::string_view dosPath) const;  // any kind of entry
  DosError Remove(std::string_view dosPath) const;
  DosError Rename(std::string_view from, std::string_view to) const;

  // DOS directory search: the pattern's last component may hold the wildcards
  // "*" and "?", matched without regard to case on the name and extension
  // separately ("*.*" matches every name, "MSGTMP." only a name without
  // extension). Ordinary files are always found; hidden, system and directory
  // entries only when their bits are in attributes. Sorted by name.
  std::vector<DirEntry> Search(std::string_view pattern, unsigned attributes) const;

  // Creates a file with a unique name in directory (mkstemp) and returns its
  // DOS-style full name (directory as given + name) in name.
  DosError CreateUnique(std::string_view directory, std::string& name, File& file) const;

 private:
  std::map<char, std::string> drives_;
};

}  // namespace zvk::platform
