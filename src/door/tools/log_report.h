// ZARVIK --report: the door's log summed up for the SysOp. Reads the closing
// line every run writes, counts the endings per day and in total, and lists
// the callers still waiting for a manual verification. Reads any number of
// logs (rotated copies in any order) line by line, in time proportional to
// their size and in memory that does not grow with it.
#pragma once

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/environment.h"
#include "platform/file_system.h"

namespace zvk {

// A caller left for a manual verification, as the latest closing line says.
struct WaitingCaller {
  int date = 0;  // YYYYMMDD
  int time = 0;  // HHMMSS
  std::optional<int> node;
  std::string name;    // in caret form, as logged
  std::string number;  // likewise
};

// The counts of one day: runs, then one per ending of OutcomeMeasures(),
// then the runs that left no closing line.
struct DayCounts {
  long long runs = 0;
  std::vector<long long> endings;
  long long unclosed = 0;
};

class LogReport {
 public:
  // Dates as YYYYMMDD; lines outside them are read but not counted.
  LogReport(std::optional<int> since, std::optional<int> until);

  // One line without its line end. Lines of one file come in order; the
  // files may come in any order.
  void ReadLine(std::string_view line);
  // Where one file ends: a run still open there may go on in another file.
  void EndOfFile();
  // Reads a whole file (its host path); false when it cannot be opened.
  bool ReadFile(const std::string& hostPath);

  const std::map<int, DayCounts>& Days() const { return days_; }
  DayCounts Total() const;
  // Callers whose latest manual-verification ending is inside the dates and
  // whom no later run verified, oldest first.
  std::vector<WaitingCaller> StillWaiting() const;
  long long Skipped() const { return skipped_; }

 private:
  bool Counted(int date) const;
  DayCounts& Day(int date);
  void ReadClosing(int date, int time, std::optional<int> node, std::string_view event);
  void ReadStart(int date, int node);

  std::optional<int> since_;
  std::optional<int> until_;
  std::map<int, DayCounts> days_;
  std::map<std::string, WaitingCaller> waiting_;   // by name
  std::map<std::string, long long> lastVerified_;  // name: YYYYMMDDHHMMSS
  std::map<int, int> openRuns_;                    // node: date of its start line
  long long skipped_ = 0;
};

// The table as text, in blocks of days that fit 80 columns, the total last,
// then the callers waiting and the count of lines skipped.
void WriteReportText(const LogReport& report, std::ostream& out);
// The table as CSV: one row per day and a total row.
void WriteReportCsv(const LogReport& report, std::ostream& out);

// The mode itself: arguments after "--report" ([--since YYYY-MM-DD]
// [--until YYYY-MM-DD] [--csv] [LOGFILE...]); without files, the log the
// configuration names. Returns the exit code (0, 1 for an unreadable log,
// 2 for wrong arguments).
int RunLogReport(const std::vector<std::string>& arguments, const platform::FileSystem& fileSystem,
                 const platform::Environment& environment, std::string_view programPath,
                 std::ostream& out, std::ostream& err);

}  // namespace zvk
