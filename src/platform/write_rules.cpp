/*
 * Carries out the append and in-place-update rules over File and FileSystem. Appends go through
 * Append or ReadThenAppend, which take the one-byte append lock, let an EndMending step inspect
 * and trim the file's end, and write prefix plus bytes in one write. A failed write is truncated
 * back to the size after mending. The *To forms first try to create a missing file whole and fall
 * back to opening and appending when kFileExists says another program made it first.
 * UpdateRecordInPlace writes and commits one record, putting the old image back on failure.
 */
#include "platform/write_rules.h"

#include <functional>

namespace zvk::platform {

namespace {

constexpr char kEndOfText = 0x1A;
constexpr std::string_view kLineEnd = "\r\n";

// Mends the end of the file before an append, under the lock: may cut the
// file back (size follows) and may give bytes that go before the new ones.
using EndMending = std::function<DosError(File& file, std::uint64_t& size, std::string& prefix)>;

DosError ReadByteAt(File& file, std::uint64_t position, char& byte) {
  std::size_t got = 0;
  DosError result = file.Seek(position);
  if (result == dos::kOk) {
    result = file.Read(&byte, 1, got);
  }
  // A read that returns no byte (past the end) becomes kReadFault, so a caller never acts on an
  // unread byte.
  return result == dos::kOk && got != 1 ? dos::kReadFault : result;
}

DosError CutTo(File& file, std::uint64_t& size, std::uint64_t newSize) {
  const DosError result = file.Truncate(newSize);
  if (result == dos::kOk) {
    size = newSize;
  }
  return result;
}

// A DOS end mark as the very last byte is cut off; a last line without its
// line end gets one.
DosError MendTextEnd(File& file, std::uint64_t& size, std::string& prefix) {
  // An empty file needs no mending and gets no line end before the new lines.
  if (size == 0) {
    return dos::kOk;
  }
  char last = 0;
  DosError result = ReadByteAt(file, size - 1, last);
  // After the end mark is cut, the new last byte is read: "AB\r\n\x1A" becomes "AB\r\n", ends in
  // '\n', and gets no prefix. A file holding only "\x1A" becomes empty.
  if (result == dos::kOk && last == kEndOfText) {
    result = CutTo(file, size, size - 1);
    if (result == dos::kOk && size > 0) {
      result = ReadByteAt(file, size - 1, last);
    }
  }
  // "AB" gets "\r\n" before the new lines, so they do not run onto the last line.
  if (result == dos::kOk && size > 0 && last != '\r' && last != '\n') {
    prefix = kLineEnd;
  }
  return result;
}

EndMending MendRecordEnd(std::size_t recordSize) {
  return [recordSize](File& file, std::uint64_t& size, std::string&) {
    // With 128-byte records and size 300, whole is 256, so the 44-byte partial record is cut off.
    const std::uint64_t whole = size - size % recordSize;
    return whole == size ? dos::kOk : CutTo(file, size, whole);
  };
}

// Under the append lock byte the file's end stands still: mended, written in
// one write, cut back when the write fails.
DosError AppendLocked(File& file, std::string_view bytes, const EndMending& mend) {
  std::uint64_t size = 0;
  std::string text;
  DosError result = file.Size(size);
  if (result == dos::kOk) {
    result = mend(file, size, text);
  }
  if (result != dos::kOk) {
    return result;
  }
  text += bytes;
  result = file.Write(text.data(), text.size());
  if (result != dos::kOk) {
    // Truncates to the size after mending, so a cut end mark or partial record stays cut. The
    // write's error is the one returned.
    static_cast<void>(file.Truncate(size));
  }
  return result;
}

DosError Append(File& file, std::string_view bytes, const EndMending& mend) {
  // The lock's error is not returned; the bytes go in unmended instead.
  if (file.WaitLockRegion(kAppendLockOffset, 1) != dos::kOk) {
    // No turn to take: one write at the end (O_APPEND) still keeps the bytes
    // together.
    return file.Write(bytes.data(), bytes.size());
  }
  const DosError result = AppendLocked(file, bytes, mend);
  static_cast<void>(file.UnlockRegion(kAppendLockOffset, 1));
  return result;
}

DosError AppendTo(const FileSystem& files, std::string_view dosPath, std::string_view bytes,
                  const EndMending& mend) {
  if (!files.Exists(dosPath)) {
    const DosError created = CreateWithFirstText(files, dosPath, bytes);
    // kFileExists means another program created the file between Exists and the create, so it
    // falls through to open and append; any other result, success included, is final.
    if (created != dos::kFileExists) {
      return created;
    }
  }
  File file;
  const DosError opened = files.Open(dosPath, Access::kAppend, Disposition::kOpenExisting, file);
  return opened == dos::kOk ? Append(file, bytes, mend) : opened;
}

DosError ReadWhole(File& file, std::string& content) {
  constexpr std::size_t kBlock = 64 * 1024;
  std::string block(kBlock, '\0');
  DosError result = file.Seek(0);
  // Reads 64 KiB blocks until a short one; a file of an exact multiple of 64 KiB takes one more
  // read that returns 0 bytes.
  for (std::size_t got = kBlock; result == dos::kOk && got == kBlock;) {
    result = file.Read(block.data(), kBlock, got);
    content.append(block.data(), result == dos::kOk ? got : 0);
  }
  return result;
}

// Under the lock: the file read, the lines chosen and, unless none, appended
// as AppendWholeLines does.
DosError ReadThenAppend(File& file, const LinesAfter& choose) {
  // Unlike Append, a lock failure returns at once with nothing written.
  DosError result = file.WaitLockRegion(kAppendLockOffset, 1);
  if (result != dos::kOk) {
    return result;
  }
  std::string content;
  result = ReadWhole(file, content);
  if (result == dos::kOk) {
    const std::string lines = choose(content);
    // An empty choice writes nothing, but the lock is still released.
    if (!lines.empty()) {
      result = AppendLocked(file, lines, MendTextEnd);
    }
  }
  static_cast<void>(file.UnlockRegion(kAppendLockOffset, 1));
  return result;
}

std::string_view AsText(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

DosError WriteAt(File& file, std::uint64_t position, std::span<const std::uint8_t> bytes) {
  DosError result = file.Seek(position);
  if (result == dos::kOk) {
    result = file.Write(bytes.data(), bytes.size());
  }
  // The commit runs only after the write succeeded, so a failed write is reported as it is.
  return result == dos::kOk ? file.Commit() : result;
}

}  // namespace

DosError CreateWithFirstText(const FileSystem& files, std::string_view dosPath,
                             std::string_view text) {
  return files.CreateWhole(dosPath, text);
}

DosError AppendWholeLines(File& file, std::string_view lines) {
  return Append(file, lines, MendTextEnd);
}

DosError AppendWholeRecord(File& file, std::span<const std::uint8_t> record) {
  return Append(file, AsText(record), MendRecordEnd(record.size()));
}

DosError AppendWholeLinesTo(const FileSystem& files, std::string_view dosPath,
                            std::string_view lines) {
  return AppendTo(files, dosPath, lines, MendTextEnd);
}

DosError AppendWholeRecordTo(const FileSystem& files, std::string_view dosPath,
                             std::span<const std::uint8_t> record) {
  return AppendTo(files, dosPath, AsText(record), MendRecordEnd(record.size()));
}

DosError AppendWholeLinesAfterReading(const FileSystem& files, std::string_view dosPath,
                                      const LinesAfter& choose) {
  if (!files.Exists(dosPath)) {
    // A missing file is offered empty content; choosing nothing means no file is created.
    const std::string first = choose("");
    if (first.empty()) {
      return dos::kOk;
    }
    const DosError created = CreateWithFirstText(files, dosPath, first);
    // When another node made the file first, choose is asked again inside ReadThenAppend with what
    // that file now holds.
    if (created != dos::kFileExists) {
      return created;
    }
  }
  File file;
  const DosError opened = files.Open(dosPath, Access::kAppend, Disposition::kOpenExisting, file);
  return opened == dos::kOk ? ReadThenAppend(file, choose) : opened;
}

DosError UpdateRecordInPlace(File& file, std::uint64_t position,
                             std::span<const std::uint8_t> record,
                             std::span<const std::uint8_t> old) {
  const DosError result = WriteAt(file, position, record);
  if (result != dos::kOk) {
    // The restore's own result is ignored, so the error of the first write or commit is what is
    // returned.
    static_cast<void>(WriteAt(file, position, old));
  }
  return result;
}

}  // namespace zvk::platform
