// LOCDIAL.DAT: the SysOp's table of local exchanges. A file of 512-byte
// records with no header; each record is a match text (the start of a number
// that is a local call) and the text that takes its place when the number is
// dialled. The door reads the table; the utility edits it record by record.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/file.h"
#include "platform/file_system.h"
#include "shared/byte_record.h"

namespace zvk {

class LocalCallEntry : public ByteRecord<512> {
 public:
  static constexpr std::size_t kMatchOffset = 0;  // string[255]
  static constexpr std::size_t kReplaceOffset = 256;
  static constexpr std::size_t kTextCapacity = 255;

  std::string_view LocalMatch() const { return Str(kMatchOffset, kTextCapacity); }
  void SetLocalMatch(std::string_view text) { SetStr(kMatchOffset, kTextCapacity, text); }
  std::string_view LocalReplace() const { return Str(kReplaceOffset, kTextCapacity); }
  void SetLocalReplace(std::string_view text) { SetStr(kReplaceOffset, kTextCapacity, text); }
};

// The open table. Every failing file operation throws IoError naming the file
// and carrying the runtime error number (the DOS error for 2, 3 and 5; 100 for
// other read errors, 101 for other write errors).
class LocalCallTable {
 public:
  static constexpr std::string_view kFileName = "LOCDIAL.DAT";
  static constexpr std::size_t kRecordSize = LocalCallEntry::kSize;

  // Opens an existing table, for reading only or for reading and writing.
  static LocalCallTable Open(const platform::FileSystem& fileSystem, std::string_view dosPath,
                             platform::Access access);
  // Creates the table anew, empty, discarding what the file held.
  static LocalCallTable Create(const platform::FileSystem& fileSystem, std::string_view dosPath);

  // The number of whole records; bytes of a partial record at the end are not
  // an entry.
  std::uint64_t Count() const;
  // Record index (0-based); reading at or past Count() throws IoError (100).
  LocalCallEntry Read(std::uint64_t index);
  // Writes over record index, which may also be Count() (the record after the
  // last).
  void Update(std::uint64_t index, const LocalCallEntry& entry);
  // Writes a record after the last whole one.
  void Append(const LocalCallEntry& entry);
  // Forces what was written to the disk.
  void Commit();
  void Close() { file_.Close(); }

  // The table's file as a full path on this system, as errors name it.
  const std::string& Name() const { return name_; }

 private:
  LocalCallTable(std::string name, platform::File file)
      : name_(std::move(name)), file_(std::move(file)) {}
  [[noreturn]] void Fail(platform::DosError error, int otherwise, const char* what) const;

  std::string name_;
  platform::File file_;
};

// Every entry of the table in file order.
std::vector<LocalCallEntry> ReadLocalCallEntries(const platform::FileSystem& fileSystem,
                                                 std::string_view dosPath);

}  // namespace zvk
