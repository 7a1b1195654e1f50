/*
 * Writes one line through TryLogLine. When it reports an IoError, the error's message goes to the
 * local screen and the caller continues.
 */
#include "door/verify/event_log.h"

#include <optional>
#include <string>

#include "platform/screen.h"
#include "shared/io_error.h"

namespace zvk {

void LogEvent(Door& door, std::string_view event) {
  const std::optional<IoError> failed = door.log.TryLogLine(event);
  if (failed) {
    door.io.screen.Write(std::string(" Log line not written: ") + failed->what());
    door.io.screen.NewLine();
  }
}

}  // namespace zvk
