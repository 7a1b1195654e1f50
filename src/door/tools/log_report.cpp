/*
 * Reads one or more board log files, counts runs per day by the way each run ended, and writes the
 * counts as an 80-column text table or as CSV, followed in the text form by callers still waiting
 * for manual verification. RunLogReport parses the options and falls back to the log that the
 * configuration names. It then feeds each file through LogReport::ReadFile, which cuts blocks into
 * lines for ReadLine. ReadLine hands closing events to ReadClosing and start events to ReadStart.
 * LogReport keeps the open run per node, counts per day, the last verification per caller and the
 * latest manual entry per caller, and the writers read these only after every file is read.
 */
#include "door/tools/log_report.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "door/records/log_line_form.h"
#include "door/startup/command_line.h"
#include "door/startup/run_outcome.h"
#include "platform/cp437.h"
#include "shared/config_record.h"
#include "shared/product.h"

namespace zvk {

namespace {

// ReadLine skips any line that begins with this byte as a header.
constexpr char kHeaderMark = '\xFE';
// A run's start is recognised by this ending of its event text, not by its beginning.
constexpr std::string_view kStartEnd = " ran Zarvik.";
// The one event whose end a caller chooses (the number's text).
constexpr std::string_view kChosenNumber = " - User chose number: ";
// Lines that cross a block boundary are carried over and joined, so block size does not limit line
// length.
constexpr std::size_t kReadBlock = 1 << 20;
// Label width plus four columns (three days and Total) is 34 + 4 × 11 = 78, which keeps the widest
// block within 80 columns.
constexpr std::size_t kLabelWidth = 34;
constexpr std::size_t kColumnWidth = 11;
constexpr std::size_t kDaysPerBlock = 3;
// Counts runs whose start was followed by another start on the same node before any closing line.
constexpr std::string_view kUnclosedLabel = "Ended without a closing line";

// The position found here indexes both DayCounts::endings and the measure rows of the table; an
// outcome with no measure gives nothing, and its line is skipped.
std::optional<std::size_t> MeasureIndex(const RunOutcome& outcome) {
  const std::vector<OutcomeMeasure>& measures = OutcomeMeasures();
  for (std::size_t i = 0; i < measures.size(); ++i) {
    if (measures[i].kind == outcome.kind && measures[i].variant == outcome.variant) {
      return i;
    }
  }
  return std::nullopt;
}

// The time takes the six low digits, so comparing two stamps orders first by date and then by
// time.
long long Stamp(int date, int time) {
  return static_cast<long long>(date) * 1'000'000 + time;
}

std::string DateText(int date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date / 10000, date / 100 % 100, date % 100);
  return text;
}

std::string TimeText(int time) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", time / 10000, time / 100 % 100, time % 100);
  return text;
}

// YYYY-MM-DD as YYYYMMDD; nothing for anything else.
std::optional<int> DateOption(std::string_view text) {
  // A length of 10 with dashes at 4 and 7 leaves exactly eight digits to collect; the month must
  // be 1–12 and the day 1–31 whatever the month.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
    return std::nullopt;
  }
  int value = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i == 4 || i == 7) {
      continue;
    }
    if (text[i] < '0' || text[i] > '9') {
      return std::nullopt;
    }
    value = value * 10 + (text[i] - '0');
  }
  const int month = value / 100 % 100;
  const int day = value % 100;
  if (month < 1 || month > 12 || day < 1 || day > 31) {
    return std::nullopt;
  }
  return value;
}

// sum.endings must be at least as long as day.endings; Total sizes it to the measure count first.
void AddCounts(DayCounts& sum, const DayCounts& day) {
  sum.runs += day.runs;
  sum.unclosed += day.unclosed;
  for (std::size_t i = 0; i < day.endings.size(); ++i) {
    sum.endings[i] += day.endings[i];
  }
}

// The rows of the table: label and the count of one day.
struct Row {
  std::string_view label;
  // The count function gets the day and the row's index; only the measure rows use the index, and
  // the others ignore it.
  long long (*count)(const DayCounts&, std::size_t);
  std::size_t index;
};

