#include "door/records/exit_info.h"

#include <utility>

#include "platform/same_file.h"
#include "platform/write_rules.h"
#include "shared/file_helpers.h"
#include "shared/io_error.h"

namespace zvk {

ExitInfoFile::ExitInfoFile(const platform::FileSystem& fileSystem, std::string name)
    : name_(std::move(name)), realPath_(RealPath(fileSystem, name_)) {
  using platform::DosError;
  const DosError opened = fileSystem.Open(name_, platform::Access::kReadWrite,
                                          platform::Disposition::kOpenExisting, file_);
  if (opened != platform::dos::kOk) {
    ThrowIoError(realPath_, opened, runtime_error::kDiskReadError, "cannot open");
  }
  std::size_t got = 0;
  const DosError read = file_.Read(record_.Data().data(), ExitInfo::kSize, got);
  if (read != platform::dos::kOk) {
    ThrowIoError(realPath_, read, runtime_error::kDiskReadError, "cannot read");
  }
  if (got != ExitInfo::kSize) {
    throw IoError(realPath_, runtime_error::kDiskReadError,
                  "shorter than one caller record (" + std::to_string(got) + " of " +
                      std::to_string(ExitInfo::kSize) + " bytes)");
  }
  onDisk_ = record_;
}

void ExitInfoFile::WriteExitInfo() {
  // The BBS reads the record back from the path: a file renamed over it, or
  // its deletion, leaves the door's open file where the BBS never looks.
  if (!platform::PathNamesOpenFile(realPath_, file_.Descriptor())) {
    throw IoError(realPath_, runtime_error::kDiskWriteError, "cannot write",
                  "no longer the file the door read at start-up (replaced or deleted)");
  }
  // The BBS reads the file after the door: the record is on the disk first,
  // or the old one is put back.
  const platform::DosError result =
      platform::UpdateRecordInPlace(file_, 0, record_.Data(), onDisk_.Data());
  if (result != platform::dos::kOk) {
    ThrowIoError(realPath_, result, runtime_error::kDiskWriteError, "cannot write");
  }
  onDisk_ = record_;
}

void ApplyAccountAction(ExitInfoFile& exitInfo, AccountAction action) {
  UserView user = exitInfo.Record().ExitUser();
  switch (action) {
    case AccountAction::kMarkForDeletion:
      user.SetUserAttribute(user.UserAttribute() | UserView::kDeletedBit);
      break;
    case AccountAction::kLockOut:
      user.SetUserSecurity(0);
      break;
    default:
      return;
  }
  exitInfo.WriteExitInfo();
}

}  // namespace zvk
