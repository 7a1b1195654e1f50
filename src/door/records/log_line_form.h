// The form of one event line of the door's log, for writing and for reading
// back: "· HH:MM:SS MM-DD-YYYY [Node n] - event". Lines of older versions
// have no node; the time stamp stays at the start of the line either way.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zvk {

// " [Node n]": the part of a line that names the node that wrote it.
std::string NodeTag(int node);

struct LogLineParts {
  int date = 0;  // YYYYMMDD, so that dates compare in order
  int time = 0;  // HHMMSS
  std::optional<int> node;
  std::string_view timeText;  // HH:MM:SS
  std::string_view dateText;  // MM-DD-YYYY
  std::string_view event;     // begins with " - "
};

// The parts of an event line (without its line end); nothing when the line
// is not one.
std::optional<LogLineParts> ParseEventLine(std::string_view line);

}  // namespace zvk
