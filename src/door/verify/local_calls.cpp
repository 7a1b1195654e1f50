#include "door/verify/local_calls.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "shared/local_call_table.h"

namespace zvk {

bool IsLocalNumber(const platform::FileSystem& fileSystem, std::string_view tablePath,
                   std::string& number) {
  LocalCallTable table = LocalCallTable::Open(fileSystem, tablePath, platform::Access::kRead);
  const std::uint64_t count = table.Count();
  for (std::uint64_t index = 0; index < count; ++index) {
    const LocalCallEntry entry = table.Read(index);
    const std::string_view match = entry.LocalMatch();
    if (match.empty() || !number.starts_with(match)) {
      continue;
    }
    std::string dialled(entry.LocalReplace());
    dialled.append(number, match.size());
    dialled.resize(std::min(dialled.size(), kDialNumberCapacity));
    number = std::move(dialled);
    return true;
  }
  return false;
}

}  // namespace zvk
