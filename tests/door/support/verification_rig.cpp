/*
 * Builds on DoorHarness. Each record setter edits the exit record in memory, and SaveRecord then
 * writes it and takes it as the new original, so original matches disk before a run. Other setters
 * write whole board files through the harness or change the config. CallerConsents and
 * CallerLogsIn script the answer the caller gives at each prompt, and RunVerification runs the
 * verification flow against that script. Afterwards the readers parse the harness's log text, the
 * exit file and the Hudson base left on disk.
 */
#include "door/support/verification_rig.h"

#include "door/records/log_line_form.h"
#include "door/verify/verification.h"
#include "messages/support/base_files.h"
#include "shared/crc32.h"
#include "shared/text_helpers.h"

namespace zvk::test {
namespace {

constexpr std::size_t kUser = ExitInfo::kUserOffset;
constexpr std::size_t kEmsiOffset = 1973;
// Events starting with this text are the run's closing line; LogEvents drops them and ClosingEvent
// returns the first.
constexpr std::string_view kClosingStart = " - Run ended: ";

// The event texts of the log's event lines, each line as itself when it does
// not have the form of the door's lines or does not name its node.
std::vector<std::string> AllEvents(const std::string& log) {
  std::vector<std::string> events;
  std::size_t start = 0;
  // Splits on CR LF. A last line without one still counts, and start = end + 2 then passes the
  // size and ends the loop.
  while (start < log.size()) {
    std::size_t end = log.find("\r\n", start);
    if (end == std::string::npos) {
      end = log.size();
    }
    const std::string line = log.substr(start, end - start);
    // Only lines beginning with byte 0xFA are taken as event lines; all others are skipped.
    if (line.starts_with('\xFA')) {
      const std::optional<LogLineParts> parts = ParseEventLine(line);
      // A line that does not parse, or parses without a node, is kept whole so a test can still
      // see it.
      events.push_back(parts && parts->node ? std::string(parts->event) : line);
    }
    start = end + 2;
  }
  return events;
}
constexpr std::string_view kMessageBase = "C:\\RA\\MSGBASE";

}  // namespace

VerificationRig::VerificationRig(const DoorHarnessOptions& options) : harness(options) {
  // Puts the rig's password checksum on disk before any test step runs.
  SetPassword(kPassword);
  original = door.exitInfo->Record();
}

void VerificationRig::SaveRecord() {
  door.exitInfo->WriteExitInfo();
  original = door.exitInfo->Record();
}

void VerificationRig::SetNumbers(std::string_view data, std::string_view voice) {
  ExitInfo& record = door.exitInfo->Record();
  // Both numbers go into fields 15 characters wide.
  record.SetStr(kUser + user_field::kDataPhone, 15, data);
  record.SetStr(kUser + user_field::kVoicePhone, 15, voice);
  SaveRecord();
}

void VerificationRig::SetPassword(std::string_view password) {
  // The checksum is taken of the upper-cased text, so SetPassword("secret") stores the same value
  // as SetPassword("SECRET").
  door.exitInfo->Record().SetU32(kUser + user_field::kPasswordCrc, TextCrc(UpperCase(password)));
  SaveRecord();
}

void VerificationRig::SetLanguage(int language) {
  door.exitInfo->Record().SetU8(kUser + user_field::kLanguage, static_cast<std::uint8_t>(language));
  SaveRecord();
}

void VerificationRig::SetSecurity(int level) {
  door.exitInfo->Record().ExitUser().SetUserSecurity(static_cast<std::uint16_t>(level));
  SaveRecord();
}

void VerificationRig::SetEmsi(bool emsi) {
  door.exitInfo->Record().SetU8(kEmsiOffset, emsi ? 1 : 0);
  SaveRecord();
}

void VerificationRig::SetLocalCalls(const std::vector<LocalCall>& entries) {
  harness.WriteFile("C:\\ZARVIK\\LOCDIAL.DAT", LocalCallTableImage(entries));
}

void VerificationRig::SetOtherUsers(const std::vector<BoardUser>& others) {
  // The caller is always the first entry, with the rig's default numbers rather than any set by
  // SetNumbers; the others follow in the given order.
  std::vector<BoardUser> users = {BoardUser{std::string(DoorHarness::kCallerName),
                                            std::string(kDataPhone), std::string(kVoicePhone)}};
  users.insert(users.end(), others.begin(), others.end());
  harness.WriteFile("C:\\RA\\USERS.BBS", UsersFileImage(users));
}

void VerificationRig::SetCallbackSlots(const std::vector<int>& slots) {
  // All 7 × 48 slots are cleared first, so afterwards only the listed slots on the one day are
  // open.
  config.SetLdCallback(true);
  for (int day = 1; day <= 7; ++day) {
    for (int slot = 1; slot <= 48; ++slot) {
      config.SetCallbackHours(day, slot, false);
    }
  }
  // The +1 moves the clock's day into the 1-to-7 range that the loop above uses.
  const int thursday = harness.clock.Now().dayOfWeek + 1;
  for (const int slot : slots) {
    config.SetCallbackHours(thursday, slot, true);
  }
}

void VerificationRig::CallerConsents() {
  const ConstUserView user = std::as_const(*door.exitInfo).Record().ExitUser();
  // The rig expects the which-number prompt only when the two numbers differ, and scripts the
  // answer only then.
  if (user.UserDataPhone() != user.UserVoicePhone()) {
    harness.CallerAnswers(std::string(kWhichNumber), "1");
  }
  harness.CallerAnswers(std::string(kPressAKey), "x");
  // The first question ends with the caller's location, so its prompt text is built from it.
  harness.CallerAnswers(" Does it look correct to call you in " +
                            std::string(DoorHarness::kCallerLocation) + std::string(kFirstQuestion),
                        "y");
  harness.CallerAnswers(std::string(kSecondQuestion), "y");
}

void VerificationRig::CallerLogsIn(const std::vector<std::string>& tries) {
  // The ENTER prompt is expected only when the line port is nonzero.
  if (door.caller.linePort != 0) {
    harness.CallerAnswers(std::string(kPressEnter), "\r");
  }
  for (const std::string& attempt : tries) {
    // Each try is typed, in order and followed by a CR, at its own password prompt.
    harness.CallerAnswers(std::string(kPasswordPrompt), attempt + "\r");
  }
}

std::optional<int> VerificationRig::RunVerification() {
  // The flow runs on the rig's door, so every setter must be called before this.
  return harness.Run([this] { CallbackVerification(door); });
}

ExitInfo VerificationRig::ExitInfoOnDisk() const {
  const std::string image = harness.ReadFile(kExitInfo);
  ExitInfo record;
  // Bytes past the end of the image, or past kSize, stay as a fresh ExitInfo has them, so a short
  // file still reads back.
  for (std::size_t at = 0; at < ExitInfo::kSize && at < image.size(); ++at) {
    record.SetU8(at, static_cast<std::uint8_t>(image[at]));
  }
  return record;
}

std::vector<std::string> VerificationRig::LogEvents() const {
  std::vector<std::string> events = AllEvents(harness.LogText());
  std::erase_if(events, [](const std::string& event) { return event.starts_with(kClosingStart); });
  return events;
}

std::string VerificationRig::ClosingEvent() const {
  for (const std::string& event : AllEvents(harness.LogText())) {
    if (event.starts_with(kClosingStart)) {
      return event;
    }
  }
  return {};
}

std::vector<testing::HudsonStoredMessage> VerificationRig::Messages() const {
  const std::string directory = harness.HostPath(kMessageBase);
  // A missing header file means the base was never made; the file name is matched in any case.
  if (!testing::FindIgnoringCase(directory, "MSGHDR.BBS")) {
    return {};
  }
  return testing::ReadHudsonBase(directory).messages;
}

bool VerificationRig::NoticeFileLeft() const {
  return !harness.files.Search("C:\\ZARVIK\\ZV??????", platform::attr::kArchive).empty();
}

std::string MessageBody(const testing::HudsonStoredMessage& message) {
  std::string text = message.text;
  // Drops the leading ^A line together with its first CR. Without a CR, find gives npos, npos + 1
  // wraps to 0, and nothing is erased.
  if (text.starts_with('\x01')) {
    text.erase(0, text.find('\r') + 1);
  }
  // The last "--- " starts the tear line; it and everything after it are cut.
  const std::size_t tear = text.rfind("--- ");
  if (tear != std::string::npos) {
    text.erase(tear);
  }
  std::string body;
  for (const char c : text) {
    // Each CR becomes CR LF; e.g. "a\rb\r" gives "a\r\nb\r\n".
    body += c == '\r' ? std::string("\r\n") : std::string(1, c);
  }
  return body;
}

}  // namespace zvk::test
