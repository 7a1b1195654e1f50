// File operations for message bases shared with other BBS nodes: opens, reads
// and writes retried while another node denies access, byte-range locks retried
// with pauses, forced commits, and the directory look-ups the writers need.
//
// Every operation returns its DOS result (0 = success) instead of leaving it in
// a global: the writers keep the first error of a sequence and report it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/dos_error.h"
#include "platform/file.h"
#include "platform/file_system.h"

namespace zvk {

using platform::DosError;

// The first error of a sequence of operations: first when it is one, else next.
inline DosError FirstError(DosError first, DosError next) {
  return first != platform::dos::kOk ? first : next;
}

// Attempts made by every retried operation.
inline constexpr int RetryCount = 150;
// Milliseconds waited after each lock attempt that met another node's lock.
inline constexpr platform::Millis RetryDelay = 100;

// A file of fixed-size records bound to a DOS name, as the base files are.
struct RecordFile {
  std::string name;
  std::size_t recordSize = 1;
  platform::File file;

  // Binds the file to name (closing it first when open).
  void Bind(std::string dosName, std::size_t size);
};

// Opens the existing file for access; repeated while the result is 5.
DosError ResetShared(const platform::FileSystem& files, RecordFile& file, platform::Access access);
// The same retry rule for the other ways of opening.
DosError OpenShared(const platform::FileSystem& files, RecordFile& file, platform::Access access,
                    platform::Disposition disposition);
// Reads up to records records at the current position; repeated while 5.
DosError ReadShared(RecordFile& file, void* buffer, std::size_t records, std::size_t& recordsRead);
// Writes records records at the current position; repeated while 5.
DosError WriteShared(RecordFile& file, const void* buffer, std::size_t records);

// Whole records in the file, and positioning by record number.
DosError RecordCount(const RecordFile& file, std::uint64_t& records);
DosError SeekRecord(RecordFile& file, std::uint64_t record);

// One lock attempt; a system without locking support counts as success.
DosError LockRegion(platform::File& file, std::uint64_t position, std::uint64_t length);
DosError UnlockRegion(platform::File& file, std::uint64_t position, std::uint64_t length);
// Up to RetryCount attempts while the range is locked (33), waiting RetryDelay
// on clock after each; the last result (0 = locked). beforeWait, when given,
// runs once before the first wait (the door sends the caller's waiting output).
DosError LockRegionRetry(platform::File& file, std::uint64_t position, std::uint64_t length,
                         platform::Clock& clock, const std::function<void()>& beforeWait = {});

// Forces the file's data to the disk; a failure is a failed write.
DosError CommitFile(platform::File& file);

// An ordinary, read-only or hidden file of that name exists (no directories).
bool BaseFileExists(const platform::FileSystem& files, std::string_view path);
// The size of the first entry matching path, of any kind; -1 when none.
std::int64_t FileSizeOf(const platform::FileSystem& files, std::string_view path);
// A fresh name in directory for a scratch file: a file of that name is created
// and removed again, and the caller creates it anew. name is empty on failure.
DosError UniqueTempName(const platform::FileSystem& files, std::string_view directory,
                        std::string& name);

}  // namespace zvk
