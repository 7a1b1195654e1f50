// Failures on demand for the file layer, so tests can see what a program does
// when a chosen write, commit or lock fails (a disk that fills up half-way
// through a sequence of writes, a lock another node never gives back).
//
// A FileSystem given a FileFaults hands it to every File it opens; each such
// File asks it before every write, commit and lock. A FileSystem without one
// (the programs' normal case) never asks anything.
#pragma once

#include <array>
#include <cstddef>

#include "platform/dos_error.h"

namespace zvk::platform {

enum class FileOperation : std::size_t { kWrite, kCommit, kLock };

class FileFaults {
 public:
  // The nth operation of that kind from now on (1 = the next one) fails with
  // error without doing anything; with lasting, so does every later one, as
  // on a disk that stays full.
  void FailAt(FileOperation operation, int nth, DosError error, bool lasting = false);

  // Counts one operation; the error it is to fail with, or 0.
  DosError Next(FileOperation operation);
  // Operations of that kind counted so far.
  int Count(FileOperation operation) const { return Of(operation).count; }

 private:
  struct Plan {
    int count = 0;
    int failAt = 0;  // 0 = never
    DosError error = dos::kOk;
    bool lasting = false;
  };

  Plan& Of(FileOperation operation) { return plans_[static_cast<std::size_t>(operation)]; }
  const Plan& Of(FileOperation operation) const {
    return plans_[static_cast<std::size_t>(operation)];
  }

  std::array<Plan, 3> plans_{};
};

}  // namespace zvk::platform
