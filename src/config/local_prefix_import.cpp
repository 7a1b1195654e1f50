/*
 * Converts between the plain-text local prefix list and the LOCDIAL.DAT table in both directions.
 * ImportLocalPrefixes reads the list line by line through ParseLocalPrefixLine, builds the padded
 * table image with LocalCallTableBytes and hands it to ReplaceFileWhole in one write.
 * LocalPrefixListText goes the other way, writing one "match=replace" line per record and warning
 * about any entry the import would not read back unchanged.
 */
#include "config/local_prefix_import.h"

#include <algorithm>
#include <exception>

#include "config/local_call_pages.h"
#include "config/utility_lifecycle.h"
#include "platform/write_rules.h"
#include "shared/dos_text_lines.h"
#include "shared/file_helpers.h"
#include "shared/io_error.h"
#include "shared/local_call_table.h"

namespace zvk::config {

namespace {

constexpr std::size_t kListLineCapacity = 255;
constexpr std::size_t kMatchCapacity = 100;

bool IsNumberCharacter(char c) {
  return (c >= '0' && c <= '9') || c == '-';
}

std::vector<LocalCallEntry> ReadListEntries(const platform::FileSystem& fileSystem,
                                            std::string_view listPath) {
  std::vector<LocalCallEntry> entries;
  bool anyLine = false;
  ReadDosTextLines(fileSystem, listPath, kListLineCapacity, [&](std::string_view line) {
    // This is set for remark lines too, so a list holding only remarks gives no records at all,
    // not the single empty one.
    anyLine = true;
    if (const auto entry = ParseLocalPrefixLine(line)) {
      LocalCallEntry record;
      record.SetLocalMatch(entry->match);
      record.SetLocalReplace(entry->replace);
      entries.push_back(record);
    }
    return false;
  });
  if (!anyLine) {
    entries.emplace_back();  // an empty list reads as one empty line
  }
  return entries;
}

bool IsListText(std::string_view text) {
  return std::all_of(text.begin(), text.end(), IsNumberCharacter);
}

}  // namespace

std::optional<LocalPrefixLine> ParseLocalPrefixLine(std::string_view line) {
  if (!line.empty() && line.front() == ';') {
    return std::nullopt;
  }
  // The match is the leading run of digits and hyphens. For "416-555=1-416-555" the run is
  // "416-555", the "=" at index 7 is skipped, and the rest "1-416-555" passes the filter
  // unchanged. For "=5" the run is empty, so the line gives an empty match and the replacement
  // "5".
  const auto runEnd = std::find_if_not(line.begin(), line.end(), IsNumberCharacter);
  const std::string_view run(line.begin(), runEnd);
  LocalPrefixLine entry;
  entry.match = std::string(run.substr(0, kMatchCapacity));
  // The character that ends the run separates the two texts and is dropped.
  const std::string_view rest = line.substr(std::min(line.size(), run.size() + 1));
  std::copy_if(rest.begin(), rest.end(), std::back_inserter(entry.replace), IsNumberCharacter);
  return entry;
}

bool ImportLocalPrefixes(const platform::FileSystem& fileSystem, std::string_view listPath,
                         std::string_view tablePath) {
  if (!FileExists(fileSystem, listPath)) {
    return false;
  }
  // Errors name the list by its full path, as found.
  const std::string bytes =
      LocalCallTableBytes(ReadListEntries(fileSystem, platform::FollowLinks(fileSystem, listPath)));
  const platform::WholeFileFailure failure =
      platform::ReplaceFileWhole(fileSystem, tablePath, bytes);
  if (failure.Failed()) {
    ThrowWriteFailure(failure);
  }
  return true;
}

std::string LocalPrefixListText(const std::vector<LocalCallEntry>& entries,
                                std::vector<std::string>& warnings) {
  std::string text =
      "; LOCDIAL.DAT, the local exchanges: one entry a line, the start of a local\r\n"
      "; number, \"=\", then what is dialled in its place. Read back with\r\n"
      "; ZVKCFG --import-locdial FILE or Manager > Local Prefix Import.\r\n";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string_view match = entries[i].LocalMatch();
    const std::string_view replace = entries[i].LocalReplace();
    // These are the same conditions under which ParseLocalPrefixLine would drop characters or cut
    // the match. The line is still written unchanged, so the warning is the only sign that a round
    // trip will alter it.
    if (!IsListText(match) || !IsListText(replace) || match.size() > kMatchCapacity) {
      warnings.push_back("entry " + std::to_string(i + 1) + " (\"" + std::string(match) +
                         "\" = \"" + std::string(replace) +
                         "\") holds more than digits and \"-\" (or a match over 100): the "
                         "import keeps only the digits and \"-\"");
    }
    text += std::string(match) + "=" + std::string(replace) + "\r\n";
  }
  return text;
}

}  // namespace zvk::config
