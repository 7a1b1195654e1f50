/*
 * Holds environment variables as an ordered list of name-value pairs, read from the C environ
 * array or given directly. Lookups and replacements compare names with ASCII-only case folding,
 * and ToStrings renders the list back in the same order for a child process.
 */
#include "platform/environment.h"

#include <unistd.h>

#include <algorithm>

extern char** environ;

namespace zvk::platform {
namespace {

// Only a-z fold, whatever the locale; bytes 80h and up compare exactly.
char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiUpper(x) == AsciiUpper(y);
         });
}

}  // namespace

Environment::Environment(std::vector<std::pair<std::string, std::string>> variables)
    : variables_(std::move(variables)) {}

Environment Environment::FromProcess() {
  std::vector<std::pair<std::string, std::string>> variables;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    const auto equals = text.find('=');
    // Entries without '=' or with an empty name are skipped. Duplicate names are kept in their
    // order, so Get finds the first.
    if (equals == std::string_view::npos || equals == 0) {
      continue;
    }
    variables.emplace_back(std::string(text.substr(0, equals)),
                           std::string(text.substr(equals + 1)));
  }
  return Environment(std::move(variables));
}

std::optional<std::string> Environment::Get(std::string_view name) const {
  for (const auto& [key, value] : variables_) {
    if (SameName(key, name)) {
      return value;
    }
  }
  return std::nullopt;
}

// The first variable of that name (any case) takes the new name and value; other
// spellings of the name are dropped, so a child sees one value only.
void Environment::Set(std::string name, std::string value) {
  auto first = std::find_if(variables_.begin(), variables_.end(),
                            [&](const auto& entry) { return SameName(entry.first, name); });
  if (first == variables_.end()) {
    variables_.emplace_back(std::move(name), std::move(value));
    return;
  }
  // A copy, because name is moved on the next line but is still needed for the matching below.
  const std::string key = name;
  *first = {std::move(name), std::move(value)};
  // Example: [Path=a, X=1, PATH=b] after Set("path", "c") becomes [path=c, X=1], keeping the first
  // entry's place.
  variables_.erase(std::remove_if(std::next(first), variables_.end(),
                                  [&](const auto& entry) { return SameName(entry.first, key); }),
                   variables_.end());
}

std::vector<std::string> Environment::ToStrings() const {
  std::vector<std::string> strings;
  strings.reserve(variables_.size());
  for (const auto& [key, value] : variables_) {
    strings.push_back(key + "=" + value);
  }
  return strings;
}

}  // namespace zvk::platform
