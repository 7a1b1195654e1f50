// The scratch file (or directory) a fuzz target rewrites with each input: made
// once per process under /tmp.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace zvk::fuzz {

inline const std::string& ScratchFile(const char* purpose) {
  static const std::string path = [purpose] {
    std::string pattern = std::string("/tmp/zvk-") + purpose + "-fuzz-XXXXXX";
    const int descriptor = mkstemp(pattern.data());
    if (descriptor < 0) {
      abort();
    }
    close(descriptor);
    return pattern;
  }();
  return path;
}

// A directory of its own, for inputs that must carry a fixed file name; the
// returned path ends in "/".
inline const std::string& ScratchDirectory(const char* purpose) {
  static const std::string path = [purpose] {
    std::string pattern = std::string("/tmp/zvk-") + purpose + "-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      abort();
    }
    return pattern + "/";
  }();
  return path;
}

}  // namespace zvk::fuzz
