/*
 * Whole-file helpers built on the C++ streams, stat and std::filesystem, used to make test files
 * and read them back.
 */
#include "messages/support/scratch_directory.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace zvk::testing {

void WriteBytes(const std::string& path, const std::string& bytes) {
  // trunc drops any earlier content; the stream check below catches both a failed open and a
  // failed write.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    throw std::runtime_error("cannot write " + path);
  }
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw std::runtime_error("cannot read " + path);
  }
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool PathExists(const std::string& path) {
  struct stat info {};
  // stat succeeds for any kind of entry, directories included, so this tells whether a name
  // exists, not whether it is a file.
  return stat(path.c_str(), &info) == 0;
}

std::int64_t FileSize(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? static_cast<std::int64_t>(info.st_size) : -1;
}

std::vector<std::string> ListNames(const std::string& directory) {
  std::vector<std::string> names;
  // directory_iterator leaves out . and .. and throws when the directory cannot be opened.
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  // Byte-order sorting makes listings and snapshots compare equal whatever order the directory
  // returns.
  std::sort(names.begin(), names.end());
  return names;
}

std::map<std::string, std::string> Snapshot(const std::string& directory) {
  std::map<std::string, std::string> contents;
  for (const std::string& name : ListNames(directory)) {
    // Keys are bare names; a ReadBytes failure throws out of the whole snapshot.
    contents[name] = ReadBytes(directory + "/" + name);
  }
  return contents;
}

}  // namespace zvk::testing
