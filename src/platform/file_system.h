// DOS-style names on a Linux file system.
//
// Configuration and drop files hold names like C:\RA\MSGBASE\USERS.BBS or
// MSGTMP. FileSystem accepts "\" and "/" as separators, maps a drive letter
// to a host directory (environment variables ZVK_DRIVE_C=/srv/bbs and so on;
// an unmapped letter stands for the root, "/"), finds existing files and
// directories whatever the case of each path component (an exact match wins;
// of several other spellings the first in byte order), and creates new files
// under the name the program gives. "C:NAME" is taken as "C:\NAME".
//
// Relative names are taken from the current directory and stay relative. The
// current directory is a host directory, not a mapped drive, so a name rooted
// without a letter ("\BBS\X" or "/srv/bbs/x") is a host absolute path; this
// keeps host paths from the command line and the environment working as they
// are. "." and ".." are kept; a name's trailing dots are dropped as DOS did
// ("MSGTMP." is MSGTMP) unless a file of that exact name exists; a final
// separator is kept (a directory name).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_error.h"
#include "platform/environment.h"
#include "platform/file.h"
#include "platform/file_calls.h"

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

// The permission bits open(2) gives a new file: 0666 less the umask.
mode_t NewFileMode();

class FileSystem {
 public:
  // drives: letter (upper case) to host directory. Every change to the disk
  // goes through calls, the real system calls unless a test says otherwise.
  explicit FileSystem(std::map<char, std::string> drives = {}, FileCalls& calls = PosixFileCalls());
  static FileSystem FromEnvironment(const Environment& environment,
                                    FileCalls& calls = PosixFileCalls());

  // The host path for a DOS-style name; components that exist are matched
  // without regard to case, the rest are kept as given.
  std::string HostPath(std::string_view dosPath) const;

  DosError Open(std::string_view dosPath, Access access, Disposition disposition, File& file) const;
  bool Exists(std::string_view dosPath) const;  // any kind of entry
  // Whether the running process may write the file at dosPath, or create files
  // in the directory at dosPath, judged by its effective user and groups
  // (faccessat with AT_EACCESS): nothing is opened or changed. dos::kOk, or
  // the error a write would meet (5 access denied also for a read-only file
  // system; 2 or 3 for a missing entry).
  DosError WriteAccess(std::string_view dosPath) const;
  DosError Remove(std::string_view dosPath) const;  // files only; a directory gives 5
  // Like DOS, never replaces an existing file: that gives 5 (access denied).
  DosError Rename(std::string_view from, std::string_view to) const;

  // DOS directory search: the pattern's last component may hold the wildcards
  // "*" and "?", matched without regard to case on the name and extension
  // (after the last dot) separately ("*.*" matches every name, "MSGTMP." only a
  // name without extension, "MSG??.*" MSG, MSG1 and MSG12 with any extension);
  // a pattern without a dot is matched against the whole name. Ordinary and
  // read-only files are always found; hidden (name starting with "."), system
  // (neither regular file nor directory) and directory entries only when their
  // bits are in attributes. "." and ".." are never returned. Sorted by name;
  // empty when the directory does not exist.
  std::vector<DirEntry> Search(std::string_view pattern, unsigned attributes) const;

  // Creates a file with a unique 8-character name (ZV + 6 characters, mkstemp)
  // in directory, opens it for reading and writing, and returns its DOS-style
  // full name in name: directory as given, a separator when it lacks one ("\",
  // or "/" when the directory is written with "/"), then the name. A missing
  // directory gives 3.
  DosError CreateUnique(std::string_view directory, std::string& name, File& file) const;

  // Creates the file at dosPath holding exactly content, or nothing: the text
  // is written and committed under a unique scratch name in the same
  // directory, which then takes the final name only if no file has it. Other
  // programs never see the file half-written. 80 when the file exists (the
  // scratch file is removed again); any failure leaves no file behind.
  DosError CreateWhole(std::string_view dosPath, std::string_view content) const;

  FileCalls& Calls() const { return *calls_; }

 private:
  std::map<char, std::string> drives_;
  FileCalls* calls_;
};

// The process's current directory as a host path ("/srv/bbs/zarvik"); empty
// when it cannot be told.
std::string CurrentDirectory();

}  // namespace zvk::platform
