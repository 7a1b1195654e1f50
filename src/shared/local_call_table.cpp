/*
 * Reads and writes the local call table as fixed-size records addressed by index; each read or
 * write first seeks to index times kRecordSize. Open and Create are the only ways to get a table.
 * Both resolve the path with RealPath so errors name the real file, then hand the open file to the
 * private constructor. Every failure goes through Fail or throws IoError directly with the table's
 * name, so callers never handle a DOS error code. ReadLocalCallEntries opens the file read-only
 * and reads each whole record in order.
 */
#include "shared/local_call_table.h"

#include <string>
#include <utility>

#include "shared/file_helpers.h"
#include "shared/io_error.h"

namespace zvk {

LocalCallTable LocalCallTable::Open(const platform::FileSystem& fileSystem,
                                    std::string_view dosPath, platform::Access access) {
  platform::File file;
  std::string name(dosPath);
  const platform::DosError opened =
      fileSystem.Open(name, access, platform::Disposition::kOpenExisting, file);
  if (opened != platform::dos::kOk) {
    // An open failure other than 2, 3 or 5 counts as a read error (100), even when access asked
    // for writing.
    ThrowIoError(RealPath(fileSystem, name), opened, runtime_error::kDiskReadError, "cannot open");
  }
  return LocalCallTable(RealPath(fileSystem, name), std::move(file));
}

LocalCallTable LocalCallTable::Create(const platform::FileSystem& fileSystem,
                                      std::string_view dosPath) {
  platform::File file;
  std::string name(dosPath);
  const platform::DosError opened = fileSystem.Open(name, platform::Access::kReadWrite,
                                                    platform::Disposition::kCreateOrTruncate, file);
  if (opened != platform::dos::kOk) {
    ThrowIoError(RealPath(fileSystem, name), opened, runtime_error::kDiskWriteError,
                 "cannot create");
  }
  return LocalCallTable(RealPath(fileSystem, name), std::move(file));
}

std::uint64_t LocalCallTable::Count() const {
  std::uint64_t size = 0;
  const platform::DosError result = file_.Size(size);
  if (result != platform::dos::kOk) {
    Fail(result, runtime_error::kDiskReadError, "cannot read the size of");
  }
  // Integer division drops a trailing partial record: a file of 1300 bytes gives 2.
  return size / kRecordSize;
}

LocalCallEntry LocalCallTable::Read(std::uint64_t index) {
  LocalCallEntry entry;
  platform::DosError result = file_.Seek(index * kRecordSize);
  std::size_t got = 0;
  if (result == platform::dos::kOk) {
    result = file_.Read(entry.Data().data(), kRecordSize, got);
  }
  if (result != platform::dos::kOk) {
    Fail(result, runtime_error::kDiskReadError, "cannot read");
  }
  // A short read is not a DOS error, so it is checked separately. For example, index 3 of a
  // 2-record file reads 0 bytes and throws 100.
  if (got != kRecordSize) {
    throw IoError(name_, runtime_error::kDiskReadError,
                  "record " + std::to_string(index) + " missing");
  }
  return entry;
}

void LocalCallTable::Update(std::uint64_t index, const LocalCallEntry& entry) {
  platform::DosError result = file_.Seek(index * kRecordSize);
  if (result == platform::dos::kOk) {
    result = file_.Write(entry.Data().data(), kRecordSize);
  }
  if (result != platform::dos::kOk) {
    Fail(result, runtime_error::kDiskWriteError, "cannot write");
  }
}

void LocalCallTable::Append(const LocalCallEntry& entry) {
  // Count is taken from the file size at each call. Appending therefore writes at index Count, and
  // the next Count includes the new record.
  Update(Count(), entry);
}

void LocalCallTable::Commit() {
  const platform::DosError result = file_.Commit();
  if (result != platform::dos::kOk) {
    Fail(result, runtime_error::kDiskWriteError, "cannot commit");
  }
}

void LocalCallTable::Fail(platform::DosError error, int otherwise, const char* what) const {
  ThrowIoError(name_, error, otherwise, what);
}

std::vector<LocalCallEntry> ReadLocalCallEntries(const platform::FileSystem& fileSystem,
                                                 std::string_view dosPath) {
  LocalCallTable table = LocalCallTable::Open(fileSystem, dosPath, platform::Access::kRead);
  std::vector<LocalCallEntry> entries;
  const std::uint64_t count = table.Count();
  entries.reserve(count);
  for (std::uint64_t index = 0; index < count; ++index) {
    entries.push_back(table.Read(index));
  }
  return entries;
}

}  // namespace zvk
