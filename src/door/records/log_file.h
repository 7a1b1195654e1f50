// The door's activity log: a header when the file is first made, then one
// time-stamped line per event, and an empty line at the end of each run.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "shared/io_error.h"

namespace zvk {

class DoorLog {
 public:
  DoorLog(const platform::FileSystem& fileSystem, platform::Clock& clock)
      : fileSystem_(fileSystem), clock_(clock) {}
  // A log whose lines name the node that writes them; node is read at each
  // line, so start-up may still set it.
  DoorLog(const platform::FileSystem& fileSystem, platform::Clock& clock, const int& node)
      : fileSystem_(fileSystem), clock_(clock), node_(&node) {}

  // Creates the file with its header when it does not exist, then opens it
  // for appending; every line is then written whole at the end of the file,
  // so nodes sharing one log never lose each other's lines. Failures throw
  // IoError.
  void OpenLog(const std::string& name);
  // "· HH:MM:SS MM-DD-YYYY" + " [Node n]" (for a log that knows its node) +
  // event, which begins with " - ". Each line goes
  // to the file at once, so nothing is lost when the program is killed.
  void LogLine(std::string_view event);
  // LogLine for an event whose consequences must happen whether or not it
  // is logged: a line that cannot be written is kept in LostLines and its
  // error returned, and the run goes on.
  std::optional<IoError> TryLogLine(std::string_view event);
  // The lines TryLogLine could not write, each with its error, for the report
  // at the end of the run.
  const std::vector<std::string>& LostLines() const { return lostLines_; }
  // An empty line, then the file is closed. Does nothing when not open.
  void CloseLog();
  bool IsOpen() const { return file_.IsOpen(); }

 private:
  void Append(std::string_view text);

  const platform::FileSystem& fileSystem_;
  platform::Clock& clock_;
  const int* node_ = nullptr;
  std::string name_;
  platform::File file_;
  std::vector<std::string> lostLines_;
};

}  // namespace zvk
