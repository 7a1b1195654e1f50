/*
 * Builds a PostingContext from the door's state and posts a text file as a message on the
 * configured welcome board.
 */
#include "door/door_posting.h"

#include <string>

#include "console/console.h"
#include "platform/screen.h"

namespace zvk {

PostingContext DoorPostingContext(Door& door) {
  const std::string& home = door.caller.homePath;
  console::Console& console = door.io.console;
  // An empty home path falls back to "."; the flush lambda refers to the door's console, so the
  // context must not outlive the door.
  PostingContext context{MessageBaseServices{door.io.files, door.io.clock,
                                             home.empty() ? "." : home,
                                             [&console] { console.ConsoleFlushOutput(); }}};
  context.settings = PostingSettingsOf(door.config);
  context.callerName = door.caller.callerName;
  platform::Screen& screen = door.io.screen;
  // Each line goes only to the local screen, followed by a new line.
  context.showLocal = [&screen](std::string_view line) {
    screen.Write(line);
    screen.NewLine();
  };
  return context;
}

void PostDoorMessage(Door& door, std::string_view textPath, std::string_view subject,
                     std::string_view from, std::string_view to) {
  PostMessageFile(DoorPostingContext(door), textPath, subject, from, to,
                  door.config.WelcomeBoard());
}

}  // namespace zvk
