// Local Prefix Import: rebuilds LOCDIAL.DAT from a plain text list of local
// exchanges, one entry a line. A line is a match run of digits and hyphens,
// one separator character, then the replacement, of which only the digits and
// hyphens count ("416-555=1-416-555" gives 416-555 and 1-416-555). Lines
// starting with ";" are remarks.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace zvk::config {

struct LocalPrefixLine {
  std::string match;
  std::string replace;
  friend bool operator==(const LocalPrefixLine&, const LocalPrefixLine&) = default;
};

// The entry a line of the list gives; none for a remark. The match is cut to
// 100 characters.
std::optional<LocalPrefixLine> ParseLocalPrefixLine(std::string_view line);

// Rebuilds the table at tablePath from the list at listPath: one record per
// line that is not a remark (an empty list counts as one empty line), then
// empty records up to 15. The new table is written to a scratch file beside
// the old one and put in its place only when complete, so a failure half-way
// leaves the old table as it was. Returns false, changing nothing, when the
// list does not exist. File errors throw IoError.
bool ImportLocalPrefixes(const platform::FileSystem& fileSystem, std::string_view listPath,
                         std::string_view tablePath);

}  // namespace zvk::config
