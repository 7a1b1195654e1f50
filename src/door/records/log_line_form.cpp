/*
 * Builds and parses the event lines of the door's log. NodeTag produces the node part that LogLine
 * writes. ParseEventLine checks the fixed 21-character stamp and turns its time and date into
 * integers that compare in order. It then takes an optional node tag and requires " - " before the
 * event. The returned views point into the line passed in, so that line must outlive the result.
 */
#include "door/records/log_line_form.h"

#include <charconv>

namespace zvk {

namespace {

constexpr char kEventMark = '\xFA';
constexpr std::string_view kNodeStart = " [Node ";
constexpr std::string_view kEventStart = " - ";
// "· " + "HH:MM:SS" + " " + "MM-DD-YYYY"
constexpr std::size_t kTimeAt = 2;
constexpr std::size_t kDateAt = 11;
// 2 + 8 + 1 + 10: the mark and its space, the time, a space, then the date.
constexpr std::size_t kStampLength = 21;

// The digits at the given places of text as one number; nothing when any of
// them is not a digit or a separator is not where it belongs.
std::optional<int> Digits(std::string_view text, std::string_view pattern) {
  // Separator positions add nothing to value, so "14:05:09" checked against "dd:dd:dd" gives
  // 140509. text must be at least as long as pattern; the fixed-length substrings passed below
  // always are.
  int value = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = text[i];
    if (pattern[i] == 'd') {
      if (c < '0' || c > '9') {
        return std::nullopt;
      }
      value = value * 10 + (c - '0');
    } else if (c != pattern[i]) {
      return std::nullopt;
    }
  }
  return value;
}

}  // namespace

std::string NodeTag(int node) {
  return std::string(kNodeStart) + std::to_string(node) + "]";
}

std::optional<LogLineParts> ParseEventLine(std::string_view line) {
  // The size check guarantees that both substr calls below get their full 8 and 10 characters.
  if (line.size() < kStampLength || line[0] != kEventMark || line[1] != ' ' ||
      line[kDateAt - 1] != ' ') {
    return std::nullopt;
  }
  LogLineParts parts;
  parts.timeText = line.substr(kTimeAt, 8);
  parts.dateText = line.substr(kDateAt, 10);
  const std::optional<int> time = Digits(parts.timeText, "dd:dd:dd");
  const std::optional<int> monthDay = Digits(parts.dateText.substr(0, 5), "dd-dd");
  const std::optional<int> year = Digits(parts.dateText.substr(5), "-dddd");
  if (!time || !monthDay || !year) {
    return std::nullopt;
  }
  parts.time = *time;
  // The year multiplied by 10000 plus the MMDD number gives YYYYMMDD.
  parts.date = *year * 10000 + *monthDay;
  std::string_view rest = line.substr(kStampLength);
  if (rest.starts_with(kNodeStart)) {
    rest.remove_prefix(kNodeStart.size());
    const std::size_t close = rest.find(']');
    if (close == std::string_view::npos) {
      return std::nullopt;
    }
    int node = 0;
    // The number must fill everything up to ']': "[Node 3x]" fails because end stops before the
    // close.
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + close, node);
    if (error != std::errc{} || end != rest.data() + close) {
      return std::nullopt;
    }
    parts.node = node;
    rest.remove_prefix(close + 1);
  }
  if (!rest.starts_with(kEventStart)) {
    return std::nullopt;
  }
  parts.event = rest;
  return parts;
}

}  // namespace zvk
