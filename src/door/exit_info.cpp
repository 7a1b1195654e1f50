/*
 * Opens the caller record file read-write at construction and reads exactly one ExitInfo::kSize
 * record into memory; WriteExitInfo later writes that in-memory record back over the start of the
 * same open file. Every failure becomes an IoError carrying a runtime error number. File not
 * found, path not found and access denied keep their DOS numbers, and any other failure becomes
 * the disk read or write error. ApplyAccountAction changes the exit user inside the held record
 * and then writes the whole record back.
 */
#include "door/exit_info.h"

#include <utility>

#include "shared/io_error.h"

namespace zvk {

namespace {

// DOS errors 2, 3 and 5 keep their numbers as runtime errors; anything else
// on a read or write is the runtime's disk read or write error.
int RuntimeErrorOf(platform::DosError error, int otherwise) {
  // For example, a failed open of a missing file reports runtime error 2, while any other DOS
  // error reports whatever the caller passed in as otherwise.
  switch (error) {
    case platform::dos::kFileNotFound:
    case platform::dos::kPathNotFound:
    case platform::dos::kAccessDenied:
      return error;
    default:
      return otherwise;
  }
}

}  // namespace

ExitInfoFile::ExitInfoFile(const platform::FileSystem& fileSystem, std::string name)
    : name_(std::move(name)) {
  using platform::DosError;
  const DosError opened = fileSystem.Open(name_, platform::Access::kReadWrite,
                                          platform::Disposition::kOpenExisting, file_);
  if (opened != platform::dos::kOk) {
    throw IoError(name_, RuntimeErrorOf(opened, runtime_error::kDiskReadError),
                  "cannot open " + platform::DosErrorText(opened));
  }
  // A short read still succeeds at the DOS level, so got is checked separately and a truncated
  // file is refused rather than left half-read.
  std::size_t got = 0;
  const DosError read = file_.Read(record_.Data().data(), ExitInfo::kSize, got);
  if (read != platform::dos::kOk) {
    throw IoError(name_, RuntimeErrorOf(read, runtime_error::kDiskReadError),
                  "cannot read " + platform::DosErrorText(read));
  }
  if (got != ExitInfo::kSize) {
    throw IoError(name_, runtime_error::kDiskReadError,
                  "shorter than one caller record (" + std::to_string(got) + " of " +
                      std::to_string(ExitInfo::kSize) + " bytes)");
  }
}

void ExitInfoFile::WriteExitInfo() {
  // The file stays open after the constructor's read, so the position must return to 0 to rewrite
  // the record in place; a failed seek skips the write and is reported as a write error.
  platform::DosError result = file_.Seek(0);
  if (result == platform::dos::kOk) {
    result = file_.Write(record_.Data().data(), ExitInfo::kSize);
  }
  if (result != platform::dos::kOk) {
    throw IoError(name_, RuntimeErrorOf(result, runtime_error::kDiskWriteError),
                  "cannot write " + platform::DosErrorText(result));
  }
}

void ApplyAccountAction(ExitInfoFile& exitInfo, AccountAction action) {
  UserView user = exitInfo.Record().ExitUser();
  switch (action) {
    case AccountAction::kMarkForDeletion:
      // Only the deleted bit is added; the other attribute bits are kept.
      user.SetUserAttribute(user.UserAttribute() | UserView::kDeletedBit);
      break;
    case AccountAction::kLockOut:
      user.SetUserSecurity(0);
      break;
    // Any other action changes nothing and writes nothing.
    default:
      return;
  }
  exitInfo.WriteExitInfo();
}

}  // namespace zvk
