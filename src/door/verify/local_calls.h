// Local or long distance: the first LOCDIAL.DAT entry whose match text begins
// the caller's number makes it a local call and says how to dial it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "door/records/dialable_number.h"
#include "platform/file_system.h"

namespace zvk {

// The longest number the verification dials (string[80]).
inline constexpr std::size_t kDialNumberCapacity = 80;

// Tries the entries of the table at tablePath in file order. On the first
// whose match text begins number (an empty match text never matches), the
// number is local and dialled as the replacement text followed by the rest of
// number; otherwise it is long distance and dialled with longDistancePrefix
// before it. The dial form is cut to 80 characters. An empty table makes every
// number long distance. A table that cannot be opened or read throws IoError.
CallbackNumber ClassifyNumber(const platform::FileSystem& fileSystem, std::string_view tablePath,
                              std::string_view number, std::string_view longDistancePrefix);

}  // namespace zvk
