// Replacing a file whole: other programs (a door starting on another node, a
// backup) see the old content or the new one, never a mixture or an empty
// file, and a failure at any step (a full disk, a kill, a failing drive)
// leaves the old file as it was.
#pragma once

#include <string>
#include <string_view>

#include "platform/dos_error.h"
#include "platform/file_system.h"

namespace zvk::platform {

// What went wrong while writing a file whole, on the file's real path.
struct WholeFileFailure {
  DosError error = dos::kOk;
  int systemError = 0;      // errno of the failing call, 0 when none
  std::string action;       // "write", "replace", ... (the failing step, as a verb)
  std::string path;         // the host path of the file written (a link's target)
  std::string explanation;  // a reason of its own, when errno's would mislead

  bool Failed() const { return error != dos::kOk; }
  // Why it failed, in words: the explanation, else the system's own text for
  // errno ("No space left on device"), else the DOS error's.
  std::string Reason() const;
};

// Puts exactly bytes in the file dosPath names: they are written to a scratch
// file in the same directory, forced to the disk, given the old file's
// permission bits (and its owner and group where the process may set them),
// and renamed over the old file in one step. A symbolic link is followed: its
// target is replaced and the link stays. A file nobody may write (no write
// bit for the caller, or none at all when the caller is root) is refused with
// access denied and left alone. A missing file is created with the usual
// permissions of a new file. On failure no scratch file is left behind.
WholeFileFailure ReplaceFileWhole(const FileSystem& files, std::string_view dosPath,
                                  std::string_view bytes);

// Whether ReplaceFileWhole would be let write dosPath: a missing file may be
// created; an existing one must be a regular file the caller may write (for
// root, one with a write bit). Failed() false when it may.
WholeFileFailure CheckReplaceable(const FileSystem& files, std::string_view dosPath);

// The full host path dosPath leads to once its symbolic links are followed
// (a dangling link gives the path it points to), from "/": the name messages
// give a file by.
std::string FollowLinks(const FileSystem& files, std::string_view dosPath);

}  // namespace zvk::platform
