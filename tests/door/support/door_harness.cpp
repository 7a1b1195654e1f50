/*
 * Builds a whole door in process on the fake platform: a scratch drive C holding the
 * configuration, an empty local-call table, EXITINFO.BBS, DORINFO1.DEF and a one-user USERS.BBS,
 * then, when asked, fills the Door's start-up values. Callers are scripted with cues: once an
 * expected text shows in the ANSI-stripped output past the previous match, its action runs,
 * usually typing keys on the simulated line after a delay. Cue polling runs on the fake clock and
 * stays scheduled only while cues remain.
 */
#include "door/support/door_harness.h"

#include <array>
#include <fstream>
#include <iterator>
#include <vector>

#include "console/console.h"
#include "door/records/user_record.h"
#include "door/support/door_board_builder.h"
#include "shared/config_record.h"

namespace zvk::test {
namespace {

constexpr char kEscape = '\x1B';
constexpr std::string_view kDataPhone = "555-123-4567";
constexpr std::string_view kVoicePhone = "555-765-4321";

template <std::size_t N>
std::string_view ImageText(const ByteRecord<N>& record) {
  return {reinterpret_cast<const char*>(record.Data().data()), N};
}

ExitInfo CallerExitInfo() {
  ExitInfo record;
  const std::size_t user = ExitInfo::kUserOffset;
  record.SetStr(user + user_field::kName, 35, DoorHarness::kCallerName);
  record.SetStr(user + user_field::kLocation, 25, DoorHarness::kCallerLocation);
  record.SetStr(user + user_field::kDataPhone, 15, kDataPhone);
  record.SetStr(user + user_field::kVoicePhone, 15, kVoicePhone);
  record.ExitUser().SetUserSecurity(DoorHarness::kSecurity);
  return record;
}

std::string DropFileText(const DoorHarnessOptions& options) {
  // Thirteen lines; a remote caller gets COM1 at 2400, a local one COM0 at rate 0, and the
  // graphics line is 1 or 0 by ansiCaller.
  const std::array<std::string, 13> lines = {"NONAME BBS",
                                             "SYSTEM",
                                             "OPERATOR",
                                             options.remote ? "COM1" : "COM0",
                                             options.remote ? "2400 BAUD,N,8,1" : "0 BAUD,N,8,1",
                                             " 0",
                                             "JOHN",
                                             "SMITH",
                                             "SPRINGFIELD, IL",
                                             options.ansiCaller ? "1" : "0",
                                             std::to_string(DoorHarness::kSecurity),
                                             std::to_string(options.minutesLeft),
                                             "-1"};
  std::string text;
  for (const std::string& line : lines) {
    text += line + "\r\n";
  }
  return text;
}

// The configuration as the utility creates it in C:\ZARVIK\, with the BBS's
// files in C:\RA\.
ConfigRecord BoardConfig() {
  // The message base path matches the RA/MSGBASE directory BuildBoard makes, so the door's message
  // files land in the scratch board.
  ConfigRecord config = ConfigRecord::Defaults(DoorHarness::kHomePath);
  config.SetLogFileName(DoorHarness::kLogName);
  config.SetUserFilePath(DoorHarness::kDropPath);
  config.SetBbsSystemPath(DoorHarness::kDropPath);
  config.SetMsgBasePath(std::string(DoorHarness::kDropPath) + "MSGBASE\\");
  return config;
}

}  // namespace

// Drive C maps to the scratch directory and every file call goes through fileCalls, so faults a
// test sets there hit the door. Members are built in declaration order, so scratch_, rig,
// fileCalls and the others exist before files and door take them. makeTextSender ignores the
// settings and always hands out texts.Make().
DoorHarness::DoorHarness(const DoorHarnessOptions& options)
    : files({{'C', scratch_.Path()}}, fileCalls),
      door(DoorServices{
          .clock = rig.clock,
          .files = files,
          .environment = environment,
          .screen = rig.screen,
          .console = rig.console,
          .line = lineOperations,
          .windows = windows,
          // No child keeps a descriptor: the line is simulated.
          .childDescriptors = [] { return std::vector<int>{}; },
          .beforeChild = [] {},
          .afterChild = [] {},
          // The simulated line is behind the console from the start.
          .attachCallerLine = [](const CallerValues&) {},
          .makeTextSender = [this](const texting::TextSettings&) { return texts.Make(); }}) {
  // The board must exist before StartUp, which opens EXITINFO.BBS and the log on it.
  BuildBoard(options);
  door.random.seed(options.seed);
  if (options.startedUp) {
    StartUp(options);
  }
}

DoorHarness::~DoorHarness() = default;

void DoorHarness::BuildBoard(const DoorHarnessOptions& options) const {
  scratch_.MakeDir("ZARVIK");
  scratch_.MakeDir("RA/MSGBASE");
  const ConfigRecord config = BoardConfig();
  if (config.Save(files, std::string(kHomePath) + "ZARVIK.CFG") != platform::dos::kOk) {
    throw std::runtime_error("cannot write the configuration");
  }
  // An empty LOCDIAL.DAT means no local-call entries.
  WriteFile(std::string(kHomePath) + "LOCDIAL.DAT", "");
  WriteFile(std::string(kDropPath) + "EXITINFO.BBS", ImageText(CallerExitInfo()));
  WriteFile(std::string(kDropPath) + "DORINFO1.DEF", DropFileText(options));
  const std::array<BoardUser, 1> users = {
      BoardUser{std::string(kCallerName), std::string(kDataPhone), std::string(kVoicePhone)}};
  WriteFile(std::string(kDropPath) + "USERS.BBS", UsersFileImage(users));
}

void DoorHarness::StartUp(const DoorHarnessOptions& options) {
  door.SetUpValues().config = BoardConfig();
  CallerValues& caller = door.SetUpValues().caller;
  caller.homePath = kHomePath;
  caller.dropPath = kDropPath;
  caller.localMode = !options.remote;
  caller.callerName = kCallerName;
  caller.callerFirstName = "John";
  caller.callerLastName = "Smith";
  caller.callerLocation = kCallerLocation;
  caller.callerGraphics = 1;
  caller.callerSecurity = kSecurity;
  caller.minutesLeft = options.minutesLeft;
  caller.lineRate = options.remote ? kLineRate : 0;
  caller.linePort = options.remote ? 1 : 0;
  caller.nodeNumber = 1;
  caller.displayExtension = options.ansiCaller ? "ANS" : "ASC";
  caller.ansiCaller = options.ansiCaller;
  // Slots 1 to 17 are filled and slot 0 is left alone. A plain caller gets 15 for slots 1 to 6, 0
  // for slot 12 and 7 otherwise (slot 9 gets 7); a colour caller gets the configured slot colours.
  for (int slot = 1; slot <= 17; ++slot) {
    const std::uint16_t grey = slot <= 6 ? 15 : slot == 12 ? 0 : 7;
    caller.colourSlots[static_cast<std::size_t>(slot)] =
        options.ansiCaller ? door.config.ColourSlot(slot) : grey;
  }
  // Opened in the order start-up leaves them: the EXITINFO.BBS record written by BuildBoard, then
  // the log, then the console with the port and rate chosen above (0 and 0 locally).
  door.exitInfo.emplace(files, std::string(kDropPath) + "EXITINFO.BBS");
  door.log.OpenLog(std::string(kLogName));
  door.minutesLeft = caller.minutesLeft;
  console.ConsoleOpen(caller.linePort, caller.lineRate, door.minutesLeft);
}

void DoorHarness::WriteFile(std::string_view dosName, std::string_view content) const {
  std::ofstream out(files.HostPath(dosName), std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  // A failed open or write throws, so a board that cannot be built fails the test at construction.
  if (!out) {
    throw std::runtime_error("cannot write " + std::string(dosName));
  }
}

std::string DoorHarness::ReadFile(std::string_view dosName) const {
  std::ifstream in(files.HostPath(dosName), std::ios::binary);
  // A file that cannot be opened yields an empty string.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

CallerTerminal& DoorHarness::Caller() {
  // Flushing first makes output the door has gathered but not yet sent part of what the test sees.
  line.Flush();
  return line.Caller();
}

const std::string& DoorHarness::ToCaller() {
  line.Flush();
  return line.ToCaller();
}

std::string DoorHarness::CallerPlainText() {
  return WithoutAnsi(ToCaller());
}

void DoorHarness::CallerTypesAt(platform::Millis delay, std::string keys) {
  line.TypeAt(delay, std::move(keys));
}

void DoorHarness::CallerAnswers(std::string expected, std::string keys) {
  // The keys are moved into the action and typed kTypingDelay after the cue is met.
  AddCue(std::move(expected), [this, keys = std::move(keys)] { line.TypeAt(kTypingDelay, keys); });
}

void DoorHarness::CallerAnswersWith(std::string expected, std::function<std::string()> keys,
                                    platform::Millis delay) {
  // keys() runs only when the cue is met, so it can use text the caller has just received, such as
  // a code.
  AddCue(std::move(expected),
         [this, keys = std::move(keys), delay] { line.TypeAt(delay, keys()); });
}

void DoorHarness::CallerHangsUpAfter(std::string expected) {
  AddCue(std::move(expected), [this] { line.CallerHangsUpAt(kTypingDelay); });
}

void DoorHarness::AddCue(std::string expected, std::function<void()> action) {
  cues_.push_back({std::move(expected), std::move(action)});
  // polling_ keeps a single poll chain alive; the first check is scheduled for the current virtual
  // time.
  if (!polling_) {
    polling_ = true;
    clock.Schedule(0, [this] { PollCues(); });
  }
}

void DoorHarness::PollCues() {
  // What the door's flushes delivered: the script never flushes for it.
  const std::string shown = WithoutAnsi(line.ToCaller());
  while (!cues_.empty()) {
    // Searching from seenUpTo_ makes each cue match only after the previous one: in "Name? Name?",
    // two "Name?" cues match at 0 and then at 6, since seenUpTo_ becomes 5.
    const std::size_t found = shown.find(cues_.front().expected, seenUpTo_);
    if (found == std::string::npos) {
      break;
    }
    seenUpTo_ = found + cues_.front().expected.size();
    // The action is taken off the queue before it runs; polling_ is still true meanwhile, so cues
    // the action adds only join the queue and the check below decides on rescheduling.
    const std::function<void()> action = std::move(cues_.front().action);
    cues_.pop_front();
    action();
  }
  // While cues remain the screen is checked again every kScriptPoll (100 ms); with none left the
  // chain stops, and the next AddCue starts a new one.
  polling_ = !cues_.empty();
  if (polling_) {
    clock.Schedule(kScriptPoll, [this] { PollCues(); });
  }
}

// ESC [ parameters and a final byte (40h-7Eh) are removed, an unfinished one
// at the end as well, so the text of a prefix never changes as bytes arrive.
std::string DoorHarness::WithoutAnsi(std::string_view bytes) {
  std::string text;
  std::size_t at = 0;
  while (at < bytes.size()) {
    // Bytes outside ESC [ are kept, a lone ESC not followed by '[' too, but an ESC as the very
    // last byte is dropped, as it may start a sequence still arriving.
    if (bytes[at] != kEscape || at + 1 >= bytes.size() || bytes[at + 1] != '[') {
      if (!(bytes[at] == kEscape && at + 1 >= bytes.size())) {
        text.push_back(bytes[at]);
      }
      ++at;
      continue;
    }
    at += 2;
    // Parameter bytes are below 40h, so "\x1b[1;31mHi" skips to 'm' (6Dh), which the ++at below
    // also skips, giving "Hi"; without a final byte the scan runs to the end and drops the rest.
    while (at < bytes.size() && !(bytes[at] >= 0x40 && bytes[at] <= 0x7E)) {
      ++at;
    }
    ++at;
  }
  return text;
}

}  // namespace zvk::test
