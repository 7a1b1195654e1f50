/*
 * Keeps a log file, which other nodes may share, open for appending. OpenLog creates the file with
 * a header line when it is missing, then reopens it and positions at its end. LogLine adds one
 * time-stamped event line, and CloseLog adds a blank line and closes. Every write goes through
 * Append, so LogLine and CloseLog need the file OpenLog opened.
 */
#include "door/log_file.h"

#include "shared/dates.h"
#include "shared/io_error.h"

namespace zvk {

namespace {

constexpr char kLineEnd[] = "\r\n";
constexpr char kHeaderMark = '\xFE';
constexpr char kEventMark = '\xFA';

}  // namespace

void DoorLog::OpenLog(const std::string& name) {
  name_ = name;
  platform::DosError result = platform::dos::kOk;
  if (!fileSystem_.Exists(name_)) {
    result =
        fileSystem_.Open(name_, platform::Access::kWrite, platform::Disposition::kCreateNew, file_);
    if (result == platform::dos::kOk) {
      Append(std::string(1, kHeaderMark) + " Zarvik Logfile - " + DateText(clock_) + kLineEnd +
             kLineEnd);
      file_.Close();
    } else if (result != platform::dos::kFileExists) {
      ThrowIoError(name_, result, runtime_error::kDiskWriteError, "cannot create");
    }
  }
  result = fileSystem_.Open(name_, platform::Access::kWrite, platform::Disposition::kOpenExisting,
                            file_);
  if (result == platform::dos::kOk) {
    result = file_.SeekToEnd();
  }
  if (result != platform::dos::kOk) {
    ThrowIoError(name_, result, runtime_error::kDiskWriteError, "cannot open");
  }
}

void DoorLog::LogLine(std::string_view event) {
  const platform::LocalTime now = clock_.Now();
  std::string line(1, kEventMark);
  // The event follows the date with no separator, so any space before it must come from the event
  // text itself.
  line += " " + TimeTextSec(now) + " " + DateText(now);
  line += event;
  line += kLineEnd;
  Append(line);
}

void DoorLog::CloseLog() {
  // Closing twice, or without a successful OpenLog, writes nothing.
  if (!file_.IsOpen()) {
    return;
  }
  Append(kLineEnd);
  file_.Close();
}

void DoorLog::Append(std::string_view text) {
  // Another node may append to the same log: always write at the current end.
  platform::DosError result = file_.SeekToEnd();
  if (result == platform::dos::kOk) {
    result = file_.Write(text.data(), text.size());
  }
  if (result != platform::dos::kOk) {
    ThrowIoError(name_, result, runtime_error::kDiskWriteError, "cannot write");
  }
}

}  // namespace zvk
