// What of a caller's number may reach the modem. The number comes from the
// caller's user record, and a Hayes modem reads much of what follows its dial
// command as commands of its own (";" returns to command mode, letters select
// tone, pulse, waits and more, "+++" escapes), so only digits and the usual
// separators are dialled. The configuration's own dial strings are the
// SysOp's and stay trusted.
#pragma once

#include <string>
#include <string_view>

namespace zvk {

// The number the door calls the caller back on, made once when the chosen
// number is classed: as the caller's record holds it (for the log, the SysOp's
// notices and whatever goes to the caller's own number) and the form the modem
// dials (LOCDIAL.DAT's rewrite of a local number, or the long-distance prefix
// before it).
struct CallbackNumber {
  std::string asRecorded;
  std::string toDial;
  bool local = false;
};

// True when the number holds at least one digit and otherwise only blanks,
// hyphens, parentheses and one "+" as its first character.
bool DialableNumber(std::string_view number);

// The text with every control character (below 20h, and 7Fh) written in caret
// form ("^M" for CR, "^?" for 7Fh), so that record text put into the log or a
// notice can neither break nor forge its lines.
std::string VisibleText(std::string_view text);

}  // namespace zvk
