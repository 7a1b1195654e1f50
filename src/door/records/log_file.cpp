#include "door/records/log_file.h"

#include <cstdint>

#include "door/records/log_line_form.h"
#include "shared/dates.h"
#include "shared/file_helpers.h"
#include "shared/io_error.h"

namespace zvk {

namespace {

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
    const platform::DosError created = fileSystem_.CreateWhole(name_, header);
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
  Append(kLineEnd);
  file_.Close();
}

// Other nodes append to the same log. Each line goes to the end in one write,
// taking turns with them, so that a write that fails half-way can be cut back
// and the log holds whole lines only. Where the turn cannot be taken (a file
// system without byte-range locks) the line is still written in one piece;
// only the cut-back is left out, as it could take another node's line.
void DoorLog::Append(std::string_view text) {
  using platform::dos::kOk;
  const bool locked = file_.WaitLockRegion(platform::kAppendLockOffset, 1) == kOk;
  std::uint64_t size = 0;
  const bool canCutBack = locked && file_.Size(size) == kOk;
  const platform::DosError result = file_.Write(text.data(), text.size());
  if (result != kOk && canCutBack) {
    static_cast<void>(file_.Truncate(size));
  }
  if (locked) {
    static_cast<void>(file_.UnlockRegion(platform::kAppendLockOffset, 1));
  }
  if (result != kOk) {
    ThrowIoError(RealPath(fileSystem_, name_), result, runtime_error::kDiskWriteError,
                 "cannot write");
  }
}

}  // namespace zvk
