// Local Prefix Import: rebuilds LOCDIAL.DAT from a plain text list of local
// exchanges, one entry a line. A line is a match run of digits and hyphens,
// one separator character, then the replacement, of which only the digits and
// hyphens count ("416-555=1-416-555" gives 416-555 and 1-416-555). Lines
// starting with ";" are remarks.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/local_call_table.h"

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
// empty records up to 15. The new table replaces the old one whole
// (ReplaceFileWhole), so a failure half-way leaves the old table as it was.
// Returns false, changing nothing, when the list does not exist. File errors
// throw IoError.
bool ImportLocalPrefixes(const platform::FileSystem& fileSystem, std::string_view listPath,
                         std::string_view tablePath);

// The table as a list the import reads back: a remark, then "match=replace"
// a line (CR LF, as DOS text). An entry the import could not give back the
// same (characters other than digits and "-", a match over 100 characters)
// is written as it is and named in warnings.
std::string LocalPrefixListText(const std::vector<LocalCallEntry>& entries,
                                std::vector<std::string>& warnings);

}  // namespace zvk::config
