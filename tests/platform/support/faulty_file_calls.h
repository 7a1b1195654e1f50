// The real file calls, except for the ones a test chooses to fail: the Nth
// write, lock, sync, open, truncate, rename, removal or scratch-file creation
// from now on fails with a chosen errno, once or (lasting) from then on, as
// on a disk that stays full. A failing write may be torn: the first half of
// its bytes, or all but the last, land before it fails, as when the disk
// fills up during the write. Until told otherwise it only counts.
#pragma once

#include <array>
#include <cerrno>
#include <cstddef>

#include "platform/file_calls.h"

namespace zvk::test {

enum class FileCall : std::size_t {
  kWrite,
  kLock,  // taking a range (F_OFD_SETLK, F_OFD_SETLKW); giving one back never fails
  kSync,
  kOpen,
  kTruncate,
  kRename,
  kRemove,
  kCreateUnique,
};
inline constexpr std::size_t kFileCallKinds = 8;

// How much of a failing write lands first.
enum class Tear { kNothing, kHalf, kAllButLast };

const char* FileCallName(FileCall call);

struct FailurePlan {
  int nth = 1;           // 1 = the next call of that kind
  int error = 0;         // the errno the call fails with
  bool lasting = false;  // every later call of that kind fails too
  Tear tear = Tear::kNothing;
};

// One way a file call fails, for tests that run through each in turn.
struct CallFault {
  const char* name;
  FileCall call;
  int error;
  Tear tear = Tear::kNothing;
  bool lasting = false;

  FailurePlan At(int nth) const {
    return {.nth = nth, .error = error, .lasting = lasting, .tear = tear};
  }
};

// What a disk and its locks do to a program: a write during which the disk
// fills up, torn in half or before its last byte; a disk that stays full from
// then on; a lock refused; a sync that fails.
inline constexpr CallFault kDiskFaults[] = {
    {"write torn in half", FileCall::kWrite, ENOSPC, Tear::kHalf},
    {"write torn before its last byte", FileCall::kWrite, ENOSPC, Tear::kAllButLast},
    {"disk full from that write on", FileCall::kWrite, ENOSPC, Tear::kHalf, true},
    {"lock", FileCall::kLock, ENOLCK},
    {"sync", FileCall::kSync, EIO},
};

class FaultyFileCalls final : public platform::FileCalls {
 public:
  // Plans a failure of call, counted from now; replaces an earlier plan.
  void FailAt(FileCall call, const FailurePlan& plan);
  // No more failures; the counts go on.
  void Heal();
  // Calls of that kind made so far.
  int Count(FileCall call) const { return Of(call).count; }
  // Calls of that kind that were made to fail.
  int Failed(FileCall call) const { return Of(call).failed; }

  int Open(const char* path, int flags, mode_t mode) override;
  int Close(int descriptor) override;
  ssize_t Read(int descriptor, void* buffer, std::size_t length) override;
  ssize_t Write(int descriptor, const void* buffer, std::size_t length) override;
  off_t Seek(int descriptor, off_t offset, int whence) override;
  int Status(int descriptor, struct stat& info) override;
  int Truncate(int descriptor, off_t size) override;
  int Lock(int descriptor, int command, struct flock& region) override;
  int Sync(int descriptor) override;
  int ChangeMode(int descriptor, mode_t mode) override;
  int Rename(const char* from, const char* to, unsigned flags) override;
  int Remove(const char* path) override;
  int CreateUnique(char* pattern, int flags) override;

 private:
  struct State {
    int count = 0;
    int failAt = 0;  // the count that fails; 0 = none
    FailurePlan plan;
    int failed = 0;
  };

  State& Of(FileCall call) { return states_[static_cast<std::size_t>(call)]; }
  const State& Of(FileCall call) const { return states_[static_cast<std::size_t>(call)]; }
  // Counts one call; its errno when it is to fail, else 0.
  int Next(FileCall call);

  platform::FileCalls& real_ = platform::PosixFileCalls();
  std::array<State, kFileCallKinds> states_{};
};

}  // namespace zvk::test
