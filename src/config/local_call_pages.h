// LOCDIAL.DAT as the Local Call Manager and the prefix import keep it: at
// least one page of 15 records, each shown as a line of two 20-column texts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "shared/local_call_table.h"

namespace zvk::config {

inline constexpr int kLocalCallPageRows = 15;
inline constexpr std::size_t kLocalCallFieldWidth = 20;

// The file image of a table holding entries, padded with empty records to a
// full page.
std::string LocalCallTableBytes(const std::vector<LocalCallEntry>& entries);

// Creates the table with a page of empty records when there is no such file:
// the whole file at once, so no other program sees it half made.
void EnsureLocalCallTable(const platform::FileSystem& fileSystem, std::string_view tablePath);

// " " + match + " " + replacement, each padded with "·" to 20 columns. A text
// longer than 20 shows its first 19 characters and "»", so the columns stay
// in place and the SysOp sees there is more.
std::string LocalCallDisplayLine(const LocalCallEntry& entry);

}  // namespace zvk::config
