// A scratch directory under /tmp for one test, removed with everything in it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zvk::testing {

class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::string& Path() const { return path_; }
  // path_ + "/" + name.
  std::string File(const std::string& name) const;

 private:
  std::string path_;
};

// Whole-file helpers for building and checking test files.
void WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);
bool PathExists(const std::string& path);
// The size of the file, -1 when it is missing.
std::int64_t FileSize(const std::string& path);
std::vector<std::string> ListNames(const std::string& directory);

}  // namespace zvk::testing
