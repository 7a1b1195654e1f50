/*
 * Manages a uniquely named directory under /tmp that mkdtemp creates, with helpers that write,
 * read and create paths joined under it by operator/. Destruction removes the whole tree, ignoring
 * any errors.
 */
#include "platform/support/scratch_dir.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace zvk::test {

ScratchDir::ScratchDir() {
  std::string name = "/tmp/zvk-test-XXXXXX";
  // mkdtemp fills in the trailing XXXXXX in place, so name must be a writable buffer; the
  // filled-in name becomes the path.
  if (mkdtemp(name.data()) == nullptr) {
    throw std::runtime_error("mkdtemp failed");
  }
  path_ = name;
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDir::operator/(std::string_view relative) const {
  return path_ + "/" + std::string(relative);
}

std::string ScratchDir::Write(std::string_view relative, std::string_view content) const {
  const std::filesystem::path full = *this / relative;
  // Parents are created first; trunc then replaces any existing file entirely.
  std::filesystem::create_directories(full.parent_path());
  std::ofstream out(full, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!out) {
    throw std::runtime_error("cannot write " + full.string());
  }
  return full.string();
}

std::string ScratchDir::MakeDir(std::string_view relative) const {
  const std::string full = *this / relative;
  std::filesystem::create_directories(full);
  return full;
}

std::string ScratchDir::Read(std::string_view relative) const {
  std::ifstream in(*this / relative, std::ios::binary);
  // A file that cannot be opened leaves the stream failed, which yields an empty string rather
  // than an error.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace zvk::test
