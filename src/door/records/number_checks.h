// The checks a caller's numbers pass before the door dials anything: the North
// American form, the SysOp's forbidden segments (PHONENUM.CTL), the log of
// numbers already verified (DIALED.DAT) and the other users' records
// (USERS.BBS); and the writer of the number log.
//
// The numbers are compared exactly as stored: no digits are extracted, no
// spaces or hyphens removed, letters are case-sensitive. An empty number
// identifies nobody: it never matches a logged number or another user's number,
// and an empty logged or stored number never matches the caller's.
//
// A file that exists but cannot be opened or read throws IoError, which ends
// the door like any unexpected file error.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace zvk {

// Where the files are: DOS-style directory prefixes as the start-up and the
// configuration hold them ("" = current directory, otherwise ending in "\").
struct NumberFiles {
  std::string homePath;      // PHONENUM.CTL and DIALED.DAT
  std::string userFilePath;  // USERS.BBS

  std::string BadSegmentFile() const { return homePath + "PHONENUM.CTL"; }
  std::string NumberLogFile() const { return homePath + "DIALED.DAT"; }
  std::string UserFile() const { return userFilePath + "USERS.BBS"; }
};

// The caller being verified: the name from the drop file and the two numbers
// of the caller's own user record.
struct CallerNumbers {
  std::string_view callerName;
  std::string_view dataPhone;
  std::string_view voicePhone;
};

// Lines of PHONENUM.CTL and DIALED.DAT are read up to this many characters.
inline constexpr std::size_t kNumberFileLineCapacity = 100;
// A DIALED.DAT line's number starts in this column (1-based).
inline constexpr std::size_t kLoggedNumberColumn = 35;
// The name in the first line of a DIALED.DAT entry is padded to this width.
inline constexpr std::size_t kLoggedNameWidth = 40;

// 12 characters with a hyphen as the 4th and the 8th (xxx-xxx-xxxx); the other
// characters are not examined.
bool NumberFormatOk(std::string_view number);

// A PHONENUM.CTL line without its leading and trailing spaces.
std::string_view SegmentOfLine(std::string_view line);
// The first PHONENUM.CTL segment that occurs anywhere in either number; an
// empty (or all-space) line matches nothing.
std::optional<std::string> FindBadSegment(const platform::FileSystem& fileSystem,
                                          const NumberFiles& files, const CallerNumbers& caller);

// The number of a DIALED.DAT line: its text from column 35 on, without leading
// and trailing spaces; empty for a line shorter than 35 characters.
std::string_view LoggedNumberOfLine(std::string_view line);
// The first logged number equal to either of the caller's numbers (in their
// logged form).
std::optional<std::string> FindLoggedNumber(const platform::FileSystem& fileSystem,
                                            const NumberFiles& files, const CallerNumbers& caller);

// The name of the first user in USERS.BBS whose data or voice number equals
// either of the caller's numbers. Records whose name, upper-cased, equals the
// caller's name upper-cased are the caller's own and are skipped; records
// marked deleted still count. A partial record at the end of the file is not
// read.
std::optional<std::string> FindNumberOwner(const platform::FileSystem& fileSystem,
                                           const NumberFiles& files, const CallerNumbers& caller);

// A caller's name or number as DIALED.DAT holds it: control characters in
// caret form (Ctrl-Z as "^Z", DEL as "^?"), so no field can end a line or the
// file early. Numbers are compared in this form.
std::string LoggedForm(std::string_view field);

// Appends the caller's entry to DIALED.DAT, creating the file when missing:
// the name padded with spaces to 40 columns (a longer name whole) and the voice
// number, then 40 spaces and the data number, each line ended by CR LF, the
// fields in their logged form, by the rule that appends whole lines
// (platform::AppendWholeLinesTo): a file made by this entry appears with it
// whole, a Ctrl-Z end mark is cut off and an unended last line ended first,
// and the entry goes in whole or not at all; a failing write throws IoError.
void AppendNumberLog(const platform::FileSystem& fileSystem, const NumberFiles& files,
                     const CallerNumbers& caller);

}  // namespace zvk