// The order is Runs, then one row per entry of OutcomeMeasures in that order, then the unclosed
// row; the text table and both CSV header and rows share it, so labels and values line up.
// Capture-free lambdas convert to the plain function pointer.
std::vector<Row> TableRows() {
  std::vector<Row> rows;
  rows.push_back({"Runs", [](const DayCounts& day, std::size_t) { return day.runs; }, 0});
  const std::vector<OutcomeMeasure>& measures = OutcomeMeasures();
  for (std::size_t i = 0; i < measures.size(); ++i) {
    rows.push_back({measures[i].label,
                    [](const DayCounts& day, std::size_t at) { return day.endings[at]; }, i});
  }
  rows.push_back(
      {kUnclosedLabel, [](const DayCounts& day, std::size_t) { return day.unclosed; }, 0});
  return rows;
}

// When the text fills the width, one leading space still keeps it apart from the column before,
// widening the line instead.
std::string RightAligned(std::string text, std::size_t width) {
  return text.size() >= width ? " " + text : std::string(width - text.size(), ' ') + text;
}

// Pads to the width but never cuts longer text.
std::string LeftAligned(std::string text, std::size_t width) {
  text.resize(std::max(text.size(), width), ' ');
  return text;
}

// Each column pairs a title with a pointer to its counts, which must stay alive for the call.
void WriteBlock(const std::vector<std::pair<std::string, const DayCounts*>>& columns,
                std::ostream& out) {
  std::string head(kLabelWidth, ' ');
  for (const auto& [title, counts] : columns) {
    head += RightAligned(title, kColumnWidth);
  }
  out << head << '\n';
  for (const Row& row : TableRows()) {
    std::string line = LeftAligned(std::string(row.label), kLabelWidth);
    for (const auto& [title, counts] : columns) {
      line += RightAligned(std::to_string(row.count(*counts, row.index)), kColumnWidth);
    }
    out << line << '\n';
  }
}

// Names and numbers are stored as CP437 and converted to UTF-8 for output; a missing node shows as
// ?.
void WriteWaiting(const std::vector<WaitingCaller>& waiting, std::ostream& out) {
  out << "\nWaiting for manual verification:";
  if (waiting.empty()) {
    out << " nobody\n";
    return;
  }
  out << "\n  Date        Time      Node  Name                                 Number\n";
  for (const WaitingCaller& caller : waiting) {
    out << "  " << DateText(caller.date) << "  " << TimeText(caller.time) << "  "
        << RightAligned(caller.node ? std::to_string(*caller.node) : "?", 4) << "  "
        << LeftAligned(platform::Cp437ToUtf8(caller.name), 36) << " "
        << platform::Cp437ToUtf8(caller.number) << '\n';
  }
}

// Every field is quoted and inner quotes are doubled, so a"b becomes "a""b".
std::string CsvField(std::string_view text) {
  std::string field = "\"";
  for (const char c : text) {
    field += c;
    if (c == '"') {
      field += '"';
    }
  }
  return field + "\"";
}

// Values follow TableRows order, and lines end in CRLF as in the header row.
void WriteCsvRow(std::string_view first, const DayCounts& counts, std::ostream& out) {
  out << first;
  for (const Row& row : TableRows()) {
    out << ',' << row.count(counts, row.index);
  }
  out << "\r\n";
}

// The log the configuration names, as a host path; an error line otherwise.
std::optional<std::string> ConfiguredLog(const platform::FileSystem& fileSystem,
                                         const platform::Environment& environment,
                                         std::string_view programPath, std::ostream& err) {
  // The configuration file is the home path plus the program name plus .Cfg; on failure
  // RunLogReport returns 1.
  const HomeSearch home = FindHomePath(environment, fileSystem, programPath);
  const std::string name = home.homePath + kProgramName + ".Cfg";
  ConfigRecord config;
  if (config.Load(fileSystem, name).status != ConfigLoadStatus::kOk) {
    err << "ZARVIK --report: cannot read " << fileSystem.HostPath(name)
        << " to find the log; name the log file instead\n";
    return std::nullopt;
  }
  return fileSystem.HostPath(config.LogFileName());
}

}  // namespace

// An absent bound leaves that side open; both bounds are inclusive.
LogReport::LogReport(std::optional<int> since, std::optional<int> until)
    : since_(since), until_(until) {}

bool LogReport::Counted(int date) const {
  return (!since_ || date >= *since_) && (!until_ || date <= *until_);
}

