/*
 * Reads and writes the counters record at the start of a base file and implements the nested
 * update lock. Take locks the region with retries only at depth 0, rereads the counters and keeps
 * a stored copy; inner Takes only deepen. The outermost Release writes the counters when they
 * differ from the stored copy or that copy is unknown, then unlocks. Save writes and commits, and
 * Checkpoint with RestoreCheckpoint lets an append undo its counter changes.
 */
#include "door/messages/base_writer.h"

#include <algorithm>

namespace zvk {
namespace dos = platform::dos;

namespace {

std::size_t RecordsIn(const RecordFile& file, std::size_t bytes) {
  // Rounds down, so a span that is not a whole number of records loses its tail.
  return bytes / file.recordSize;
}

}  // namespace

DosError ReadLeadingRecord(RecordFile& file, std::span<std::uint8_t> image) {
  const std::size_t records = RecordsIn(file, image.size());
  std::size_t read = 0;
  DosError result = file.file.Seek(0);
  if (result == dos::kOk) {
    result = ReadShared(file, image.data(), records, read);
  }
  // A short read becomes kReadFault, so a partial record is never taken for the counters.
  if (result == dos::kOk && read != records) {
    result = dos::kReadFault;
  }
  return result;
}

DosError WriteLeadingRecord(RecordFile& file, std::span<const std::uint8_t> image) {
  DosError result = file.file.Seek(0);
  if (result == dos::kOk) {
    result = WriteShared(file, image.data(), RecordsIn(file, image.size()));
  }
  return result;
}

BaseUpdateLock::BaseUpdateLock(const MessageBaseServices& services, RecordFile& file,
                               std::uint64_t offset, std::uint64_t length,
                               std::span<std::uint8_t> counters)
    : services_(services), file_(file), offset_(offset), length_(length), counters_(counters) {}

bool BaseUpdateLock::Take() {
  if (depth_ == 0) {
    if (LockRegionRetry(file_.file, offset_, length_, services_.clock, services_.beforeWait) !=
        dos::kOk) {
      return false;
    }
    if (ReadLeadingRecord(file_, counters_) != dos::kOk) {
      // The region is freed again, so a failed Take leaves no lock behind and depth stays 0.
      UnlockRegion(file_.file, offset_, length_);
      return false;
    }
    stored_.assign(counters_.begin(), counters_.end());
    storedKnown_ = true;
  }
  ++depth_;
  return true;
}

DosError BaseUpdateLock::Save() {
  DosError result = WriteLeadingRecord(file_, counters_);
  if (result == dos::kOk) {
    result = CommitFile(file_.file);
  }
  // After a failed write the file's copy is unknown, so the next outermost Release writes the
  // counters whatever they hold.
  storedKnown_ = result == dos::kOk;
  if (storedKnown_) {
    stored_.assign(counters_.begin(), counters_.end());
  }
  return result;
}

void BaseUpdateLock::Checkpoint() {
  checkpoint_.assign(counters_.begin(), counters_.end());
}

void BaseUpdateLock::RestoreCheckpoint() {
  std::ranges::copy(checkpoint_, counters_.begin());
}

// Counters that a failed write may have left half-written in the file are
// written again. A failed write of the counters is reported too: messages
// would otherwise be counted nowhere.
DosError BaseUpdateLock::Release() {
  if (depth_ == 0) {
    return dos::kOk;
  }
  if (--depth_ > 0) {
    return dos::kOk;
  }
  const bool changed = !storedKnown_ || !std::ranges::equal(counters_, stored_);
  const DosError written = changed ? Save() : dos::kOk;
  return FirstError(written, UnlockRegion(file_.file, offset_, length_));
}

DosError BaseUpdateLock::ReleaseAll() {
  if (depth_ == 0) {
    return dos::kOk;
  }
  // Collapsing to one level makes the Release below the outermost one, which saves and unlocks.
  depth_ = 1;
  return Release();
}

}  // namespace zvk
