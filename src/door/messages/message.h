// One message as it is posted, built whole before it goes to a base: header
// fields, control lines and text. A Hudson board and a JAM base each append
// it in their own format (area_factory opens the one an area id names).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zvk {

enum class MailType { kLocal = 0, kEcho = 1, kNet = 2 };

struct Message {
  // Cut to the kind's field widths (Hudson 35, 35, 72; JAM 65, 65, 100). None
  // leaves the kind's blank: "* Blank *" in a Hudson header, no JAM subfield.
  std::optional<std::string> from;
  std::optional<std::string> to;
  std::optional<std::string> subject;
  // "MM-DD-YY" and "HH:MM" (more is ignored). Empty: "00-00-00" and "00:00" on
  // a Hudson board, the clock's date and time in a JAM base.
  std::string date;
  std::string time;
  bool isPrivate = false;
  bool isLocal = false;
  MailType mailType = MailType::kLocal;
  // Asks for an entry in the echo or net export index (Hudson, echo or net
  // mail only).
  bool echoed = false;
  // Control lines, normally starting with ^A: text lines ahead of the text on
  // a Hudson board, header subfields in a JAM base.
  std::vector<std::string> kludges;
  // Lines ended by CR; a last line without one gets its end when appended.
  std::string text;

  void AddLine(std::string_view line) {
    text += line;
    text += '\r';
  }
};

}  // namespace zvk