// Resizing here keeps endings as long as the measure list even for a day just created; days_ stays
// sorted by date.
DayCounts& LogReport::Day(int date) {
  DayCounts& day = days_[date];
  day.endings.resize(OutcomeMeasures().size());
  return day;
}

void LogReport::ReadLine(std::string_view line) {
  // Logs with CRLF line ends reach here with the CR still attached.
  if (line.ends_with('\r')) {
    line.remove_suffix(1);
  }
  if (line.empty() || line.front() == kHeaderMark) {
    return;
  }
  const std::optional<LogLineParts> parts = ParseEventLine(line);
  // Lines without a node are an older version's, whose runs cannot be told
  // apart on a board of several nodes.
  if (!parts || !parts->node) {
    ++skipped_;
    return;
  }
  // An event that starts with the chosen-number text is never a start, even if the caller's number
  // makes it end like one.
  if (parts->event.starts_with(" - Run ended: ")) {
    ReadClosing(parts->date, parts->time, parts->node, parts->event);
  } else if (parts->event.ends_with(kStartEnd) && !parts->event.starts_with(kChosenNumber)) {
    ReadStart(parts->date, *parts->node);
  }
}

// A new start on a node that is still open means the earlier run never closed; it is counted as a
// run and as unclosed on its own start date. This start is counted later, when its closing line
// arrives.
void LogReport::ReadStart(int date, int node) {
  const auto open = openRuns_.find(node);
  if (open != openRuns_.end() && Counted(open->second)) {
    DayCounts& day = Day(open->second);
    ++day.runs;
    ++day.unclosed;
  }
  openRuns_[node] = date;
}

void LogReport::ReadClosing(int date, int time, std::optional<int> node, std::string_view event) {
  const std::optional<RunOutcome> outcome = ParseClosingEvent(event);
  // An unknown outcome is skipped and leaves the node's run open.
  const std::optional<std::size_t> index = outcome ? MeasureIndex(*outcome) : std::nullopt;
  if (!index) {
    ++skipped_;
    return;
  }
  openRuns_.erase(*node);
  const long long stamp = Stamp(date, time);
  // Verifications are recorded whatever the date range, so one made outside --since/--until still
  // clears a waiting entry inside it.
  if (outcome->kind == RunEnd::kVerified) {
    long long& last = lastVerified_[outcome->caller];
    last = std::max(last, stamp);
  }
  if (!Counted(date)) {
    return;
  }
  DayCounts& day = Day(date);
  ++day.runs;
  ++day.endings[*index];
  // Only the latest manual entry per caller is kept; on equal stamps the later line wins.
  if (outcome->kind == RunEnd::kManual) {
    const auto known = waiting_.find(outcome->caller);
    if (known == waiting_.end() || Stamp(known->second.date, known->second.time) <= stamp) {
      waiting_[outcome->caller] = {date, time, node, outcome->caller, outcome->number};
    }
  }
}

// Runs still open at the end of a file are dropped rather than counted as unclosed, and none carry
// into the next file.
void LogReport::EndOfFile() {
  openRuns_.clear();
}

bool LogReport::ReadFile(const std::string& hostPath) {
  const int descriptor = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) {
    // False only when the file cannot be opened.
    return false;
  }
  std::vector<char> block(kReadBlock);
  std::string carried;  // the start of a line that goes on in the next block
  for (;;) {
    const ssize_t got = ::read(descriptor, block.data(), block.size());
    if (got <= 0) {
      break;
    }
    std::string_view rest(block.data(), static_cast<std::size_t>(got));
    // Each complete line in the block is passed on; when part of a line is carried from the block
    // before, the two are joined first.
    for (std::size_t end = rest.find('\n'); end != std::string_view::npos; end = rest.find('\n')) {
      if (carried.empty()) {
        ReadLine(rest.substr(0, end));
      } else {
        carried.append(rest.substr(0, end));
        ReadLine(carried);
        carried.clear();
      }
      rest.remove_prefix(end + 1);
    }
    // Whatever follows the last newline waits for the next block.
    carried.append(rest);
  }
  ::close(descriptor);
  if (!carried.empty()) {
    ReadLine(carried);  // a last line without its line end, perhaps torn
  }
  EndOfFile();
  return true;
}

DayCounts LogReport::Total() const {
  DayCounts total;
  total.endings.resize(OutcomeMeasures().size());
  for (const auto& [date, day] : days_) {
    AddCounts(total, day);
  }
  return total;
}

