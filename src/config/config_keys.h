// The configuration as named keys: one table of every setting of ZARVIK.CFG
// that a menu edits, with its name, the menu it sits in, its place in the
// record and the form of its value as text. The text form of the whole file
// (export and import) and the one-value commands (--get, --set) all work
// through this table.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/config_record.h"

namespace zvk::config {

enum class KeyKind {
  kText,    // a string field, any CP437 text up to its capacity
  kFlags,   // flag-set changes: four sets A..D of 8 characters
  kNumber,  // a byte or word, 0..maximum
  kYesNo,   // a bool byte
  kAction,  // an AccountAction byte
  kColour,  // a colour word, foreground (1..15) or background (0..7)
  kHours,   // CallbackHours: a line of 48 half hours per day
  kSender,  // TextSender: Off, Modem, Program or Spool
};

struct ConfigKey {
  std::string_view name;     // the field's name, "BbsName"
  std::string_view section;  // the menu it is edited in, "System > Site Information"
  KeyKind kind;
  std::size_t offset;        // of the first element
  int count = 1;             // elements: grid columns, colour entries, flag sets, days
  std::size_t stride = 0;    // bytes from one element to the next
  std::size_t capacity = 0;  // characters of a text, bytes of a number (1 or 2)
  unsigned maximum = 0;      // the largest number the menus store
  // For colours, one letter per entry: "F" foreground, "B" background.
  std::string_view colourKinds = {};
  // What the menus do to a path after it is edited, done here too.
  enum class Cleanup {
    kNone,
    kPath,       // a DOS path upper-cased (a Linux path kept as typed)
    kDirectory,  // the same, closed with its separator
    kLogFile,    // the same; empty becomes ZARVIK.LOG
  } cleanup = Cleanup::kNone;
  // For a text the door needs in a certain form: what is wrong with the
  // (CP437) text after its clean-up, empty when it may be stored.
  std::string (*check)(std::string_view text) = nullptr;
  // What the value may be, when the kind alone does not say.
  std::string_view form = {};
};

// Every key in export order: the menus from System to Access, each menu's
// fields in the order its items show them.
const std::vector<ConfigKey>& ConfigKeys();
// The key of that name, compared without regard to case; null when none.
const ConfigKey* FindConfigKey(std::string_view name);

// An element's name in messages and in "Key[element]": 1-based numbers, or
// for CallbackHours the day ("Monday"). ElementIndex reads either form; 0 when
// it names no element of the key.
std::string ElementName(const ConfigKey& key, int element);
int ElementIndex(const ConfigKey& key, std::string_view text);

// The value of element 1..count in its text form (UTF-8): a text as it is,
// a number in decimal, "Yes"/"No", an action word, a colour name, a day's
// 48 marks ("#" allowed, "." not, grouped by hour).
std::string ElementText(const ConfigRecord& record, const ConfigKey& key, int element);
// The whole value: the elements joined by ", " (texts quoted where needed),
// CallbackHours as seven lines "Sunday    ## .. ...".
std::string KeyText(const ConfigRecord& record, const ConfigKey& key);

// Stores text as element 1..count (no quotes around it: see Unquoted). An
// element whose text equals its current text is left alone, bytes and all, so
// a value read back unchanged never changes the file. Returns what is wrong
// with text when it cannot be stored; the record is then unchanged.
std::optional<std::string> SetElement(ConfigRecord& record, const ConfigKey& key, int element,
                                      std::string_view text);
// Stores a whole value in KeyText's form; all elements or none.
std::optional<std::string> SetKey(ConfigRecord& record, const ConfigKey& key,
                                  std::string_view text);

// The lines written above a key in the text form: the menus' help lines, then
// what the value may be.
std::vector<std::string> KeyComments(const ConfigKey& key);

// A text element as written in a value: quoted ("...", inner quotes doubled)
// when it has spaces at either end, starts with a quote, or (in a list) holds
// a comma; as it is otherwise.
std::string Quoted(std::string_view text, bool inList);
// The reverse: a quoted element's inside, or the element trimmed. Nothing
// when the quotes do not close.
std::optional<std::string> Unquoted(std::string_view element);
// A value split at the commas outside quotes, each part trimmed.
std::vector<std::string_view> SplitList(std::string_view value);

}  // namespace zvk::config
