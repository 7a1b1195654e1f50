// Random PHONENUM.CTL and DIALED.DAT contents through the line splitter the
// number checks read them with: lines are at most 100 characters and hold no
// CR or LF; cutting the input into blocks anywhere gives the same lines; a
// segment and a logged number are trimmed parts of their line, and a field's
// logged form holds no control character.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "door/records/number_checks.h"
#include "scratch_file.h"
#include "shared/dos_text_lines.h"

namespace {

using zvk::fuzz::Check;

using Lines = std::vector<std::string>;

Lines Split(std::span<const std::uint8_t> text, std::size_t blockSize) {
  Lines lines;
  const zvk::LineVisitor collect = [&](std::string_view line) {
    lines.emplace_back(line);
    return false;
  };
  zvk::DosLineSplitter splitter(zvk::kNumberFileLineCapacity);
  bool ended = false;
  for (std::size_t at = 0; at < text.size() && !ended; at += blockSize) {
    ended = splitter.Feed(text.subspan(at, std::min(blockSize, text.size() - at)), collect);
  }
  splitter.Finish(collect);
  return lines;
}

void CheckTrimmedPart(std::string_view part, std::string_view line) {
  Check(part.empty() || (part.front() != ' ' && part.back() != ' '));
  Check(part.empty() || line.find(part) != std::string_view::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> text(data, size);
  const Lines whole = Split(text, size + 1);
  const std::size_t blockSize = size == 0 ? 1 : 1 + data[0] % 7;
  Check(Split(text, blockSize) == whole);
  for (const std::string& line : whole) {
    Check(line.size() <= zvk::kNumberFileLineCapacity);
    Check(line.find_first_of("\r\n") == std::string::npos);
    for (const char c : zvk::LoggedForm(line)) {
      Check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
    }
    CheckTrimmedPart(zvk::SegmentOfLine(line), line);
    const std::string_view number = zvk::LoggedNumberOfLine(line);
    CheckTrimmedPart(number, line);
    Check(number.empty() || line.size() >= zvk::kLoggedNumberColumn);
  }
  return 0;
}
