/*
 * Formats, reads back and counts the lines of the sent-texts record. SentTextLine writes a line
 * and uses CaretForm to keep control characters, CR and LF among them, out of it.
 * ParseSentTextLine reads a line back, and CountRecent runs it over every line of the file to
 * count texts newer than 24 hours before the new one. RecordSentText hands CountRecent to the
 * platform's read-then-append step, which writes the new line only when the counts allow.
 */
#include "texting/sent_texts.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/write_rules.h"
#include "shared/file_helpers.h"
#include "shared/io_error.h"

namespace zvk::texting {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::int64_t kSecondsPerDay = 86'400;
// "YYYY-MM-DD HH:MM:SS"
constexpr std::size_t kStampLength = 19;

// Days from 1970-01-01 to the date (proleptic Gregorian calendar).
std::int64_t DaysFromCivil(int year, int month, int day) {
  // Counts years from March so the leap day falls at a year's end; for 1970-01-01, y is 1969, era
  // 4, yearOfEra 369, dayOfYear 306, dayOfEra 135080, and 4 * 146097 + 135080 - 719468 is 0.
  const int y = month <= 2 ? year - 1 : year;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yearOfEra = y - era * 400;
  const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return static_cast<std::int64_t>(era) * 146'097 + dayOfEra - 719'468;
}

// Seconds of the local wall-clock time on one count, for differences only.
std::int64_t Seconds(const platform::LocalTime& time) {
  return DaysFromCivil(time.year, time.month, time.day) * kSecondsPerDay + time.hour * 3600 +
         time.minute * 60 + time.second;
}

// A field in caret form: control characters as ^ and a letter, DEL as ^?.
std::string CaretForm(std::string_view text) {
  std::string shown;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20) {
      shown += '^';
      // 0x01 becomes ^A and 0x1B becomes ^[; bytes from 0x80 up are kept as they are.
      shown += static_cast<char>(byte + 0x40);
    } else if (byte == 0x7F) {
      shown += "^?";
    } else {
      shown += c;
    }
  }
  return shown;
}

std::string NameKey(std::string_view name) {
  // Caret form of a name already in caret form leaves it unchanged, so the new caller's raw name
  // and a name read back from the file give the same key; only a-z is upper-cased.
  std::string key = CaretForm(name);
  for (char& c : key) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return key;
}

std::optional<int> Number(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

// "YYYY-MM-DD HH:MM:SS" read back.
std::optional<platform::LocalTime> ParseStamp(std::string_view stamp) {
  if (stamp.size() != kStampLength || stamp[4] != '-' || stamp[7] != '-' || stamp[10] != ' ' ||
      stamp[13] != ':' || stamp[16] != ':') {
    return std::nullopt;
  }
  const auto year = Number(stamp.substr(0, 4));
  const auto month = Number(stamp.substr(5, 2));
  const auto day = Number(stamp.substr(8, 2));
  const auto hour = Number(stamp.substr(11, 2));
  const auto minute = Number(stamp.substr(14, 2));
  const auto second = Number(stamp.substr(17, 2));
  if (!year || !month || !day || !hour || !minute || !second || *month < 1 || *month > 12 ||
      *day < 1 || *day > 31 || *hour > 23 || *minute > 59 || *second > 59) {
    return std::nullopt;
  }
  platform::LocalTime time;
  time.year = *year;
  time.month = *month;
  time.day = *day;
  time.hour = *hour;
  time.minute = *minute;
  time.second = *second;
  return time;
}

// The next blank-separated field of rest, and rest moved past its blank.
std::string_view TakeField(std::string_view& rest) {
  const std::size_t end = std::min(rest.find(' '), rest.size());
  const std::string_view field = rest.substr(0, end);
  // With no blank left the whole rest is the field and rest becomes empty: "3 4471 Ann Lee" gives
  // "3" and leaves "4471 Ann Lee".
  rest.remove_prefix(std::min(end + 1, rest.size()));
  return field;
}

struct Counts {
  int number = 0;
  int caller = 0;
  int all = 0;
};

Counts CountRecent(std::string_view content, const SentText& text) {
  const std::int64_t since = Seconds(text.time) - kSecondsPerDay;
  const std::string callerKey = NameKey(text.callerName);
  Counts counts;
  while (!content.empty()) {
    const std::size_t end = std::min(content.find('\n'), content.size());
    std::string_view line = content.substr(0, end);
    content.remove_prefix(std::min(end + 1, content.size()));
    if (line.ends_with('\r')) {
      line.remove_suffix(1);
    }
    const std::optional<SentText> sent = ParseSentTextLine(line);
    // A line exactly 24 hours older than the new text does not count; one a second newer does, and
    // so does any later line. Unreadable lines are skipped.
    if (!sent || Seconds(sent->time) <= since) {
      continue;
    }
    ++counts.all;
    counts.number += sent->number == text.number ? 1 : 0;
    counts.caller += NameKey(sent->callerName) == callerKey ? 1 : 0;
  }
  return counts;
}

}  // namespace

std::string SentTextLine(const SentText& text) {
  const platform::LocalTime& t = text.time;
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day,
                t.hour, t.minute, t.second);
  std::string number = CaretForm(text.number);
  for (char& c : number) {
    // Spaces become underscores so the number stays one field; the caller's name, last on the
    // line, may keep its spaces.
    c = c == ' ' ? '_' : c;
  }
  return std::string(stamp) + " " + std::to_string(text.node) + " " + number + " " +
         CaretForm(text.callerName);
}

std::optional<SentText> ParseSentTextLine(std::string_view line) {
  if (line.size() < kStampLength + 1) {
    return std::nullopt;
  }
  const std::optional<platform::LocalTime> time = ParseStamp(line.substr(0, kStampLength));
  if (!time || line[kStampLength] != ' ') {
    return std::nullopt;
  }
  std::string_view rest = line.substr(kStampLength + 1);
  const std::optional<int> node = Number(TakeField(rest));
  const std::string_view number = TakeField(rest);
  // The rest of the line, blanks and all, is the caller's name, which may be empty.
  if (!node || number.empty()) {
    return std::nullopt;
  }
  return SentText{*time, *node, std::string(number), std::string(rest)};
}

TextLimit RecordSentText(const platform::FileSystem& files, std::string_view dosName,
                         const SentText& text, int dailyLimit) {
  TextLimit limit = TextLimit::kNone;
  const auto lineUnlessOverALimit = [&](std::string_view content) -> std::string {
    const Counts counts = CountRecent(content, text);
    // Each count at or above its limit stops the text, so the fourth text to one number within 24
    // hours is refused; a dailyLimit of 0 or less stops every text.
    limit = counts.number >= kTextsPerNumber   ? TextLimit::kNumber
            : counts.caller >= kTextsPerCaller ? TextLimit::kCaller
            : counts.all >= dailyLimit         ? TextLimit::kDaily
                                               : TextLimit::kNone;
    // An empty string appends nothing, leaving the file as it was.
    return limit == TextLimit::kNone ? SentTextLine(text) + std::string(kLineEnd) : "";
  };
  const platform::DosError result =
      platform::AppendWholeLinesAfterReading(files, dosName, lineUnlessOverALimit);
  if (result != platform::dos::kOk) {
    ThrowIoError(RealPath(files, dosName), result, runtime_error::kDiskWriteError,
                 "cannot record a text sent in");
  }
  return limit;
}

}  // namespace zvk::texting
