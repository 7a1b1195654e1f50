/*
 * Splits INI text line by line into entries, section headers and problems, numbering lines from 1.
 * Each entry carries the last section header that was accepted, and an entry with an empty value
 * stays open to collect the indented lines without "=" below it, joined with "\n".
 */
#include "config/ini_file.h"

namespace zvk::config {

namespace {

// Only spaces and tabs are trimmed; a line of nothing else becomes empty.
std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) {
    return {};
  }
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

bool IsComment(std::string_view trimmed) {
  return !trimmed.empty() && (trimmed.front() == ';' || trimmed.front() == '#');
}

}  // namespace

IniText ParseIni(std::string_view text) {
  IniText ini;
  // The mark is dropped before counting starts, so the line numbers are not shifted.
  if (text.starts_with("\xEF\xBB\xBF")) {
    text.remove_prefix(3);
  }
  std::string section;
  // Set only right after the push_back that creates its entry, and no other entry is added while
  // it is open.
  IniEntry* open = nullptr;  // the entry indented lines go on, if any
  int number = 0;
  std::size_t start = 0;
  // A final line with no "\n" is still read, and a trailing "\n" adds no extra empty line.
  while (start < text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    if (line.ends_with('\r')) {
      line.remove_suffix(1);
    }
    const std::string_view trimmed = Trimmed(line);
    // Blank and comment lines leave an open entry open, so they may sit between its continuation
    // lines.
    if (trimmed.empty() || IsComment(trimmed)) {
      continue;
    }
    const bool indented = line.front() == ' ' || line.front() == '\t';
    // An indented line that contains "=" is read as a new key, and one with no open entry is
    // reported as not "Key = value".
    if (indented && open != nullptr && trimmed.find('=') == std::string_view::npos) {
      open->value += (open->value.empty() ? "" : "\n") + std::string(trimmed);
      continue;
    }
    if (trimmed.front() == '[') {
      // A failed header leaves the previous section in effect for the entries that follow.
      if (trimmed.back() != ']') {
        ini.problems.push_back({number, "a section header needs its closing \"]\""});
        open = nullptr;
        continue;
      }
      section = std::string(Trimmed(trimmed.substr(1, trimmed.size() - 2)));
      ini.sections.push_back(section);
      ini.sectionLines.push_back(number);
      open = nullptr;
      continue;
    }
    const auto equals = trimmed.find('=');
    // An empty value is allowed; an empty key name is not.
    if (equals == std::string_view::npos || Trimmed(trimmed.substr(0, equals)).empty()) {
      ini.problems.push_back({number, "not \"Key = value\": \"" + std::string(trimmed) + "\""});
      open = nullptr;
      continue;
    }
    ini.entries.push_back({section, std::string(Trimmed(trimmed.substr(0, equals))),
                           std::string(Trimmed(trimmed.substr(equals + 1))), number});
    // Only a key with nothing after its "=" takes the indented lines below.
    open = ini.entries.back().value.empty() ? &ini.entries.back() : nullptr;
  }
  return ini;
}

}  // namespace zvk::config
