// INI text as the SysOp writes it: "[Section]" lines, "Key = value" lines,
// comments on lines of their own starting with ";" or "#", and values that go
// on over the indented lines below their key (a key with nothing after its
// "=" takes the indented lines without "=" that follow). Line numbers are kept for the
// error messages.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zvk::config {

struct IniEntry {
  std::string section;  // as written between the brackets, trimmed
  std::string key;
  std::string value;  // trimmed; continuation lines joined with "\n"
  int line = 0;       // of the key
};

struct IniProblem {
  int line = 0;
  std::string message;
};

struct IniText {
  std::vector<IniEntry> entries;
  std::vector<std::string> sections;  // every section header, in order
  std::vector<int> sectionLines;
  std::vector<IniProblem> problems;  // lines that are none of the above
};

// Splits text into its entries. A UTF-8 byte-order mark at the start and
// carriage returns at line ends are dropped.
IniText ParseIni(std::string_view text);

}  // namespace zvk::config
