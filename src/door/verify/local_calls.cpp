/*
 * Classifies a callback number as local by the first local-call table entry whose non-empty match
 * text begins the number. It also builds the form to dial, cut to kDialNumberCapacity.
 */
#include "door/verify/local_calls.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "shared/local_call_table.h"

namespace zvk {

namespace {

std::string CutToDialCapacity(std::string number) {
  number.resize(std::min(number.size(), kDialNumberCapacity));
  return number;
}

}  // namespace

CallbackNumber ClassifyNumber(const platform::FileSystem& fileSystem, std::string_view tablePath,
                              std::string_view number, std::string_view longDistancePrefix) {
  LocalCallTable table = LocalCallTable::Open(fileSystem, tablePath, platform::Access::kRead);
  const std::uint64_t count = table.Count();
  for (std::uint64_t index = 0; index < count; ++index) {
    const LocalCallEntry entry = table.Read(index);
    const std::string_view match = entry.LocalMatch();
    // Entries with an empty match text are skipped, so they never match every number.
    if (match.empty() || !number.starts_with(match)) {
      continue;
    }
    std::string dialled(entry.LocalReplace());
    // A local number dials the replacement followed by the digits after the match. For example,
    // match 555 with replacement 9 turns 5551234 into 91234. Otherwise, the long-distance prefix
    // goes before the whole number.
    dialled.append(number.substr(match.size()));
    return {std::string(number), CutToDialCapacity(std::move(dialled)), true};
  }
  std::string dialled(longDistancePrefix);
  dialled.append(number);
  return {std::string(number), CutToDialCapacity(std::move(dialled)), false};
}

}  // namespace zvk
