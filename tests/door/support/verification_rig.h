// A door ready for the verification flows: the whole-door harness, with
// helpers to set the caller's numbers and password, write the board's
// verification files, script the caller through the usual prompts, and read
// back afterwards what the door left on disk (EXITINFO.BBS, DIALED.DAT, the
// log's events, the messages posted to the Hudson base).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "door/records/exit_info.h"
#include "door/support/door_board_builder.h"
#include "door/support/door_harness.h"
#include "messages/support/hudson_reader.h"

namespace zvk::test {

class VerificationRig {
 public:
  static constexpr std::string_view kDataPhone = "555-123-4567";
  static constexpr std::string_view kVoicePhone = "555-765-4321";
  static constexpr std::string_view kPassword = "SECRET";
  static constexpr std::string_view kNumberLog = "C:\\ZARVIK\\DIALED.DAT";
  static constexpr std::string_view kExitInfo = "C:\\RA\\EXITINFO.BBS";
  // Consent prompts and the cues of the way to the call-back.
  static constexpr std::string_view kWhichNumber = " Which do you wish to use?";
  static constexpr std::string_view kPressAKey = " Press A Key To Continue ... ";
  static constexpr std::string_view kFirstQuestion = "? ";
  static constexpr std::string_view kSecondQuestion = " Are you ready to proceed? ";
  static constexpr std::string_view kPressEnter = "Press ENTER To Continue";
  static constexpr std::string_view kPasswordPrompt = ") Please enter your password: ";

  explicit VerificationRig(const DoorHarnessOptions& options = {});

  // The caller's record (in memory and on disk): its two numbers; its
  // password's checksum (of the upper-cased text, as the BBS stores it).
  void SetNumbers(std::string_view data, std::string_view voice);
  void SetPassword(std::string_view password);
  void SetLanguage(int language);
  void SetSecurity(int level);
  void SetEmsi(bool emsi);
  // Writes the record as it is in memory to EXITINFO.BBS.
  void SaveRecord();

  void SetLocalCalls(const std::vector<LocalCall>& entries);
  void SetOtherUsers(const std::vector<BoardUser>& others);
  // Enables long-distance call-backs on the harness's day (Thursday) in the
  // given slots only.
  void SetCallbackSlots(const std::vector<int>& slots);

  // The caller picks the first number (when asked), reads the announcement
  // and says yes to both consents.
  void CallerConsents();
  // The caller presses ENTER after the reconnection and types the tries.
  void CallerLogsIn(const std::vector<std::string>& tries);

  std::optional<int> RunVerification();

  // --- What the door left ---
  ExitInfo ExitInfoOnDisk() const;
  // The event texts of the log's lines (" - ..."), in order, without the
  // run's closing line; a line that does not name its node shows as itself.
  std::vector<std::string> LogEvents() const;
  // The event text of the run's closing line (" - Run ended: ..."), or empty.
  std::string ClosingEvent() const;
  std::string NumberLogText() const { return harness.ReadFile(kNumberLog); }
  // The messages of the Hudson base; none when the base was never made.
  std::vector<testing::HudsonStoredMessage> Messages() const;
  // A notice's scratch file (ZV + 6 characters) left in the home directory.
  bool NoticeFileLeft() const;
  std::string Shown() { return harness.CallerPlainText(); }

  DoorHarness harness;
  Door& door = harness.door;
  ConfigRecord& config = harness.door.SetUpValues().config;
  // The record as it was before the run.
  ExitInfo original;
};

// The message's text with the Hudson line ends (CR) as CR LF, and without the
// ^A kludge line and the tear line.
std::string MessageBody(const testing::HudsonStoredMessage& message);

}  // namespace zvk::test
