/*
 * Helpers for the base readers: finding files regardless of case, reading whole files into
 * strings, decoding little-endian integers and length-prefixed strings from those bytes, and
 * probing byte-range locks through the platform file layer.
 */
#include "messages/support/base_files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/file_system.h"

namespace zvk::testing {
namespace {

// Lowers only ASCII A–Z. Every other byte, including those above 127, stays as it is.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
  return text;
}

}  // namespace

std::optional<std::string> FindIgnoringCase(const std::string& directory, const std::string& name) {
  std::error_code error;
  // With an error_code the iterator does not throw, so a missing or unreadable directory yields no
  // entries and the function returns nullopt. When several names differ only in case, the first
  // one the iteration meets wins.
  for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
    if (Lower(entry.path().filename().string()) == Lower(name)) {
      return entry.path().string();
    }
  }
  return std::nullopt;
}

std::optional<std::string> ReadFileIgnoringCase(const std::string& directory,
                                                const std::string& name) {
  const auto path = FindIgnoringCase(directory, name);
  if (!path) {
    return std::nullopt;
  }
  std::ifstream in(*path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::uint16_t Le16(const std::string& bytes, std::size_t offset) {
  // bytes.at throws std::out_of_range when either byte lies past the end. As an example, bytes 01h
  // 02h give 0201h.
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes.at(offset)) |
                                    static_cast<std::uint8_t>(bytes.at(offset + 1)) << 8);
}

std::uint32_t Le32(const std::string& bytes, std::size_t offset) {
  return static_cast<std::uint32_t>(Le16(bytes, offset)) |
         static_cast<std::uint32_t>(Le16(bytes, offset + 2)) << 16;
}

std::string PascalString(const std::string& bytes, std::size_t offset, std::size_t capacity) {
  // The length byte is capped at capacity, and substr further clips the result to the bytes
  // present. A length byte of 200 with capacity 35 yields at most 35 characters.
  const std::size_t length =
      std::min<std::size_t>(static_cast<std::uint8_t>(bytes.at(offset)), capacity);
  return bytes.substr(offset + 1, length);
}

bool RangeFree(const std::string& path, std::uint64_t offset, std::uint64_t length) {
  platform::File file;
  const platform::FileSystem files;
  if (files.Open(path, platform::Access::kReadWrite, platform::Disposition::kOpenExisting, file) !=
      platform::dos::kOk) {
    return false;
  }
  // The lock, taken through a second open, succeeds only if nobody else holds the range. It is
  // released at once so the probe leaves no lock behind. A file that cannot be opened read-write
  // counts as not free.
  const bool free = file.LockRegion(offset, length) == platform::dos::kOk;
  file.UnlockRegion(offset, length);
  return free;
}

}  // namespace zvk::testing
