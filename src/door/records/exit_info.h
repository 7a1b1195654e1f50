// EXITINFO.BBS: the caller's record that the BBS hands to the door and takes
// back when the door ends. The door keeps the file open for its whole run and
// writes every change back at once, over the first record only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "door/records/user_record.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "shared/byte_record.h"
#include "shared/config_record.h"

namespace zvk {

class ExitInfo : public ByteRecord<2363> {
 public:
  static constexpr std::size_t kUserOffset = 241;

  std::uint16_t ExitTotalCalls() const { return U16(2); }
  std::string_view ExitLastCaller() const { return Str(6, 35); }
  std::uint16_t ExitTimeLimit() const { return U16(1293); }
  std::uint16_t ExitPageCount() const { return U16(1303); }
  std::uint16_t ExitDownloadLimit() const { return U16(1305); }
  bool ExitEmsiConnect() const { return U8(1973) != 0; }

  UserView ExitUser() { return UserView(View(kUserOffset, UserView::kSize)); }
  ConstUserView ExitUser() const { return ConstUserView(View(kUserOffset, ConstUserView::kSize)); }
};

// The open EXITINFO.BBS file and the in-memory record read from it.
class ExitInfoFile {
 public:
  // Opens the file shared for reading and writing and reads its first record.
  // A file shorter than one record, or one that cannot be opened or read,
  // throws IoError; nothing past the file's end is read.
  ExitInfoFile(const platform::FileSystem& fileSystem, std::string name);

  ExitInfo& Record() { return record_; }
  const ExitInfo& Record() const { return record_; }
  const std::string& Name() const { return name_; }

  // Writes the whole record over the first record of the file and commits it
  // to the disk; the file keeps its length. A failed write or commit puts the
  // record that was on the disk back, so the BBS never reads a record that is
  // part old and part new, and throws IoError. When the file's name no longer
  // names the file opened at start-up (another file was renamed over it, or
  // it was deleted), nothing is written and IoError is thrown: the BBS would
  // never read the record.
  void WriteExitInfo();
  void Close() { file_.Close(); }

 private:
  std::string name_;
  std::string realPath_;  // the file on the disk, which errors name
  platform::File file_;
  ExitInfo record_;
  ExitInfo onDisk_;  // the record as last read from or written to the file
};

// 1 marks the account for deletion, 2 locks it out (security 0); either is
// written back at once. Any other action changes and writes nothing.
void ApplyAccountAction(ExitInfoFile& exitInfo, AccountAction action);

}  // namespace zvk
