// Random file contents through the message text reader: every call ends, no
// line is longer than 255 characters, and no line holds CR, LF or Ctrl-Z.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "door/messages/text_reader.h"
#include "scratch_file.h"

namespace {

std::string ScratchFile() {
  return zvk::fuzz::ScratchFile("text-reader");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = ScratchFile();
  zvk::fuzz::WriteScratchFile(path, data, size);
  const zvk::platform::FileSystem files;
  auto reader = zvk::OpenTextReader(files, path);
  if (reader == nullptr) {
    abort();
  }
  if (zvk::TextLinePresent(*reader) != (size != 0)) {
    abort();
  }
  std::size_t calls = 0;
  std::size_t characters = 0;
  while (zvk::TextLinePresent(*reader)) {
    const std::string line = zvk::ReadTextLine(*reader);
    if (line.size() > 255 || line.find_first_of("\r\n\x1A") != std::string::npos) {
      abort();
    }
    characters += line.size();
    // Each line that is present takes at least one byte of the file.
    if (++calls > size + 1 || characters > size) {
      abort();
    }
  }
  zvk::CloseTextReader(reader);
  return 0;
}
