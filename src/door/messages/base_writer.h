// What the Hudson and JAM writers share: the base's update lock, with the
// counters record it guards, and the append made under it.
//
// The lock is a byte range of one base file. Taking it reads the counters
// record at the start of that file afresh (another node may have appended
// since); the outermost release writes the record back when it changed and
// frees the range.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "door/messages/message_area.h"
#include "door/messages/message_support.h"

namespace zvk {

// The record image at the start of file: read whole, or a read fault.
DosError ReadLeadingRecord(RecordFile& file, std::span<std::uint8_t> image);
DosError WriteLeadingRecord(RecordFile& file, std::span<const std::uint8_t> image);

class BaseUpdateLock {
 public:
  // The lock over length bytes at offset of file, guarding counters, the
  // record at the file's start. All three must outlive the lock.
  BaseUpdateLock(const MessageBaseServices& services, RecordFile& file, std::uint64_t offset,
                 std::uint64_t length, std::span<std::uint8_t> counters);

  // Takes the lock, or one more level of it when held; false when another
  // node keeps it or the counters cannot be read.
  bool Take();
  // Gives back one level; the outermost writes changed counters and frees the
  // range. The first error of the two.
  DosError Release();
  // Gives back every level.
  DosError ReleaseAll();
  // The file was closed, and its lock went with it.
  void Forget() { depth_ = 0; }
  bool Held() const { return depth_ > 0; }
  bool Outermost() const { return depth_ == 1; }

  // Writes the counters now and commits them.
  DosError Save();
  // Remembers the counters as they stand, and puts them back.
  void Checkpoint();
  void RestoreCheckpoint();

 private:
  const MessageBaseServices& services_;
  RecordFile& file_;
  std::uint64_t offset_;
  std::uint64_t length_;
  std::span<std::uint8_t> counters_;
  std::uint32_t depth_ = 0;
  std::vector<std::uint8_t> stored_;  // the record in the file, as far as known
  bool storedKnown_ = false;
  std::vector<std::uint8_t> checkpoint_;
};

// The steps of one format's append: measure the files as they are now
// (mending what a node that died in the middle of an append left), write the
// message at their ends, force what was written to the disk, cut them back
// to the measured sizes, and count the message in the counters. finish, when
// given, runs after the append whatever its result, still under the lock.
template <class Sizes>
struct AppendSteps {
  std::function<DosError(Sizes&)> measure;
  std::function<DosError(const Sizes&)> write;
  std::function<DosError()> commit;
  std::function<void(const Sizes&)> rollBack;
  std::function<void()> count;
  std::function<void()> finish = {};
};

// Under the lock, the message goes to the ends of the files as they are now
// and is committed to the disk before the counters that name it are written
// (and committed). When this append took the lock itself the counters are
// written with the message, so that a message is never stored without being
// counted; a failed write or commit of either takes back what this append had
// written, and the base is left as it was. When the caller holds the lock across several messages,
// the counters are written when it lets go.
template <class Sizes>
DosError AppendUnderLock(BaseUpdateLock& lock, const AppendSteps<Sizes>& steps) {
  if (!lock.Take()) {
    return platform::dos::kAccessDenied;
  }
  Sizes sizes;
  DosError result = steps.measure(sizes);
  if (result == platform::dos::kOk) {
    lock.Checkpoint();
    result = steps.write(sizes);
    if (result == platform::dos::kOk) {
      result = steps.commit();
    }
    if (result == platform::dos::kOk) {
      steps.count();
      result = lock.Outermost() ? lock.Save() : platform::dos::kOk;
    }
    if (result != platform::dos::kOk) {
      steps.rollBack(sizes);
      lock.RestoreCheckpoint();
    }
  }
  if (steps.finish) {
    steps.finish();
  }
  return FirstError(result, lock.Release());
}

}  // namespace zvk
