/*
 * Implements the shared-file operations over platform::FileSystem and platform::File. Opens, reads
 * and writes pass through RetryWhileDenied, and lock calls pass through WithoutSharingSupport.
 * LockRegionRetry adds a RetryDelay sleep between attempts. RecordFile carries the record size
 * that turns record counts and record numbers into byte counts and offsets, so Bind must set it
 * before ReadShared, RecordCount or SeekRecord are used. Every function returns the DOS result
 * unchanged apart from those two mappings.
 */
#include "door/messages/message_support.h"

#include <utility>

#include "door/messages/text_helpers.h"

namespace zvk {
namespace dos = platform::dos;
using platform::Access;
using platform::Disposition;

namespace {

// Runs operation until it gives something other than "access denied", at most
// RetryCount times; another node may hold the file in a denying mode for a moment.
template <class Operation>
DosError RetryWhileDenied(Operation operation) {
  DosError result = dos::kOk;
  // Each attempt replaces result, so after 150 denials the caller sees the last kAccessDenied; any
  // other result, success or failure, ends the loop at once.
  for (int attempt = 0; attempt < RetryCount; ++attempt) {
    result = operation();
    if (result != dos::kAccessDenied) {
      break;
    }
  }
  return result;
}

// DOS answers 1 (invalid function) when no file-sharing support is loaded; the
// writers then work unlocked, as on a single-user machine.
DosError WithoutSharingSupport(DosError result) {
  return result == dos::kInvalidFunction ? dos::kOk : result;
}

}  // namespace

// Closing first means a handle opened under the old name is never used with the new name or record
// size; the caller reopens after binding.
void RecordFile::Bind(std::string dosName, std::size_t size) {
  file.Close();
  name = std::move(dosName);
  recordSize = size;
}

DosError ResetShared(const platform::FileSystem& files, RecordFile& file, Access access) {
  return OpenShared(files, file, access, Disposition::kOpenExisting);
}

DosError OpenShared(const platform::FileSystem& files, RecordFile& file, Access access,
                    Disposition disposition) {
  // The handle lands in file.file, and every retry reuses the same name, access and disposition
  // through the by-reference capture.
  return RetryWhileDenied([&] { return files.Open(file.name, access, disposition, file.file); });
}

DosError ReadShared(RecordFile& file, void* buffer, std::size_t records, std::size_t& recordsRead) {
  recordsRead = 0;
  std::size_t bytesRead = 0;
  const DosError result = RetryWhileDenied(
      [&] { return file.file.Read(buffer, records * file.recordSize, bytesRead); });
  // Partial records are dropped from the count: with recordSize 4 and 10 bytes read, recordsRead
  // is 2. bytesRead from the last attempt is used even when result is an error.
  recordsRead = bytesRead / file.recordSize;
  return result;
}

DosError WriteShared(RecordFile& file, const void* buffer, std::size_t records) {
  return RetryWhileDenied([&] { return file.file.Write(buffer, records * file.recordSize); });
}

DosError RecordCount(const RecordFile& file, std::uint64_t& records) {
  std::uint64_t size = 0;
  const DosError result = file.file.Size(size);
  // Only whole records count: a 10-byte file of 4-byte records gives 2.
  records = size / file.recordSize;
  return result;
}

DosError SeekRecord(RecordFile& file, std::uint64_t record) {
  // The byte offset is record number times recordSize: record 3 of 128-byte records seeks to 384.
  return file.file.Seek(record * file.recordSize);
}

DosError LockRegion(platform::File& file, std::uint64_t position, std::uint64_t length) {
  return WithoutSharingSupport(file.LockRegion(position, length));
}

DosError UnlockRegion(platform::File& file, std::uint64_t position, std::uint64_t length) {
  return WithoutSharingSupport(file.UnlockRegion(position, length));
}

DosError LockRegionRetry(platform::File& file, std::uint64_t position, std::uint64_t length,
                         platform::Clock& clock, const std::function<void()>& beforeWait) {
  DosError result = dos::kOk;
  for (int attempt = 0; attempt < RetryCount; ++attempt) {
    // LockRegion already maps missing sharing support to success, so only kLockViolation keeps the
    // loop going.
    result = LockRegion(file, position, length);
    if (result != dos::kLockViolation) {
      break;
    }
    // beforeWait runs only on the first conflict, so the caller's waiting output appears once
    // rather than on every retry.
    if (attempt == 0 && beforeWait) {
      beforeWait();
    }
    // The sleep also follows the final violation, so a lock never won costs 150 × 100 ms = 15
    // seconds before the lock violation is returned.
    clock.Sleep(RetryDelay);
  }
  return result;
}

DosError CommitFile(platform::File& file) {
  return file.Commit();
}

bool BaseFileExists(const platform::FileSystem& files, std::string_view path) {
  using namespace platform::attr;
  // Unlike FileSizeOf, the mask leaves out kSystem and kDirectory, so system files and directories
  // do not count as a base file.
  return !files.Search(path, kReadOnly | kHidden | kArchive).empty();
}

std::int64_t FileSizeOf(const platform::FileSystem& files, std::string_view path) {
  using namespace platform::attr;
  const auto found = files.Search(path, kReadOnly | kHidden | kSystem | kDirectory | kArchive);
  // Only the first match's size is taken, so a wildcard path gives the size of whichever entry the
  // search lists first.
  return found.empty() ? -1 : static_cast<std::int64_t>(found.front().size);
}

DosError UniqueTempName(const platform::FileSystem& files, std::string_view directory,
                        std::string& name) {
  name.clear();
  std::string created;
  platform::File file;
  // CreateUnique creates a file under a fresh name in the directory. That file is closed and
  // removed at once, so only the name is handed out.
  DosError result = files.CreateUnique(AddBackslash(std::string(directory)), created, file);
  if (result != dos::kOk) {
    return result;
  }
  file.Close();
  result = files.Remove(created);
  if (result == dos::kOk) {
    // The name is cut at the first NUL if one is present; without one, find gives npos and substr
    // keeps the whole text.
    name = created.substr(0, created.find('\0'));
  }
  return result;
}

}  // namespace zvk