// A caller stays waiting unless verified at or after the manual entry's stamp; the list is sorted
// oldest first.
std::vector<WaitingCaller> LogReport::StillWaiting() const {
  std::vector<WaitingCaller> waiting;
  for (const auto& [name, caller] : waiting_) {
    const auto verified = lastVerified_.find(name);
    if (verified == lastVerified_.end() || verified->second < Stamp(caller.date, caller.time)) {
      waiting.push_back(caller);
    }
  }
  std::ranges::sort(waiting, [](const WaitingCaller& a, const WaitingCaller& b) {
    return Stamp(a.date, a.time) < Stamp(b.date, b.time);
  });
  return waiting;
}

void WriteReportText(const LogReport& report, std::ostream& out) {
  const std::map<int, DayCounts>& days = report.Days();
  out << "Zarvik log report";
  if (!days.empty()) {
    out << ", " << DateText(days.begin()->first) << " to " << DateText(days.rbegin()->first);
  }
  out << "\n";
  // Blocks of days that fit 80 columns; the total goes with the last one.
  const DayCounts total = report.Total();
  // The first block starts empty so Total has a place even with no days; seven days give blocks of
  // 3, 3, and 1 plus Total.
  std::vector<std::vector<std::pair<std::string, const DayCounts*>>> blocks(1);
  for (const auto& [date, counts] : days) {
    if (blocks.back().size() == kDaysPerBlock) {
      blocks.emplace_back();
    }
    blocks.back().emplace_back(DateText(date), &counts);
  }
  blocks.back().emplace_back("Total", &total);
  for (const auto& block : blocks) {
    out << '\n';
    WriteBlock(block, out);
  }
  WriteWaiting(report.StillWaiting(), out);
  // In CSV mode this note goes to err instead, so the CSV output holds only table rows.
  if (report.Skipped() > 0) {
    out << "\n" << report.Skipped() << " lines not understood were skipped.\n";
  }
}

void WriteReportCsv(const LogReport& report, std::ostream& out) {
  out << "Date";
  for (const Row& row : TableRows()) {
    out << ',' << CsvField(row.label);
  }
  out << "\r\n";
  for (const auto& [date, counts] : report.Days()) {
    WriteCsvRow(DateText(date), counts, out);
  }
  WriteCsvRow("Total", report.Total(), out);
}

// Returns 2 for a bad option, 1 when the log cannot be found or read, and 0 otherwise; a repeated
// --since or --until keeps the last value.
int RunLogReport(const std::vector<std::string>& arguments, const platform::FileSystem& fileSystem,
                 const platform::Environment& environment, std::string_view programPath,
                 std::ostream& out, std::ostream& err) {
  std::optional<int> since;
  std::optional<int> until;
  bool csv = false;
  std::vector<std::string> files;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--csv") {
      csv = true;
    } else if (argument == "--since" || argument == "--until") {
      const std::optional<int> date =
          i + 1 < arguments.size() ? DateOption(arguments[i + 1]) : std::nullopt;
      if (!date) {
        err << "ZARVIK --report: " << argument << " takes a date as YYYY-MM-DD\n";
        return 2;
      }
      (argument == "--since" ? since : until) = date;
      ++i;
    } else if (argument.starts_with("--")) {
      err << "ZARVIK --report: unknown option " << argument << "\n"
          << "Usage: ZARVIK --report [--since YYYY-MM-DD] [--until YYYY-MM-DD] [--csv] "
             "[LOGFILE...]\n";
      return 2;
    } else {
      files.push_back(argument);
    }
  }
  if (files.empty()) {
    const std::optional<std::string> configured =
        ConfiguredLog(fileSystem, environment, programPath, err);
    if (!configured) {
      return 1;
    }
    files.push_back(*configured);
  }
  LogReport report(since, until);
  // All files count into one report in the order given; the first unreadable file stops the run
  // before anything is written to out.
  for (const std::string& file : files) {
    if (!report.ReadFile(file)) {
      err << "ZARVIK --report: cannot read " << file << "\n";
      return 1;
    }
  }
  if (csv) {
    WriteReportCsv(report, out);
    if (report.Skipped() > 0) {
      err << report.Skipped() << " lines not understood were skipped.\n";
    }
  } else {
    WriteReportText(report, out);
  }
  return 0;
}

}  // namespace zvk
