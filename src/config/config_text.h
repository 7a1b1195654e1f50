// ZARVIK.CFG as text: the whole configuration as an INI file (one section per
// menu, one key per field, the menus' help lines as comments) and back, and
// single values by name for --get and --set.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shared/config_record.h"

namespace zvk::config {

// What is wrong with one line of the text (line 0: not tied to a line).
struct TextProblem {
  int line = 0;
  std::string message;
};

// Every key of the record, UTF-8.
std::string ExportConfigText(const ConfigRecord& record);

// Reads text in the export's form into record: every key is checked, and only
// when no line has a problem is the record changed. Keys left out keep their
// values, and so do the bytes no key names.
std::vector<TextProblem> ImportConfigText(ConfigRecord& record, std::string_view text);

// "Key" or "Key[element]" (element a column or entry number 1.., or a day for
// CallbackHours) in the export's form. Empty with problem set when the name
// is not one.
std::string GetConfigValue(const ConfigRecord& record, std::string_view name, std::string& problem);

// "Key=value" or "Key[element]=value": checks the value and stores it.
// Returns what is wrong, empty when it was stored; record is unchanged then.
std::string SetConfigValue(ConfigRecord& record, std::string_view assignment);

}  // namespace zvk::config
