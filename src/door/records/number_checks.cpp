#include "door/records/number_checks.h"

#include <string.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "door/records/dialable_number.h"
#include "door/records/user_record.h"
#include "platform/file.h"
#include "platform/write_rules.h"
#include "shared/dos_text_lines.h"
#include "shared/file_helpers.h"
#include "shared/io_error.h"
#include "shared/text_helpers.h"

namespace zvk {

namespace {

constexpr std::size_t kNumberLength = 12;
constexpr std::size_t kFirstHyphen = 3;  // 0-based: the 4th character
constexpr std::size_t kSecondHyphen = 7;
// The user file is read this many records at a time: one read per block keeps
// the scan close to the speed of a plain sequential read, in a fixed buffer.
constexpr std::size_t kUserRecordsPerRead = 64;
constexpr std::string_view kLineEnd = "\r\n";

[[noreturn]] void Fail(const std::string& name, platform::DosError error, int otherwise,
                       const char* what) {
  ThrowIoError(name, error, otherwise, what);
}

char UpperAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// name upper-cased equals upperName, which is upper-cased already.
bool SameNameUpperCased(std::string_view name, std::string_view upperName) {
  return name.size() == upperName.size() &&
         std::equal(name.begin(), name.end(), upperName.begin(),
                    [](char a, char b) { return UpperAscii(a) == b; });
}

// A stored number identifies the caller when it is not empty and equals one of
// the caller's numbers.
bool IsCallersNumber(std::string_view stored, const CallerNumbers& caller) {
  return !stored.empty() && (stored == caller.dataPhone || stored == caller.voicePhone);
}

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

std::string NumberLogEntry(const CallerNumbers& caller) {
  std::string entry = LoggedForm(caller.callerName);
  if (entry.size() < kLoggedNameWidth) {
    entry.append(kLoggedNameWidth - entry.size(), ' ');
  }
  entry += LoggedForm(caller.voicePhone);
  entry += kLineEnd;
  entry.append(kLoggedNameWidth, ' ');
  entry += LoggedForm(caller.dataPhone);
  entry += kLineEnd;
  return entry;
}

// A run of DIALED.DAT lines can hold one of the caller's numbers (in logged
// form) only when the number's text occurs in it. That holds for numbers
// without a caret: such a number can only be the logged form of itself. For
// any other number every line is read.
RunFilter LoggedNumberFilter(const std::string& dataPhone, const std::string& voicePhone) {
  const auto plain = [](const std::string& number) {
    return number.find('^') == std::string::npos;
  };
  if (!plain(dataPhone) || !plain(voicePhone)) {
    return nullptr;
  }
  return [dataPhone, voicePhone](std::string_view run) {
    const auto holds = [run](const std::string& number) {
      return !number.empty() &&
             memmem(run.data(), run.size(), number.data(), number.size()) != nullptr;
    };
    return holds(dataPhone) || holds(voicePhone);
  };
}

}  // namespace

bool NumberFormatOk(std::string_view number) {
  return number.size() == kNumberLength && number[kFirstHyphen] == '-' &&
         number[kSecondHyphen] == '-';
}

std::string_view SegmentOfLine(std::string_view line) {
  return TrimSpaces(line);
}

std::optional<std::string> FindBadSegment(const platform::FileSystem& fileSystem,
                                          const NumberFiles& files, const CallerNumbers& caller) {
  std::optional<std::string> found;
  ReadDosTextLines(
      fileSystem, files.BadSegmentFile(), kNumberFileLineCapacity, [&](std::string_view line) {
        const std::string_view segment = SegmentOfLine(line);
        if (segment.empty() ||
            !(Contains(caller.dataPhone, segment) || Contains(caller.voicePhone, segment))) {
          return false;
        }
        found.emplace(segment);
        return true;
      });
  return found;
}

std::string_view LoggedNumberOfLine(std::string_view line) {
  return TrimSpaces(line.substr(std::min(line.size(), kLoggedNumberColumn - 1)));
}

std::optional<std::string> FindLoggedNumber(const platform::FileSystem& fileSystem,
                                            const NumberFiles& files, const CallerNumbers& caller) {
  // The log holds the numbers in their logged form.
  const std::string dataPhone = LoggedForm(caller.dataPhone);
  const std::string voicePhone = LoggedForm(caller.voicePhone);
  std::optional<std::string> found;
  ReadDosTextLines(
      fileSystem, files.NumberLogFile(), kNumberFileLineCapacity,
      [&](std::string_view line) {
        // A line written before the numbers were logged in this form may hold
        // them raw.
        const std::string number = LoggedForm(LoggedNumberOfLine(line));
        if (number.empty() || (number != dataPhone && number != voicePhone)) {
          return false;
        }
        found.emplace(number);
        return true;
      },
      LoggedNumberFilter(dataPhone, voicePhone));
  return found;
}

std::optional<std::string> FindNumberOwner(const platform::FileSystem& fileSystem,
                                           const NumberFiles& files, const CallerNumbers& caller) {
  const std::string name = files.UserFile();
  // Errors name the file as it is on the disk.
  const std::string shown = RealPath(fileSystem, name);
  platform::File file;
  const platform::DosError opened =
      fileSystem.Open(name, platform::Access::kRead, platform::Disposition::kOpenExisting, file);
  if (opened != platform::dos::kOk) {
    Fail(shown, opened, runtime_error::kDiskReadError, "cannot open");
  }
  const std::string callerUpper = UpperCase(caller.callerName);
  std::vector<std::uint8_t> block(kUserRecordsPerRead * UserRecord::kSize);
  for (;;) {
    std::size_t got = 0;
    const platform::DosError read = file.Read(block.data(), block.size(), got);
    if (read != platform::dos::kOk) {
      Fail(shown, read, runtime_error::kDiskReadError, "cannot read");
    }
    const std::span<const std::uint8_t> records(block.data(), got);
    for (std::size_t at = 0; at + UserRecord::kSize <= got; at += UserRecord::kSize) {
      const ConstUserView user(ConstByteView(records.subspan(at, UserRecord::kSize)));
      if (SameNameUpperCased(user.UserName(), callerUpper)) {
        continue;
      }
      if (IsCallersNumber(user.UserDataPhone(), caller) ||
          IsCallersNumber(user.UserVoicePhone(), caller)) {
        return std::string(user.UserName());
      }
    }
    if (got < block.size()) {
      return std::nullopt;
    }
  }
}

std::string LoggedForm(std::string_view field) {
  return VisibleText(field);
}

void AppendNumberLog(const platform::FileSystem& fileSystem, const NumberFiles& files,
                     const CallerNumbers& caller) {
  const std::string name = files.NumberLogFile();
  const platform::DosError result =
      platform::AppendWholeLinesTo(fileSystem, name, NumberLogEntry(caller));
  if (result != platform::dos::kOk) {
    // Errors name the file as it is on the disk.
    Fail(RealPath(fileSystem, name), result, runtime_error::kDiskWriteError, "cannot write");
  }
}

}  // namespace zvk
