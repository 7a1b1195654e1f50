/*
 * Turns a ConfigRecord into INI text and back, and reads or writes single values by name. Export
 * walks ConfigKeys() in order, writing a "[section]" header whenever the section changes, then
 * each key through WriteKey with its comment lines. Import parses with ParseIni and gathers parse,
 * section, unknown-key, duplicate and value problems in line order, applying values to a copy that
 * replaces the record only when none was found. GetConfigValue and SetConfigValue share
 * ParseReference to split a "Key[element]" name before reading or storing.
 */
#include "config/config_text.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "config/config_keys.h"
#include "config/ini_file.h"
#include "shared/product.h"

namespace zvk::config {

namespace {

constexpr std::string_view kHoursIndent = "    ";

// Lower-cases and drops every whitespace character, so section names compare loosely: "Modem
// Setup" and "modemsetup" both fold to "modemsetup".
std::string Folded(std::string_view text) {
  std::string folded;
  for (const char c : text) {
    if (!std::isspace(static_cast<unsigned char>(c))) {
      folded.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
  }
  return folded;
}

bool KnownSection(std::string_view section) {
  // A "[ ]" header trims to an empty name and is accepted.
  if (section.empty()) {
    return true;
  }
  return std::any_of(ConfigKeys().begin(), ConfigKeys().end(),
                     [&](const ConfigKey& key) { return Folded(key.section) == Folded(section); });
}

std::string HoursRuler() {
  // With the four-space indent this is ";" and 13 spaces, so the first label "00" starts at column
  // 15.
  std::string ruler = ";" + std::string(kHoursIndent.size() + 10 - 1, ' ');
  for (int hour = 0; hour < 24; ++hour) {
    // Hours below 10 get a leading "0", and every label but "23" is followed by one space.
    ruler += (hour < 10 ? "0" : "") + std::to_string(hour) + (hour < 23 ? " " : "");
  }
  return ruler;
}

void WriteKey(std::string& out, const ConfigRecord& record, const ConfigKey& key) {
  for (const std::string& comment : KeyComments(key)) {
    out += "; " + comment + "\n";
  }
  // The bare "Name =" line leaves the value empty, which is what lets ParseIni gather the indented
  // lines that follow back into this key.
  if (key.kind == KeyKind::kHours) {
    out += HoursRuler() + "\n";
    out += std::string(key.name) + " =\n";
    const std::string lines = KeyText(record, key);
    std::size_t start = 0;
    while (start < lines.size()) {
      // A last line with no trailing "\n" ends at the text's end.
      const std::size_t end = std::min(lines.find('\n', start), lines.size());
      out += std::string(kHoursIndent) + lines.substr(start, end - start) + "\n";
      start = end + 1;
    }
    return;
  }
  const std::string value = KeyText(record, key);
  // An empty value is written as "Name =" with no trailing space.
  out += std::string(key.name) + (value.empty() ? " =" : " = " + value) + "\n";
}

// "Key[element]" split into the key and its element (0 for the whole key).
struct KeyReference {
  const ConfigKey* key = nullptr;
  int element = 0;
};

// For "Foo[3]" the bracket is at 3, the key name is "Foo" and the element text is the single
// character "3" between "[" and the final "]". ElementIndex returning 0 means no such element; the
// allowed range is named only for keys with more than one element.
KeyReference ParseReference(std::string_view name, std::string& problem) {
  std::string_view keyName = name;
  std::string_view elementText;
  const auto bracket = name.find('[');
  if (bracket != std::string_view::npos) {
    if (name.back() != ']') {
      problem = "\"" + std::string(name) + "\": the \"[\" needs its \"]\" at the end";
      return {};
    }
    keyName = name.substr(0, bracket);
    elementText = name.substr(bracket + 1, name.size() - bracket - 2);
  }
  const ConfigKey* key = FindConfigKey(keyName);
  if (key == nullptr) {
    problem = "unknown key \"" + std::string(keyName) + "\"";
    return {};
  }
  if (bracket == std::string_view::npos) {
    return {key, 0};
  }
  const int element = ElementIndex(*key, elementText);
  if (element == 0) {
    problem = std::string(key->name) + " has no element \"" + std::string(elementText) + "\"" +
              (key->count > 1 ? " (1 to " + std::to_string(key->count) + ")" : "");
    return {};
  }
  return {key, element};
}

}  // namespace

std::string ExportConfigText(const ConfigRecord& record) {
  std::string out = "; " + std::string(ConfigRecord::kFileName) + " as text, written by ZVKCFG " +
                    std::string(kProgramVersion) +
                    ".\n"
                    "; ZVKCFG --import FILE reads it back; a key left out keeps its value.\n";
  std::string_view section;
  for (const ConfigKey& key : ConfigKeys()) {
    // A new header is written on every change of section, so a section whose keys are not adjacent
    // in ConfigKeys() gets more than one header.
    if (key.section != section) {
      section = key.section;
      out += "\n[" + std::string(section) + "]\n";
    }
    out += "\n";
    WriteKey(out, record, key);
  }
  return out;
}

std::vector<TextProblem> ImportConfigText(ConfigRecord& record, std::string_view text) {
  const IniText ini = ParseIni(text);
  std::vector<TextProblem> problems;
  for (const IniProblem& problem : ini.problems) {
    problems.push_back({problem.line, problem.message});
  }
  for (std::size_t i = 0; i < ini.sections.size(); ++i) {
    if (!KnownSection(ini.sections[i])) {
      problems.push_back({ini.sectionLines[i], "unknown section [" + ini.sections[i] + "]"});
    }
  }
  // Values go into a copy so that a problem on any line leaves record untouched.
  ConfigRecord changed = record;
  // Keyed by the found key's name, so any two entries that FindConfigKey resolves to the same key
  // are reported as duplicates, with the first one's line.
  std::map<std::string_view, int> seen;
  for (const IniEntry& entry : ini.entries) {
    // Keys are looked up by name alone; the section an entry was written under is not checked
    // against the key's own section.
    const ConfigKey* key = FindConfigKey(entry.key);
    if (key == nullptr) {
      problems.push_back({entry.line, "unknown key \"" + entry.key + "\""});
      continue;
    }
    if (const auto [first, added] = seen.emplace(key->name, entry.line); !added) {
      problems.push_back({entry.line, std::string(key->name) + " is given twice (first on line " +
                                          std::to_string(first->second) + ")"});
      continue;
    }
    // A key whose value is refused still counts as seen, so a later repeat of it is reported as
    // given twice.
    if (const auto problem = SetKey(changed, *key, entry.value)) {
      problems.push_back({entry.line, std::string(key->name) + ": " + *problem});
    }
  }
  std::sort(problems.begin(), problems.end(),
            [](const TextProblem& a, const TextProblem& b) { return a.line < b.line; });
  if (problems.empty()) {
    record = changed;
  }
  return problems;
}

std::string GetConfigValue(const ConfigRecord& record, std::string_view name,
                           std::string& problem) {
  problem.clear();
  const KeyReference reference = ParseReference(name, problem);
  if (reference.key == nullptr) {
    return {};
  }
  if (reference.element == 0) {
    return KeyText(record, *reference.key);
  }
  return ElementText(record, *reference.key, reference.element);
}

std::string SetConfigValue(ConfigRecord& record, std::string_view assignment) {
  // The first "=" splits name from value, so the value may itself contain "=". Only trailing
  // spaces are trimmed from the name, and the value is passed on untrimmed.
  const auto equals = assignment.find('=');
  if (equals == std::string_view::npos) {
    return "\"" + std::string(assignment) + "\" is not KEY=VALUE";
  }
  std::string problem;
  std::string_view name = assignment.substr(0, equals);
  while (!name.empty() && name.back() == ' ') {
    name.remove_suffix(1);
  }
  const KeyReference reference = ParseReference(name, problem);
  if (reference.key == nullptr) {
    return problem;
  }
  const std::string_view value = assignment.substr(equals + 1);
  std::optional<std::string> failure;
  if (reference.element == 0) {
    failure = SetKey(record, *reference.key, value);
  } else if (const auto inside = Unquoted(value)) {
    failure = SetElement(record, *reference.key, reference.element, *inside);
  } else {
    failure = "the quotes do not close";
  }
  return failure ? std::string(reference.key->name) + ": " + *failure : std::string();
}

}  // namespace zvk::config
