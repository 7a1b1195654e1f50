// Local or long distance: the first LOCDIAL.DAT entry whose match text begins
// the caller's number makes it a local call and says how to dial it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace zvk {

// The longest number the verification dials (string[80]).
inline constexpr std::size_t kDialNumberCapacity = 80;

// Tries the entries of the table at tablePath in file order. On the first
// whose match text begins number (an empty match text never matches), number
// becomes the replacement text followed by the rest of number, cut to 80
// characters, and the result is true. An empty table makes every number long
// distance. A table that cannot be opened or read throws IoError.
bool IsLocalNumber(const platform::FileSystem& fileSystem, std::string_view tablePath,
                   std::string& number);

}  // namespace zvk
