// A whole door on the fake platform, for in-process flows: a scratch board
// on drive C (the door's home C:\ZARVIK\, the BBS's C:\RA\ with the drop
// files and USERS.BBS), the console over the simulated modem line with a
// libvterm caller behind it, the local screen model, the SysOp's keyboard fed
// by the test, and a Door filled in as start-up leaves it: the default
// configuration (saved as C:\ZARVIK\ZARVIK.CFG), the caller values, the
// EXITINFO.BBS record open, the log open, the console open.
//
// Time is virtual: the caller and the SysOp type at chosen times, or when a
// text has reached the caller's screen (a script of expected texts and
// answers), and the door's waits advance the clock at once.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/line_operations.h"
#include "console/support/console_rig.h"
#include "console/windows.h"
#include "door/startup/door_context.h"
#include "door/support/fake_text_sender.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/screen.h"
#include "platform/support/faulty_file_calls.h"
#include "platform/support/scratch_dir.h"

namespace zvk::test {

struct DoorHarnessOptions {
  // A caller on port 1 at 2400 bps; false: local mode (port 0, rate 0).
  bool remote = true;
  // A colour caller ("ANS" display files); false: plain ASCII, served in the
  // white-and-grey palette ("ASC" display files).
  bool ansiCaller = true;
  int minutesLeft = 60;
  // Fill the Door as start-up does. False leaves it as constructed (the
  // board's files are written either way), for tests of the start-up itself.
  bool startedUp = true;
  // The seed of the horizontal rules' shimmer.
  std::uint32_t seed = 1;
};

class DoorHarness {
 public:
  static constexpr std::string_view kHomePath = "C:\\ZARVIK\\";
  static constexpr std::string_view kDropPath = "C:\\RA\\";
  static constexpr std::string_view kLogName = "C:\\ZARVIK\\ZARVIK.LOG";
  static constexpr std::string_view kCallerName = "John Smith";
  static constexpr std::string_view kCallerLocation = "Springfield, Il";
  static constexpr int kLineRate = 2400;
  static constexpr int kSecurity = 10;
  // How often the caller's script looks at its screen.
  static constexpr platform::Millis kScriptPoll = 100;
  // How long after seeing its cue the caller starts typing.
  static constexpr platform::Millis kTypingDelay = 50;

  explicit DoorHarness(const DoorHarnessOptions& options = {});
  DoorHarness(const DoorHarness&) = delete;
  DoorHarness& operator=(const DoorHarness&) = delete;
  ~DoorHarness();

  // --- Files of the board (DOS names: "C:\ZARVIK\TUTOR1.ANS") ---
  void WriteFile(std::string_view dosName, std::string_view content) const;
  // The whole content; empty when the file cannot be read.
  std::string ReadFile(std::string_view dosName) const;
  std::string HostPath(std::string_view dosName) const { return files.HostPath(dosName); }
  // What the log holds on disk so far.
  std::string LogText() const { return ReadFile(kLogName); }

  // --- The caller and the SysOp ---
  void CallerTypesAt(platform::Millis delay, std::string keys);
  void CallerHangsUpAt(platform::Millis delay) { line.CallerHangsUpAt(delay); }
  // Once expected has reached the caller (after the previous cue), the caller
  // types keys. Cues are met in the order given.
  void CallerAnswers(std::string expected, std::string keys);
  // The same with keys made when the cue is met (a code the caller has only
  // just received), typed delay after it.
  void CallerAnswersWith(std::string expected, std::function<std::string()> keys,
                         platform::Millis delay = kTypingDelay);
  // Once expected has reached the caller, the caller hangs up.
  void CallerHangsUpAfter(std::string expected);
  // The SysOp presses keys (terminal bytes: "\x1B[A" is Up) at a time from now.
  void LocalKeysAt(platform::Millis delay, std::string bytes) {
    rig.LocalKeysAt(delay, std::move(bytes));
  }

  // --- What was shown ---
  // These first send what the door has gathered for the caller, as its next
  // wait would.
  CallerTerminal& Caller();
  // Every byte the caller has received.
  const std::string& ToCaller();
  // The same with every ESC [ ... sequence removed.
  std::string CallerPlainText();
  std::string LocalRow(int row) const { return rig.LocalRow(row); }
  std::uint8_t LocalAttribute(int column, int row) const { return rig.LocalAttribute(column, row); }

  // Runs a piece of the door; the exit code when it ended the program.
  std::optional<int> Run(const std::function<void()>& flow) { return ProgramEndOf(flow); }

  static std::string WithoutAnsi(std::string_view bytes);

 private:
  struct Cue {
    std::string expected;
    std::function<void()> action;
  };

  void BuildBoard(const DoorHarnessOptions& options) const;
  void StartUp(const DoorHarnessOptions& options);
  void AddCue(std::string expected, std::function<void()> action);
  void PollCues();

  ScratchDir scratch_;

 public:
  ConsoleRig rig;
  platform::FakeClock& clock = rig.clock;
  SimulatedModemLine& line = rig.line;
  platform::Screen& screen = rig.screen;
  platform::Keyboard& keyboard = rig.keyboard;
  console::Console& console = rig.console;
  // Every file call of the door; a test may make chosen ones fail.
  FaultyFileCalls fileCalls;
  platform::FileSystem files;
  platform::Environment environment;
  console::TextWindows windows{rig.screen, rig.clock, rig.keyboard};
  console::LineOperations lineOperations{rig.line, rig.console};
  // The text sender the door gets whatever sender its settings name.
  FakeTextSender texts;
  Door door;

 private:
  std::deque<Cue> cues_;
  std::size_t seenUpTo_ = 0;
  bool polling_ = false;
};

}  // namespace zvk::test
