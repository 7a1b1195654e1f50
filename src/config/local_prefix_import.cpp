#include "config/local_prefix_import.h"

#include <algorithm>
#include <exception>

#include "config/local_call_pages.h"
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

// The directory part of a DOS-style name, "" for a bare name.
std::string_view DirectoryOf(std::string_view path) {
  const auto separator = path.find_last_of("\\/:");
  return separator == std::string_view::npos ? std::string_view() : path.substr(0, separator + 1);
}

// A scratch table beside the final one, opened for writing.
LocalCallTable CreateScratchTable(const platform::FileSystem& fileSystem,
                                  std::string_view tablePath, std::string& scratchName) {
  platform::File file;
  const platform::DosError created =
      fileSystem.CreateUnique(DirectoryOf(tablePath), scratchName, file);
  if (created != platform::dos::kOk) {
    ThrowIoError(std::string(tablePath), created, runtime_error::kDiskWriteError,
                 "cannot create a scratch file beside");
  }
  file.Close();
  return LocalCallTable::Open(fileSystem, scratchName, platform::Access::kReadWrite);
}

void FillTable(const platform::FileSystem& fileSystem, std::string_view listPath,
               LocalCallTable& table) {
  bool anyLine = false;
  ReadDosTextLines(fileSystem, listPath, kListLineCapacity, [&](std::string_view line) {
    anyLine = true;
    if (const auto entry = ParseLocalPrefixLine(line)) {
      LocalCallEntry record;
      record.SetLocalMatch(entry->match);
      record.SetLocalReplace(entry->replace);
      table.Append(record);
    }
    return false;
  });
  if (!anyLine) {
    table.Append(LocalCallEntry());  // an empty list reads as one empty line
  }
  PadLocalCallTable(table);
  table.Commit();
}

}  // namespace

std::optional<LocalPrefixLine> ParseLocalPrefixLine(std::string_view line) {
  if (!line.empty() && line.front() == ';') {
    return std::nullopt;
  }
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
  std::string scratchName;
  LocalCallTable table = CreateScratchTable(fileSystem, tablePath, scratchName);
  try {
    FillTable(fileSystem, listPath, table);
    table.Close();
  } catch (...) {
    table.Close();
    fileSystem.Remove(scratchName);
    throw;
  }
  const platform::DosError replaced = fileSystem.Replace(scratchName, tablePath);
  if (replaced != platform::dos::kOk) {
    fileSystem.Remove(scratchName);
    ThrowIoError(std::string(tablePath), replaced, runtime_error::kDiskWriteError,
                 "cannot replace");
  }
  return true;
}

}  // namespace zvk::config
