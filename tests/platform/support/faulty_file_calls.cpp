/*
 * Wraps the POSIX file calls so that each call of a watched kind first passes through Next, which
 * counts it and checks it against the plan FailAt stored. A refused call sets errno and returns -1
 * without reaching the real call, except that a failing write may first push part of its bytes
 * through. Close, Read, Seek, Status and ChangeMode are never counted or failed. The counts
 * survive Heal, so a later FailAt aims at calls counted from where the counts stand then.
 */
#include "platform/support/faulty_file_calls.h"

#include <cerrno>

namespace zvk::test {
namespace {

// A refused call: errno set, the POSIX failure result.
int Refuse(int error) {
  errno = error;
  return -1;
}

}  // namespace

// Indexed by the enumerator's value, so the names must stay in FileCall's order; kCreateUnique
// maps to "scratch file".
const char* FileCallName(FileCall call) {
  constexpr std::array<const char*, kFileCallKinds> kNames{
      "write", "lock", "sync", "open", "truncate", "rename", "remove", "scratch file"};
  return kNames[static_cast<std::size_t>(call)];
}

void FaultyFileCalls::FailAt(FileCall call, const FailurePlan& plan) {
  State& state = Of(call);
  state.plan = plan;
  // The failing call is relative to now: with count 3 and nth 2, the fifth call fails; an nth of
  // zero or less plans no failure.
  state.failAt = plan.nth > 0 ? state.count + plan.nth : 0;
}

void FaultyFileCalls::Heal() {
  for (State& state : states_) {
    // Only failAt is cleared; plan, count and failed stay, so Count and Failed still report the
    // whole run.
    state.failAt = 0;
  }
}

int FaultyFileCalls::Next(FileCall call) {
  State& state = Of(call);
  // Every call is counted, failing or not, which is what lets FailAt aim at a call relative to
  // now.
  ++state.count;
  // Exactly the planned call fails, or with lasting set every call after it too: failAt 5 with
  // lasting fails calls 5, 6, 7 and on.
  const bool fails = state.failAt != 0 && (state.count == state.failAt ||
                                           (state.plan.lasting && state.count > state.failAt));
  if (!fails) {
    return 0;
  }
  ++state.failed;
  return state.plan.error;
}

int FaultyFileCalls::Open(const char* path, int flags, mode_t mode) {
  if (const int error = Next(FileCall::kOpen)) {
    return Refuse(error);
  }
  return real_.Open(path, flags, mode);
}

int FaultyFileCalls::Close(int descriptor) {
  return real_.Close(descriptor);
}

ssize_t FaultyFileCalls::Read(int descriptor, void* buffer, std::size_t length) {
  return real_.Read(descriptor, buffer, length);
}

ssize_t FaultyFileCalls::Write(int descriptor, const void* buffer, std::size_t length) {
  if (const int error = Next(FileCall::kWrite)) {
    const Tear tear = Of(FileCall::kWrite).plan.tear;
    // Tear picks how many bytes really land: length 10 gives 5 for kHalf and 9 for kAllButLast,
    // and a zero length stays 0.
    const std::size_t landing = tear == Tear::kHalf         ? length / 2
                                : tear == Tear::kAllButLast ? length - (length > 0 ? 1 : 0)
                                                            : 0;
    // If the partial real write itself fails, its own errno and -1 come back instead of the
    // planned error.
    if (landing > 0 && real_.Write(descriptor, buffer, landing) < 0) {
      return -1;
    }
    return Refuse(error);
  }
  return real_.Write(descriptor, buffer, length);
}

off_t FaultyFileCalls::Seek(int descriptor, off_t offset, int whence) {
  return real_.Seek(descriptor, offset, whence);
}

int FaultyFileCalls::Status(int descriptor, struct stat& info) {
  return real_.Status(descriptor, info);
}

int FaultyFileCalls::Truncate(int descriptor, off_t size) {
  if (const int error = Next(FileCall::kTruncate)) {
    return Refuse(error);
  }
  return real_.Truncate(descriptor, size);
}

int FaultyFileCalls::Lock(int descriptor, int command, struct flock& region) {
  // Only taking a range is counted; an unlock goes straight to the real call and is never failed
  // here.
  if (region.l_type != F_UNLCK) {
    if (const int error = Next(FileCall::kLock)) {
      return Refuse(error);
    }
  }
  return real_.Lock(descriptor, command, region);
}

int FaultyFileCalls::Sync(int descriptor) {
  if (const int error = Next(FileCall::kSync)) {
    return Refuse(error);
  }
  return real_.Sync(descriptor);
}

int FaultyFileCalls::ChangeMode(int descriptor, mode_t mode) {
  return real_.ChangeMode(descriptor, mode);
}

int FaultyFileCalls::Rename(const char* from, const char* to, unsigned flags) {
  if (const int error = Next(FileCall::kRename)) {
    return Refuse(error);
  }
  return real_.Rename(from, to, flags);
}

int FaultyFileCalls::Remove(const char* path) {
  if (const int error = Next(FileCall::kRemove)) {
    return Refuse(error);
  }
  return real_.Remove(path);
}

int FaultyFileCalls::CreateUnique(char* pattern, int flags) {
  if (const int error = Next(FileCall::kCreateUnique)) {
    return Refuse(error);
  }
  return real_.CreateUnique(pattern, flags);
}

}  // namespace zvk::test
