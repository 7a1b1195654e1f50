/*
 * Reads the first 12 lines of a drop file, keeps the text fields cut to 60 characters, and parses
 * the graphics, security and minutes lines as numbers. A short file or a bad number throws IoError
 * under the file's real path. ApplyDropFile then copies the result into CallerValues, capitalising
 * the name and location. It leaves minutes, rate and port alone when the command line set them. It
 * checks nothing itself, so it relies on ReadDropFile having succeeded.
 */
#include "door/records/drop_file.h"

#include <charconv>
#include <cstdint>
#include <vector>

#include "platform/file.h"
#include "shared/file_helpers.h"
#include "shared/io_error.h"
#include "shared/text_helpers.h"

namespace zvk {

namespace {

constexpr std::size_t kLinesRead = 12;
constexpr std::size_t kSkippedLineLength = 100;
constexpr std::size_t kFieldLength = 60;

// Lines end in CR LF, LF or CR.
std::vector<std::string> SplitLines(const std::string& content, std::size_t wanted) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Splitting stops after wanted lines, so anything past the twelfth is never split. A last line
  // without an ending still counts, but an ending at the very end adds no empty line.
  while (lines.size() < wanted && start < content.size()) {
    const std::size_t end = content.find_first_of("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(content.substr(start));
      break;
    }
    lines.push_back(content.substr(start, end - start));
    start = end + 1;
    // CR LF is one ending; LF CR counts as two and yields an empty line between them.
    if (content[end] == '\r' && start < content.size() && content[start] == '\n') {
      ++start;
    }
  }
  return lines;
}

// A number the way a Pascal text read takes it: blanks skipped, then a signed
// decimal integer up to the next blank; anything else is an error.
int ReadNumber(const std::string& name, std::string_view line, int lineNumber) {
  std::size_t start = line.find_first_not_of(" \t");
  const std::string_view token = start == std::string_view::npos
                                     ? std::string_view{}
                                     : line.substr(start, line.find_first_of(" \t", start) - start);
  std::string_view digits = token;
  if (!digits.empty() && digits.front() == '+') {
    digits.remove_prefix(1);
  }
  // The value is read as int16_t, so anything outside -32768 to 32767 makes from_chars report out
  // of range and the line throws.
  std::int16_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size()) {
    throw IoError(name, runtime_error::kInvalidNumericFormat,
                  "line " + std::to_string(lineNumber) + " is not a number");
  }
  return value;
}

// The rate line: "LOCAL", or a rate ("38400 BAUD,N,8,1"; 0 is a local logon).
void CheckRate(const std::string& name, std::string_view line) {
  // The search starts at index 1, so a leading blank does not end the first word: " 38400 BAUD"
  // gives " 38400", whose first non-blank is a digit.
  const std::string first = UpperCase(line.substr(0, line.find(' ', 1)));
  const std::size_t start = first.find_first_not_of(' ');
  if (first == "LOCAL" ||
      (start != std::string::npos && first[start] >= '0' && first[start] <= '9')) {
    return;
  }
  throw IoError(name, runtime_error::kInvalidNumericFormat, "line 5 is not a number");
}

std::string Cut(std::string text, std::size_t length) {
  if (text.size() > length) {
    text.resize(length);
  }
  return text;
}

char ToUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

}  // namespace

DropFile ReadDropFile(const platform::FileSystem& fileSystem, const std::string& name) {
  const std::vector<std::string> lines = SplitLines(ReadWholeFile(fileSystem, name), kLinesRead);
  const std::string shown = RealPath(fileSystem, name);
  if (lines.size() < kLinesRead) {
    throw IoError(shown, runtime_error::kDiskReadError,
                  "holds " + std::to_string(lines.size()) + " of the 12 lines a drop file needs");
  }
  DropFile dropFile;
  dropFile.portText = Cut(lines[3], kFieldLength);
  dropFile.rateText = Cut(lines[4], kFieldLength);
  CheckRate(shown, dropFile.rateText);
  dropFile.firstName = Cut(lines[6], kFieldLength);
  dropFile.lastName = Cut(lines[7], kFieldLength);
  dropFile.location = Cut(lines[8], kFieldLength);
  dropFile.graphics = ReadNumber(shown, Cut(lines[9], kSkippedLineLength), 10);
  dropFile.security = ReadNumber(shown, Cut(lines[10], kSkippedLineLength), 11);
  dropFile.minutes = ReadNumber(shown, Cut(lines[11], kSkippedLineLength), 12);
  return dropFile;
}

std::string CapitaliseFirstName(std::string_view text) {
  std::string result = LowerCase(text);
  if (!result.empty()) {
    result[0] = ToUpper(result[0]);
  }
  return result;
}

std::string CapitaliseWords(std::string_view text) {
  std::string result = CapitaliseFirstName(text);
  // Every character after a blank is capitalised, so "mary ann" gives "Mary Ann"; a hyphen does
  // not start a word here.
  for (std::size_t i = 1; i < result.size(); ++i) {
    if (result[i - 1] == ' ') {
      result[i] = ToUpper(result[i]);
    }
  }
  return result;
}

void ApplyDropFile(const DropFile& dropFile, CallerValues& caller) {
  // Any positive graphics value selects ANS and zero or less selects ASC; callerGraphics is capped
  // at 1 further down.
  caller.displayExtension = dropFile.graphics > 0 ? "ANS" : "ASC";
  const std::string fullName =
      dropFile.lastName.empty() ? dropFile.firstName : dropFile.firstName + " " + dropFile.lastName;
  // Capitalising after joining capitalises the last name inside callerName, while callerLastName
  // keeps the drop file's own case.
  caller.callerName = Cut(CapitaliseWords(fullName), kFieldLength);
  caller.callerFirstName = CapitaliseFirstName(dropFile.firstName);
  caller.callerLastName = dropFile.lastName;
  caller.callerLocation = CapitaliseWords(dropFile.location);
  caller.callerGraphics = dropFile.graphics > 1 ? 1 : dropFile.graphics;
  caller.callerSecurity = dropFile.security;
  if (!caller.minutesFromCommandLine) {
    caller.minutesLeft = dropFile.minutes;
  }
  if (!caller.rateFromCommandLine) {
    const std::size_t space =
        dropFile.rateText.size() > 1 ? dropFile.rateText.find(' ', 1) : std::string::npos;
    // The rate is the text before the first blank after index 0: "38400 BAUD,N,8,1" gives 38400.
    caller.lineRate = StrToLong(dropFile.rateText.substr(0, space));
  }
  if (!caller.portFromCommandLine) {
    const std::string port = UpperCase(dropFile.portText);
    // Only the fourth character is read as the port: "COM2" gives 2 and "COM12" gives 1, while
    // "LOCAL" or a text under four characters gives 0.
    caller.linePort = port == "LOCAL" || port.size() < 4 ? 0 : StrToInt(port.substr(3, 1));
  }
}

}  // namespace zvk
