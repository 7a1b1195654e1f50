// The scratch file (or directory) a fuzz target rewrites with each input: made
// once per process under /tmp.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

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

// Stops the run with a crash libFuzzer reports when a property fails.
inline void Check(bool condition) {
  if (!condition) {
    abort();
  }
}

// Replaces the file at path with the given bytes.
inline void WriteScratchFile(const std::string& path, std::string_view bytes) {
  FILE* out = std::fopen(path.c_str(), "wb");
  Check(out != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() &&
        std::fclose(out) == 0);
}

inline void WriteScratchFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  WriteScratchFile(path, std::string_view(reinterpret_cast<const char*>(data), size));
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
