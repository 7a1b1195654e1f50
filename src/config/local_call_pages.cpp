#include "config/local_call_pages.h"

#include "shared/file_helpers.h"

namespace zvk::config {

namespace {

constexpr char kFieldDot = '\xFA';  // "·"
constexpr char kMoreMark = '\xAF';  // "»"

std::string FieldText(std::string_view text) {
  if (text.size() > kLocalCallFieldWidth) {
    return std::string(text.substr(0, kLocalCallFieldWidth - 1)) + kMoreMark;
  }
  std::string field(text);
  field.resize(kLocalCallFieldWidth, kFieldDot);
  return field;
}

}  // namespace

void PadLocalCallTable(LocalCallTable& table) {
  const LocalCallEntry empty;
  for (std::uint64_t count = table.Count(); count < kLocalCallPageRows; ++count) {
    table.Append(empty);
  }
}

void EnsureLocalCallTable(const platform::FileSystem& fileSystem, std::string_view tablePath) {
  if (FileExists(fileSystem, tablePath)) {
    return;
  }
  LocalCallTable table = LocalCallTable::Create(fileSystem, tablePath);
  PadLocalCallTable(table);
  table.Close();
}

std::string LocalCallDisplayLine(const LocalCallEntry& entry) {
  return " " + FieldText(entry.LocalMatch()) + " " + FieldText(entry.LocalReplace());
}

}  // namespace zvk::config
