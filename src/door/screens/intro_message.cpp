/*
 * Handles the one-time introduction message. The upper-cased caller name is reduced to a 32-bit
 * checksum, and a caller whose checksum is already in ZVKPOST.DAT in the home path passes straight
 * through. Otherwise the caller is asked, and the configured editor is run as an external program.
 * The message file it leaves in the drop path is then posted to the SysOp, deleted, and the
 * checksum appended. Declining, or leaving no message, ends the run through ExitWithGoodbye.
 */
#include "door/screens/intro_message.h"

#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"
#include "door/records/door_posting.h"
#include "door/screens/caller_dialogue.h"
#include "door/screens/page_header.h"
#include "door/screens/prompts.h"
#include "door/screens/screens.h"
#include "door/screens/session_end.h"
#include "door/startup/external_program.h"
#include "platform/environment.h"
#include "platform/file.h"
#include "platform/write_rules.h"
#include "shared/crc32.h"
#include "shared/file_helpers.h"
#include "shared/io_error.h"
#include "shared/text_helpers.h"

namespace zvk {

namespace {

constexpr char kPostedFile[] = "ZVKPOST.DAT";
constexpr char kMessageFile[] = "MSGTMP.";

// ZVKPOST.DAT: the 32-bit name checksums of the callers who have posted.
bool HasPosted(const Door& door, std::uint32_t nameCrc) {
  const std::string name = door.caller.homePath + kPostedFile;
  // A missing file means nobody has posted yet; an existing file that cannot be opened or read
  // throws IoError.
  if (!FileExists(door.io.files, name)) {
    return false;
  }
  platform::File file;
  const platform::DosError opened =
      door.io.files.Open(name, platform::Access::kRead, platform::Disposition::kOpenExisting, file);
  if (opened != platform::dos::kOk) {
    ThrowIoError(RealPath(door.io.files, name), opened, runtime_error::kDiskReadError,
                 "cannot open");
  }
  std::uint8_t buffer[4096];
  std::size_t got = 0;
  do {
    const platform::DosError read = file.Read(buffer, sizeof buffer, got);
    if (read != platform::dos::kOk) {
      ThrowIoError(RealPath(door.io.files, name), read, runtime_error::kDiskReadError,
                   "cannot read");
    }
    // Records are 4 bytes, little-endian, the order RecordPosting writes. Since 4096 is a multiple
    // of 4, a record never straddles two reads, and a tail of fewer than 4 bytes is ignored.
    for (std::size_t i = 0; i + 4 <= got; i += 4) {
      const std::uint32_t value = buffer[i] | buffer[i + 1] << 8 | buffer[i + 2] << 16 |
                                  static_cast<std::uint32_t>(buffer[i + 3]) << 24;
      if (value == nameCrc) {
        return true;
      }
    }
  } while (got == sizeof buffer);
  return false;
}

// One 4-byte record appended whole under the append lock, so that nodes
// recording at once never lose one another's record.
void RecordPosting(const Door& door, std::uint32_t nameCrc) {
  const std::string name = door.caller.homePath + kPostedFile;
  const std::uint8_t bytes[4] = {
      static_cast<std::uint8_t>(nameCrc), static_cast<std::uint8_t>(nameCrc >> 8),
      static_cast<std::uint8_t>(nameCrc >> 16), static_cast<std::uint8_t>(nameCrc >> 24)};
  const platform::DosError result = platform::AppendWholeRecordTo(door.io.files, name, bytes);
  if (result != platform::dos::kOk) {
    ThrowIoError(RealPath(door.io.files, name), result, runtime_error::kDiskWriteError,
                 "cannot write");
  }
}

bool AskToPost(Door& door) {
  PageHeader(door);
  EmptyLines(door);
  SayPlus(door, " Thank you for calling " + door.config.BbsName() + "!");
  Say(door, " Before we being the actual verification process, the SysOp would like you to");
  Say(door, " post an introductory message about yourself.  This doesn't necessarily have");
  SayPlus(door, " to be long, but some examples of things to talk about are: ");
  for (const char* topic :
       {" 1) Sports", " 2) Hobbies", " 3) Computer related", " 4) Online doors/messages/files",
        " 5) What you're looking for", " 6) What you like elsewhere"}) {
    Say(door, topic);
  }
  EmptyLines(door);
  // Esc counts as No here, and a No makes IntroMessage end the run.
  return AskYesNo(door, " Are you ready to proceed? ", EscapeMeans::kNo);
}

// Runs the editor; a run that failed is logged with the command and why.
ExternalResult RunEditor(Door& door) {
  const std::vector<int> inherit =
      door.io.childDescriptors ? door.io.childDescriptors() : std::vector<int>{};
  // The first inherited descriptor is handed to the editor in its codes, or -1 when there are
  // none.
  const ExternalCodes codes{door.caller.nodeNumber, door.caller.lineRate, door.caller.linePort,
                            door.minutesLeft, inherit.empty() ? -1 : inherit.front()};
  door.io.console.ConsoleFlushOutput();
  const ExternalResult run =
      RunExternal(door.config.EditorCommand(), codes, door.io.environment, door.io.files, inherit,
                  {door.io.beforeChild, door.io.afterChild});
  if (run.Failed()) {
    door.log.LogLine(" - Message editor \"" + run.commandLine + "\" " + ExternalFailureText(run) +
                     ".");
  }
  return run;
}

// The caller learns why no message can be written, instead of being sent
// back without a word.
[[noreturn]] void EditorNotAvailable(Door& door) {
  Gap(door);
  SayPlus(door, " Sorry, the message editor is not available.");
  PromptKey(door, " Press a key to return to the BBS ...");
  ExitWithGoodbye(door);
}

}  // namespace

void IntroMessage(Door& door) {
  // Upper-casing makes the check independent of how the caller typed the name.
  const std::uint32_t nameCrc = TextCrc(UpperCase(door.caller.callerName));
  if (HasPosted(door, nameCrc)) {
    return;
  }
  if (!AskToPost(door)) {
    ExitWithGoodbye(door);
  }
  Gap(door);
  Ask(door, " Swapping Out For External Message Editor.. ");
  const ExternalResult editor = RunEditor(door);

  // A message the editor left is posted even when it ended badly.
  const std::string message = door.caller.dropPath + kMessageFile;
  // When no message was left and the editor also failed, the caller gets an explanation first;
  // with no message after a normal run, the run simply ends.
  if (!FileExists(door.io.files, message)) {
    if (editor.Failed()) {
      EditorNotAvailable(door);
    }
    ExitWithGoodbye(door);
  }
  PostDoorMessage(door, message, "Newuser Introduction Message", door.caller.callerName,
                  door.config.SysOpName());
  door.io.files.Remove(message);
  // The checksum is recorded only after the message is posted and its file removed, so a throw
  // before this point leaves the caller to be asked again next time.
  RecordPosting(door, nameCrc);
}

}  // namespace zvk
