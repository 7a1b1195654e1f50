// Random DORINFO drop files through the reader and into the caller values: the
// reader either refuses the file with IoError or gives fields of at most 60
// characters, and the caller values taken from them stay within their bounds.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "door/records/drop_file.h"
#include "door/startup/caller_values.h"
#include "scratch_file.h"
#include "shared/io_error.h"

namespace {

using zvk::fuzz::Check;
using zvk::fuzz::WriteScratchFile;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = zvk::fuzz::ScratchFile("drop-file");
  WriteScratchFile(path, data, size);
  const zvk::platform::FileSystem files;
  zvk::DropFile dropFile;
  try {
    dropFile = zvk::ReadDropFile(files, path);
  } catch (const zvk::IoError&) {
    return 0;
  }
  for (const std::string* field : {&dropFile.portText, &dropFile.rateText, &dropFile.firstName,
                                   &dropFile.lastName, &dropFile.location}) {
    Check(field->size() <= 60 && field->find_first_of("\r\n") == std::string::npos);
  }
  zvk::CallerValues caller;
  zvk::ApplyDropFile(dropFile, caller);
  Check(caller.callerName.size() <= 60);
  Check(caller.callerGraphics == 0 || caller.callerGraphics == 1 || dropFile.graphics < 0);
  Check(caller.displayExtension == "ANS" || caller.displayExtension == "ASC");
  Check(caller.linePort >= 0 && caller.linePort <= 9);
  return 0;
}
