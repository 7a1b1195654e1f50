// Random EXITINFO.BBS and USERS.BBS files through the door's record code.
// EXITINFO.BBS: a file shorter than one record is refused; otherwise an account
// action changes only its own bytes and the file keeps its length. USERS.BBS:
// the owner search finds the same user as a plain scan of the raw bytes.
#include <stdlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "door/records/exit_info.h"
#include "door/records/number_checks.h"
#include "door/records/user_record.h"
#include "scratch_file.h"
#include "shared/io_error.h"

namespace {

using zvk::fuzz::Check;
using zvk::fuzz::WriteScratchFile;

using Bytes = std::vector<std::uint8_t>;

Bytes ReadScratch(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Only the attribute byte and the two security bytes of the embedded user
// record may change.
bool OnlyActionBytesDiffer(const Bytes& before, const Bytes& after) {
  constexpr std::size_t kUser = zvk::ExitInfo::kUserOffset;
  for (std::size_t i = 0; i < before.size(); ++i) {
    const bool actionByte = i == kUser + zvk::user_field::kAttribute ||
                            i == kUser + zvk::user_field::kSecurity ||
                            i == kUser + zvk::user_field::kSecurity + 1;
    if (!actionByte && before[i] != after[i]) {
      return false;
    }
  }
  return true;
}

void CheckExitInfo(const std::uint8_t* data, std::size_t size) {
  const std::string path = zvk::fuzz::ScratchFile("exitinfo");
  WriteScratchFile(path, data, size);
  const zvk::platform::FileSystem files;
  try {
    zvk::ExitInfoFile exitInfo(files, path);
    Check(size >= zvk::ExitInfo::kSize);
    const auto action = static_cast<zvk::AccountAction>(size == 0 ? 0 : data[0] % 4);
    zvk::ApplyAccountAction(exitInfo, action);
    exitInfo.Close();
  } catch (const zvk::IoError&) {
    Check(size < zvk::ExitInfo::kSize);
    return;
  }
  const Bytes after = ReadScratch(path);
  Check(after.size() == size);
  Check(OnlyActionBytesDiffer(Bytes(data, data + size), after));
}

// A string[n] field read straight from the bytes: length byte clamped to n.
std::string_view RawField(const std::uint8_t* record, std::size_t offset, std::size_t capacity) {
  const std::size_t length = std::min<std::size_t>(record[offset], capacity);
  return {reinterpret_cast<const char*>(record + offset + 1), length};
}

std::string Upper(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 32);
    }
  }
  return result;
}

std::optional<std::string> PlainOwnerScan(const std::uint8_t* data, std::size_t size,
                                          const zvk::CallerNumbers& caller) {
  namespace field = zvk::user_field;
  constexpr std::size_t kRecord = zvk::UserRecord::kSize;
  const auto matches = [&caller](std::string_view number) {
    return !number.empty() && (number == caller.dataPhone || number == caller.voicePhone);
  };
  for (std::size_t at = 0; at + kRecord <= size; at += kRecord) {
    const std::uint8_t* record = data + at;
    const std::string_view name = RawField(record, field::kName, 35);
    if (Upper(name) == Upper(caller.callerName)) {
      continue;
    }
    if (matches(RawField(record, field::kDataPhone, 15)) ||
        matches(RawField(record, field::kVoicePhone, 15))) {
      return std::string(name);
    }
  }
  return std::nullopt;
}

// The caller's name and numbers come from the input itself, so that matches
// are found as often as misses.
zvk::CallerNumbers CallerFromInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kRecord = zvk::UserRecord::kSize;
  if (size < kRecord) {
    return {"Fuzz Caller", "555-555-0100", ""};
  }
  const std::uint8_t* last = data + (size / kRecord - 1) * kRecord;
  return {RawField(data, zvk::user_field::kName, 35),
          RawField(last, zvk::user_field::kDataPhone, 15),
          RawField(last, zvk::user_field::kVoicePhone, 15)};
}

void CheckUsersFile(const std::uint8_t* data, std::size_t size) {
  const std::string& directory = zvk::fuzz::ScratchDirectory("users");
  WriteScratchFile(directory + "USERS.BBS", data, size);
  const zvk::platform::FileSystem files;
  const zvk::NumberFiles numberFiles{directory, directory};
  const zvk::CallerNumbers caller = CallerFromInput(data, size);
  const std::optional<std::string> owner = zvk::FindNumberOwner(files, numberFiles, caller);
  Check(owner == PlainOwnerScan(data, size, caller));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CheckExitInfo(data, size);
  CheckUsersFile(data, size);
  return 0;
}
