// The rules by which the programs change a file that other programs share
// (the BBS, the other nodes, a backup). Each kind of file keeps exactly one of
// them, and each rule says what a reader or a failure can ever see:
//
//  Append whole lines (the log, DIALED.DAT, TEXTED.DAT) or whole records
//  (ZVKPOST.DAT):
//    a file that does not exist appears with its first lines whole
//    (CreateWithFirstText); later additions go to the end in one write, under
//    the append lock byte, and a write that fails is cut back, so the file
//    holds whole lines or records only.
//  Replace a whole file (ZARVIK.CFG, LOCDIAL.DAT):
//    ReplaceFileWhole; readers see the old content or the new, never a mixture.
//    A text handed to smstools' spool is a new file made whole the same way
//    (the scratch name is hidden: the daemon skips it; texting/spool_sender).
//  Update fixed records in place (EXITINFO.BBS, the message bases):
//    UpdateRecordInPlace writes a record over its old image and commits it, or
//    puts the old image back; the message bases keep the same promise under
//    their update lock (door/messages/base_writer).
//
// A commit (fsync) that fails is a failed write under the rules that commit
// (a file's first lines, a whole file, a record in place): what the rule does
// on a failed write it does then too, and the error is returned. Appended
// lines and records are not forced to the disk one by one: a crash may lose
// the last of them, never tear one.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/dos_error.h"
#include "platform/file.h"
#include "platform/file_system.h"

namespace zvk::platform {

// ---- Append whole lines, or whole records ----

// Creates the file at dosPath holding exactly text, or nothing at all
// (FileSystem::CreateWhole): a full disk never leaves an empty file behind.
// 80 (file exists) when another program made it first; append then.
DosError CreateWithFirstText(const FileSystem& files, std::string_view dosPath,
                             std::string_view text);

// Adds lines (CR LF ended) to the end of file, opened Access::kAppend. Under
// the append lock byte a Ctrl-Z that is the file's last byte (a DOS end mark)
// is cut off and a last line without a line end is ended first, then the
// lines go in one write; a write that fails is cut back to the size before.
// Where the file system has no byte-range locks the lines still go in one
// write, without the mending and the cut-back (both could meet another node's
// line).
DosError AppendWholeLines(File& file, std::string_view lines);

// Adds one record of a file of fixed-size records, opened Access::kAppend, as
// AppendWholeLines does lines: a partial record left at the end by a writer
// that died is cut off first.
DosError AppendWholeRecord(File& file, std::span<const std::uint8_t> record);

// The file at dosPath gets lines at its end: created whole with them when it
// does not exist, else opened and appended to as AppendWholeLines does.
DosError AppendWholeLinesTo(const FileSystem& files, std::string_view dosPath,
                            std::string_view lines);
// The same for one record of a file of fixed-size records.
DosError AppendWholeRecordTo(const FileSystem& files, std::string_view dosPath,
                             std::span<const std::uint8_t> record);

// Chooses the lines to append from what the file holds ("" for none). It may
// be asked twice: a file another node creates first is read again.
using LinesAfter = std::function<std::string(std::string_view content)>;

// Appends whole lines as AppendWholeLinesTo does, after reading the whole
// file under the same lock: a count of what is there and the line that
// depends on it are one step for every node, so none can pass a limit
// between the reading and the writing. Without the lock nothing is written
// and the lock's error is returned: a limit that cannot be kept is not passed.
DosError AppendWholeLinesAfterReading(const FileSystem& files, std::string_view dosPath,
                                      const LinesAfter& choose);

// ---- Replace a whole file ----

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
// and renamed over the old file in one step; the directory is then forced to
// the disk too (a failure there is reported: the new content is in place but
// may not survive a crash). A symbolic link is followed: its target is
// replaced and the link stays. A file nobody may write (no write bit for the
// caller, or none at all when the caller is root) is refused with access
// denied and left alone. A missing file is created with newFileMode, or the
// usual permissions of a new file. On failure no scratch file is left behind.
WholeFileFailure ReplaceFileWhole(const FileSystem& files, std::string_view dosPath,
                                  std::string_view bytes,
                                  std::optional<unsigned> newFileMode = std::nullopt);

// Whether ReplaceFileWhole would be let write dosPath: a missing file may be
// created; an existing one must be a regular file the caller may write (for
// root, one with a write bit). Failed() false when it may.
WholeFileFailure CheckReplaceable(const FileSystem& files, std::string_view dosPath);

// The full host path dosPath leads to once its symbolic links are followed
// (a dangling link gives the path it points to), from "/": the name messages
// give a file by.
std::string FollowLinks(const FileSystem& files, std::string_view dosPath);

// ---- Update fixed records in place ----

// Writes record at position of file and commits it; when the write or the
// commit fails, old (the record's image as it stood) is written back and
// committed, and the first error is returned.
DosError UpdateRecordInPlace(File& file, std::uint64_t position,
                             std::span<const std::uint8_t> record,
                             std::span<const std::uint8_t> old);

}  // namespace zvk::platform
