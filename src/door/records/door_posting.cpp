#include "door/records/door_posting.h"

#include <string>

#include "console/console.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/screen.h"
#include "shared/io_error.h"

namespace zvk {

namespace {

constexpr char kCentredDot = '\xFA';

// The screen's line "· Unable to ..." as the log's event " - Unable to ...". A
// log that cannot be written takes nothing further from the run: the screen
// has the line already, and the log keeps it for standard error at the end.
void LogPostingProblem(DoorLog& log, std::string_view line) {
  if (!log.IsOpen()) {
    return;
  }
  const std::size_t text = line.find_first_not_of("\xFA ");
  static_cast<void>(
      log.TryLogLine(" - " + std::string(line.substr(text == std::string_view::npos ? 0 : text))));
}

// The directory a scratch file goes to, as a full path on this system: an
// empty HomePath is the current directory.
std::string ScratchDirectoryShown(const Door& door) {
  const std::string& home = door.caller.homePath;
  std::string directory =
      home.empty() ? platform::CurrentDirectory() : door.io.files.HostPath(home);
  if (!directory.starts_with('/')) {
    directory = platform::CurrentDirectory() + "/" + directory;
  }
  while (directory.size() > 1 && directory.back() == '/') {
    directory.pop_back();
  }
  return directory;
}

}  // namespace

PostingContext DoorPostingContext(Door& door) {
  const std::string& home = door.caller.homePath;
  console::Console& console = door.io.console;
  PostingContext context{MessageBaseServices{door.io.files, door.io.clock,
                                             home.empty() ? "." : home,
                                             [&console] { console.ConsoleFlushOutput(); }}};
  context.settings = PostingSettingsOf(door.config);
  context.callerName = door.caller.callerName;
  // A message that could not be posted is lost: the SysOp sees so at once on
  // the local screen, and reads it in the log after the screen is gone.
  platform::Screen& screen = door.io.screen;
  DoorLog& log = door.log;
  context.showLocal = [&screen, &log](std::string_view line) {
    screen.Write(line);
    screen.NewLine();
    LogPostingProblem(log, line);
  };
  return context;
}

void PostDoorMessage(Door& door, std::string_view textPath, std::string_view subject,
                     std::string_view from, std::string_view to, TextMacros macros) {
  PostMessageFile(DoorPostingContext(door), textPath, subject, from, to, door.config.WelcomeBoard(),
                  macros);
}

void PostDoorText(Door& door, std::string_view text, std::string_view subject,
                  std::string_view from, std::string_view to) {
  std::string name;
  platform::File file;
  platform::DosError error = door.io.files.CreateUnique(door.caller.homePath, name, file);
  if (error == platform::dos::kOk) {
    error = file.Write(text.data(), text.size());
    file.Close();
    if (error == platform::dos::kOk) {
      PostDoorMessage(door, name, subject, from, to, TextMacros::kLiteral);
    }
    door.io.files.Remove(name);
  }
  if (error != platform::dos::kOk) {
    const PostingContext context = DoorPostingContext(door);
    context.showLocal(std::string(1, kCentredDot) + " Unable to write msg to base: " +
                      MessageAreaId(context.settings, door.config.WelcomeBoard()) +
                      " (cannot write its text in " + ScratchDirectoryShown(door) + ": " +
                      platform::DosErrorText(error) + ")");
  }
}

}  // namespace zvk
