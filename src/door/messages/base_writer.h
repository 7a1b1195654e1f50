// What the Hudson and JAM writers share: the base's update lock, with the
// counters record it guards, and the append made under it.
//
// The lock is a byte range of one base file. Taking it reads the counters
// record at the start of that file afresh (another node may have appended
// since); the outermost release writes the record back and frees the range.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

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
  // Gives back one level; the outermost writes the counters and frees the
  // range. The first error of the two.
  DosError Release();
  // Gives back every level.
  DosError ReleaseAll();
  // The file was closed, and its lock went with it.
  void Forget() { depth_ = 0; }
  bool Held() const { return depth_ > 0; }

 private:
  const MessageBaseServices& services_;
  RecordFile& file_;
  std::uint64_t offset_;
  std::uint64_t length_;
  std::span<std::uint8_t> counters_;
  std::uint32_t depth_ = 0;
};

// The steps of an append: measure the files as they are now (mending what a
// node that died in the middle of an append left), write the message at their
// ends, and cut them back to the measured sizes.
template <class Sizes>
struct AppendSteps {
  std::function<DosError(Sizes&)> measure;
  std::function<DosError(const Sizes&)> write;
  std::function<void(const Sizes&)> rollBack;
};

// Under the lock: a failed write takes back what this append had written, so
// the base is left as it was.
template <class Sizes>
DosError AppendAtEnds(const AppendSteps<Sizes>& steps) {
  Sizes sizes;
  DosError result = steps.measure(sizes);
  if (result != platform::dos::kOk) {
    return result;
  }
  result = steps.write(sizes);
  if (result != platform::dos::kOk) {
    steps.rollBack(sizes);
  }
  return result;
}

// Takes the lock (or one more level), runs append and releases that level;
// access denied when the lock cannot be had, else the first error.
DosError UnderLock(BaseUpdateLock& lock, const std::function<DosError()>& append);

}  // namespace zvk
