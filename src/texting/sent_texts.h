// The board's record of the texts it has sent, TEXTED.DAT in the door's home
// directory, and the limits read from it. Every node appends to the same file;
// one line per text:
//
//   YYYY-MM-DD HH:MM:SS <node> <number> <caller name>
//
// the local time it was handed to the sender, the node, the number in
// international form (digits only) and the caller's name (control characters
// in caret form), ended by CR LF. The code itself is never in it.
//
// The limits hold across all nodes: the file is read and the new line
// appended under one lock (the append lock byte every shared text file of the
// door takes turns on), so that nodes sending at the same moment neither lose
// a line nor pass a limit between them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/file_system.h"

namespace zvk::texting {

inline constexpr std::string_view kSentTextsFile = "TEXTED.DAT";
// Texts to one number, and for one caller name, within any 24 hours.
inline constexpr int kTextsPerNumber = 3;
inline constexpr int kTextsPerCaller = 3;

struct SentText {
  platform::LocalTime time;
  int node = 0;
  std::string number;  // international form, digits only
  std::string callerName;
};

// Which limit stops a text; kNone lets it go.
enum class TextLimit { kNone, kNumber, kCaller, kDaily };

// The line of one text, without its line end.
std::string SentTextLine(const SentText& text);
// A line read back; nothing for a line that is not one (a torn or foreign line).
std::optional<SentText> ParseSentTextLine(std::string_view line);

// Counts the texts of the 24 hours before text.time (lines with a later time,
// as after the clock was put back, count too): to text.number, for
// text.callerName (compared with a-z upper-cased) and in all. When none of
// them has reached its limit (kTextsPerNumber, kTextsPerCaller, dailyLimit),
// text's line is appended and kNone returned; otherwise the file is left as it
// was and the first limit reached is returned, in the order number, caller,
// daily. The file is created when missing. A failed open, lock, read or write
// throws IoError naming the file; a failed write leaves the file as it was.
TextLimit RecordSentText(const platform::FileSystem& files, std::string_view dosName,
                         const SentText& text, int dailyLimit);

}  // namespace zvk::texting
