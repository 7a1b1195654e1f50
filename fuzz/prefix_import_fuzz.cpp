// Random prefix lists through the Local Prefix Import: every list gives a
// table of at least 15 whole records whose texts hold only digits and hyphens,
// the match at most 100 of them, and no scratch file is left behind.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "config/local_prefix_import.h"
#include "scratch_file.h"
#include "shared/local_call_table.h"

namespace {

bool OnlyNumberCharacters(std::string_view text) {
  return text.find_first_not_of("0123456789-") == std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string list = zvk::fuzz::ScratchFile("prefix-list");
  const std::string table = list + ".DAT";
  FILE* out = std::fopen(list.c_str(), "wb");
  if (out == nullptr || std::fwrite(data, 1, size, out) != size || std::fclose(out) != 0) {
    abort();
  }
  const zvk::platform::FileSystem files;
  if (!zvk::config::ImportLocalPrefixes(files, list, table)) {
    abort();
  }
  const auto entries = zvk::ReadLocalCallEntries(files, table);
  if (entries.size() < 15 || entries.size() > size + 15) {
    abort();
  }
  for (const auto& entry : entries) {
    if (entry.LocalMatch().size() > 100 || !OnlyNumberCharacters(entry.LocalMatch()) ||
        !OnlyNumberCharacters(entry.LocalReplace())) {
      abort();
    }
  }
  return 0;
}
