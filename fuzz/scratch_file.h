// The one scratch file a fuzz target rewrites with each input: made once per
// process under /tmp.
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

}  // namespace zvk::fuzz
