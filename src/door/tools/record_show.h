// ZARVIK --show FILE: the BBS files the door reads and writes, described in
// plain UTF-8 text for the SysOp (CP437 converted). Knows EXITINFO.BBS,
// USERS.BBS, DIALED.DAT, LOCDIAL.DAT, a Hudson message base and a JAM base,
// by the file's name in any case.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "door/records/user_record.h"
#include "platform/file_system.h"

namespace zvk {

enum class ShownKind { kUnknown, kExitInfo, kUsers, kNumberLog, kLocalCalls, kHudson, kJam };

// The kind of the file or directory at path: by its name, and for a
// directory or a base name without extension, by the message-base files found.
ShownKind KindOfShownFile(const platform::FileSystem& fileSystem, std::string_view path);

// Writes the description of the file at path to out. Returns 0; or, when the
// file is of no known kind or cannot be read, writes one line saying so and
// returns 1.
int ShowFile(const platform::FileSystem& fileSystem, std::string_view path, std::ostream& out);

// The lines of a DOS text file (DIALED.DAT, PHONENUM.CTL) as the door reads
// them, each whole; nothing when the file cannot be read.
std::optional<std::vector<std::string>> DosTextLines(const platform::FileSystem& fileSystem,
                                                     std::string_view path);

// The four flag sets of a user record: "A:X------- B:-------- C:... D:...".
std::string UserFlagsText(const ConstUserView& user);

}  // namespace zvk
