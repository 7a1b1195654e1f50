/*
 * Writes the door's shared activity log, one file that several nodes may append to. OpenLog
 * creates the file with its header in one step when it is missing, then opens it for appending.
 * LogLine stamps an event with the clock's time and date and, when the log has a node, with the
 * node tag, then passes it to Append. Append writes whole lines and turns any failure into an
 * IoError that names the file's real path. TryLogLine catches that error and keeps the line, and
 * CloseLog ends the run with an empty line.
 */
#include "door/records/log_file.h"

#include "door/records/log_line_form.h"
#include "platform/write_rules.h"
#include "shared/dates.h"
#include "shared/file_helpers.h"
#include "shared/io_error.h"

namespace zvk {

namespace {

// Every line ends with CR LF, including the header's two and the closing empty line.
constexpr char kLineEnd[] = "\r\n";
constexpr char kHeaderMark = '\xFE';
constexpr char kEventMark = '\xFA';

}  // namespace

void DoorLog::OpenLog(const std::string& name) {
  name_ = name;
  if (!fileSystem_.Exists(name_)) {
    // Several nodes may start at once: the file appears with its header whole,
    // and only one of them makes it.
    const std::string header =
        std::string(1, kHeaderMark) + " Zarvik Logfile - " + DateText(clock_) + kLineEnd + kLineEnd;
    const platform::DosError created = platform::CreateWithFirstText(fileSystem_, name_, header);
    // kFileExists means another node created the file between the Exists check and this call; its
    // header stands, and the open below goes ahead.
    if (created != platform::dos::kOk && created != platform::dos::kFileExists) {
      ThrowIoError(RealPath(fileSystem_, name_), created, runtime_error::kDiskWriteError,
                   "cannot create");
    }
  }
  const platform::DosError result = fileSystem_.Open(name_, platform::Access::kAppend,
                                                     platform::Disposition::kOpenExisting, file_);
  if (result != platform::dos::kOk) {
    ThrowIoError(RealPath(fileSystem_, name_), result, runtime_error::kDiskWriteError,
                 "cannot open");
  }
}

void DoorLog::LogLine(std::string_view event) {
  const platform::LocalTime now = clock_.Now();
  std::string line(1, kEventMark);
  line += " " + TimeTextSec(now) + " " + DateText(now);
  // The node is read through the pointer at each line, so a number that start-up sets after
  // construction still appears.
  if (node_ != nullptr) {
    line += NodeTag(*node_);
  }
  line += event;
  line += kLineEnd;
  Append(line);
}

std::optional<IoError> DoorLog::TryLogLine(std::string_view event) {
  try {
    LogLine(event);
  } catch (const IoError& error) {
    lostLines_.push_back("log line not written (" + std::string(error.what()) +
                         "):" + std::string(event));
    return error;
  }
  return std::nullopt;
}

void DoorLog::CloseLog() {
  if (!file_.IsOpen()) {
    return;
  }
  // If this write fails it throws before the close, so the file stays open.
  Append(kLineEnd);
  file_.Close();
}

// Other nodes append to the same log: each line goes in whole or not at all
// (platform::AppendWholeLines).
void DoorLog::Append(std::string_view text) {
  const platform::DosError result = platform::AppendWholeLines(file_, text);
  if (result != platform::dos::kOk) {
    ThrowIoError(RealPath(fileSystem_, name_), result, runtime_error::kDiskWriteError,
                 "cannot write");
  }
}

}  // namespace zvk
