// A scratch directory under /tmp for tests that work on real files; removed
// with everything in it when the object goes.
#pragma once

#include <string>
#include <string_view>

namespace zvk::test {

class ScratchDir {
 public:
  ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  ~ScratchDir();

  const std::string& Path() const { return path_; }
  // Path() + "/" + relative.
  std::string operator/(std::string_view relative) const;

  // Writes a file (creating its parent directories) and returns its full path.
  std::string Write(std::string_view relative, std::string_view content = {}) const;
  // Creates a directory and its parents; returns its full path.
  std::string MakeDir(std::string_view relative) const;
  // The whole content of a file; empty when it cannot be read.
  std::string Read(std::string_view relative) const;

 private:
  std::string path_;
};

}  // namespace zvk::test
