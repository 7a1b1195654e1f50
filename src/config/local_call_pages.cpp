/*
 * Builds the LOCDIAL.DAT file image and the one-line display form of its records from
 * LocalCallEntry values. LocalCallTableBytes joins each record's raw bytes and pads the result
 * with zeroed records up to a full page. EnsureLocalCallTable writes that padded image for an
 * empty list in a single call when the file is missing. LocalCallDisplayLine fits the match and
 * the replacement into fixed-width columns through FieldText.
 */
#include "config/local_call_pages.h"

#include "platform/write_rules.h"
#include "shared/file_helpers.h"
#include "shared/io_error.h"

namespace zvk::config {

namespace {

constexpr char kFieldDot = '\xFA';  // "·"
constexpr char kMoreMark = '\xAF';  // "»"

// Returns a text exactly kLocalCallFieldWidth characters wide in every case. A 20-character text
// is padded with no dots, and a 25-character text becomes its first 19 characters plus the more
// mark.
std::string FieldText(std::string_view text) {
  if (text.size() > kLocalCallFieldWidth) {
    return std::string(text.substr(0, kLocalCallFieldWidth - 1)) + kMoreMark;
  }
  std::string field(text);
  field.resize(kLocalCallFieldWidth, kFieldDot);
  return field;
}

}  // namespace

std::string LocalCallTableBytes(const std::vector<LocalCallEntry>& entries) {
  std::string bytes;
  for (const LocalCallEntry& entry : entries) {
    const auto data = entry.Data();
    bytes.append(reinterpret_cast<const char*>(data.data()), data.size());
  }
  const std::string empty(LocalCallEntry::kSize, '\0');
  // Padding only runs while the count is below a page, so 4 entries get 11 empty records and 20
  // entries are written whole with no padding.
  for (std::size_t count = entries.size(); count < kLocalCallPageRows; ++count) {
    bytes += empty;
  }
  return bytes;
}

void EnsureLocalCallTable(const platform::FileSystem& fileSystem, std::string_view tablePath) {
  if (FileExists(fileSystem, tablePath)) {
    return;
  }
  const platform::DosError created = fileSystem.CreateWhole(tablePath, LocalCallTableBytes({}));
  // Another program making the table at the same moment is as good.
  if (created != platform::dos::kOk && created != platform::dos::kFileExists) {
    ThrowIoError(platform::FollowLinks(fileSystem, tablePath), created,
                 runtime_error::kDiskWriteError, "cannot create");
  }
}

std::string LocalCallDisplayLine(const LocalCallEntry& entry) {
  return " " + FieldText(entry.LocalMatch()) + " " + FieldText(entry.LocalReplace());
}

}  // namespace zvk::config
