// The message-base tests' scratch directories and whole-file helpers.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/support/scratch_dir.h"

namespace zvk::testing {

// A scratch directory under /tmp for one test, removed with everything in it.
class ScratchDirectory : public test::ScratchDir {
 public:
  // Path() + "/" + name.
  std::string File(const std::string& name) const { return *this / name; }
};

// Whole-file helpers for building and checking test files.
void WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);
bool PathExists(const std::string& path);
// The size of the file, -1 when it is missing.
std::int64_t FileSize(const std::string& path);
std::vector<std::string> ListNames(const std::string& directory);
// Every file of the directory by name, with its whole content.
std::map<std::string, std::string> Snapshot(const std::string& directory);

}  // namespace zvk::testing
