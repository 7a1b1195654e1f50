/*
 * Plays a display file character by character. The text is read whole and cut at the DOS
 * end-of-file mark, then DisplayFilePlayer walks it with a single cursor, at_. Plain characters
 * pass through, ESC sequences are collected, and the three code prefixes are replaced with values
 * from DoorValue, RecordValue or SystemValue. The record used for those values is copied once,
 * when the player is built. Lines are counted at each carriage return, and Play checks the count
 * after every character so it can pause at page ends.
 */
#include "door/screens/display_file.h"

#include <cstdint>
#include <optional>

#include "console/console.h"
#include "console/line_operations.h"
#include "door/screens/prompts.h"
#include "door/screens/screens.h"
#include "platform/file.h"
#include "platform/screen.h"
#include "shared/callback_hours.h"
#include "shared/dates.h"
#include "shared/file_helpers.h"
#include "shared/io_error.h"
#include "shared/text_helpers.h"

namespace zvk {
namespace {

constexpr char kCtrlA = 0x01;
constexpr char kCtrlF = 0x06;
constexpr char kTab = 0x09;
constexpr char kCtrlK = 0x0B;
constexpr char kCarriageReturn = 0x0D;
constexpr char kCtrlR = 0x12;
constexpr char kCtrlW = 0x17;
constexpr char kCtrlX = 0x18;
// The end-of-file mark of DOS text files; what follows it (an editor's SAUCE
// record, for one) is not part of the text.
constexpr char kEndOfText = 0x1A;
constexpr char kEscape = 0x1B;
// This caps an ESC sequence's length, ESC included; a sequence with no closing letter within 50
// characters is sent as far as it got.
constexpr std::size_t kLongestSequence = 50;
constexpr std::string_view kClearScreen = "\x1B[2J";
constexpr int kTabStop = 8;
constexpr std::string_view kPausePrompt = "[Paused] - Continue? (y/n): ";

std::string ReadDisplayFile(const Door& door, std::string_view name) {
  const std::string content = ReadWholeFile(door.io.files, name);
  // find returns npos when there is no mark, and substr then keeps the whole text.
  return content.substr(0, content.find(kEndOfText));
}

// Only ASCII letters end an ESC sequence, so digits, ';' and '[' keep it going.
bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Code characters are looked up upper-cased, so Ctrl-R a and Ctrl-R A print the same value.
char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Numbers of the codes are 16-bit signed, as the records' fields were read:
// a 32-bit field shows its low 16 bits.
std::string Number16(std::int64_t value) {
  return IntToStr(static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF)));
}

std::string Text(std::string_view text) {
  return std::string(text);
}

// Ctrl-R: door and configuration values.
std::optional<std::string> DoorValue(Door& door, char code) {
  const CallerValues& caller = door.caller;
  // A code with no case yields nullopt, and Code then prints the control and code characters as
  // they are.
  switch (code) {
    case 'A':
      return door.config.SysOpName();
    case 'B':
      return door.config.BbsName();
    case 'C':
      return door.config.BbsLocation();
    case 'D':
      return door.config.MessageSenderName();
    case 'F':
      return caller.callerName;
    case 'H':
      return ExpandCallbackWindow("@Y", door.config, door.io.clock);
    case 'I':
      return ExpandCallbackWindow("@Z", door.config, door.io.clock);
    case 'K':
      return TimeText12(door.io.clock);
    case 'L':
      return ShortDate(door.io.clock, DateForm::kMonthDayYear);
    case 'M':
      return Number16(caller.callerSecurity);
    case 'N':
      return caller.callerLocation;
    case 'O':
      return caller.callerFirstName;
    default:
      return std::nullopt;
  }
}

std::string SexText(std::uint8_t sex) {
  // Any value other than 1 or 2 gives an empty text, not the unknown-code fallback.
  return sex == 1 ? "Male" : sex == 2 ? "Female" : "";
}

// Ctrl-F codes that are plain texts of the caller's record.
std::optional<std::string> RecordText(const ConstUserView& user, char code) {
  switch (code) {
    case '!':
      return std::string(1, user.UserProtocol());
    case '$':
      return Text(user.UserAddress1());
    case '%':
      return Text(user.UserAddress2());
    case '&':
      return Text(user.UserAddress3());
    case '\'':
      return SexText(user.UserSex());
    case '3':
      return Text(user.UserHandle());
    case '4':
      return Text(user.UserFirstDate());
    case '5':
      return Text(user.UserBirthDate());
    case '6':
      return Text(user.UserSubDate());
    case 'A':
      return Text(user.UserName());
    case 'B':
      return Text(user.UserLocation());
    case 'F':
      return Text(user.UserLastDate());
    case 'G':
      return Text(user.UserLastTime());
    case 'H':
    case 'I':
    case 'J':
    case 'K':
      // H through K pick flag set 0 through 3; for example, J gives UserFlags(2).
      return BitsText8(user.UserFlags(code - 'H'));
    default:
      return std::nullopt;
  }
}

// Ctrl-F codes that are numbers of the caller's record.
std::optional<std::int64_t> RecordNumber(const ExitInfo& record, char code) {
  const ConstUserView user = record.ExitUser();
  switch (code) {
    case '#':
    case '*':
      return user.UserFileGroup();
    case '+':
      return user.UserMsgGroup();
    case 'L':
      return user.UserCredit();
    case 'M':
      return user.UserMsgsPosted();
    case 'N':
      return user.UserLastRead();
    case 'P':
      return user.UserCalls();
    case 'Q':
      return user.UserUploads();
    case 'R':
      return user.UserUploadsK();
    case 'S':
      return user.UserDownloads();
    case 'T':
      return user.UserDownloadsK();
    case '[':
      return record.ExitDownloadLimit();
    case 'U':
      return user.UserElapsed();
    case 'V':
      return user.UserScreenLength();
    default:
      return std::nullopt;
  }
}

// Ctrl-F: mostly the caller's user record.
std::optional<std::string> RecordValue(Door& door, const ExitInfo& record, char code) {
  // These four come from the door rather than the record and are checked first, so they win over
  // any record code with the same letter.
  switch (code) {
    case 'D':
      return door.verification.ShownNumber();
    case 'E':
      return door.verification.otherNumber;
    case 'O':
      return Number16(door.caller.callerSecurity);
    case 'W':
      return door.caller.callerFirstName;
    default:
      break;
  }
  // Numbers are tried before texts, and every number is cut to 16 bits, so a credit of 70000
  // prints as 4464.
  if (const std::optional<std::int64_t> number = RecordNumber(record, code)) {
    return Number16(*number);
  }
  return RecordText(record.ExitUser(), code);
}

// Ctrl-K: system and call values; X and / act and print nothing.
std::optional<std::string> SystemValue(Door& door, const ExitInfo& record, char code) {
  const ConstUserView user = record.ExitUser();
  switch (code) {
    case '1':
      return Number16(door.config.WelcomeBoard());
    case 'A':
      return Number16(record.ExitTotalCalls());
    case 'B':
      return Text(record.ExitLastCaller());
    case 'F':
      return Number16(record.ExitPageCount());
    case 'I':
      return TimeText(door.io.clock);
    case 'J':
      return ShortDate(door.io.clock, DateForm::kMonthDayYear);
    case 'L':
    case 'N':
    case 'P':
      return "00";
    case 'M':
      return Number16(user.UserElapsed());
    case 'O':
      return Number16(door.minutesLeft);
    case 'Q':
      // The sum is truncated after adding, so a limit of 60 with 30 elapsed prints 90.
      return Number16(record.ExitTimeLimit() + user.UserElapsed());
    case 'R':
      // Line rates outgrow 16 bits (38400); the rate is shown whole.
      return IntToStr(door.caller.lineRate);
    case 'T':
      return Number16(record.ExitDownloadLimit() + user.UserTodayK());
    case 'W':
      return Number16(door.caller.nodeNumber);
    case 'X':
      // X hangs up and still counts as a known code, so nothing is printed in its place.
      door.io.line.HangUpModem(door.caller.linePort);
      return "";
    case '/':
      door.io.console.ConsoleClearEol();
      return "";
    default:
      return std::nullopt;
  }
}

class DisplayFilePlayer {
 public:
  // When door.exitInfo is empty, a default-constructed ExitInfo is used, so Ctrl-F and Ctrl-K
  // codes read that record instead of failing.
  DisplayFilePlayer(Door& door, std::string text, int pageLength)
      : door_(door),
        text_(std::move(text)),
        pageLength_(pageLength),
        record_(door.exitInfo ? door.exitInfo->Record() : ExitInfo{}) {}

  void Play() {
    // The loop stops at the end of the text, or after N is answered at a pause.
    while (at_ < text_.size() && !stopped_) {
      Show(text_[at_++]);
      // lines_ starts at 1 and each pause adds one for its own line. With pageLength 24, the first
      // pause comes after 23 carriage returns and the next after 23 more, as lines_ runs from 25
      // to 48.
      if (pageLength_ > 0 && lines_ % pageLength_ == 0) {
        PausePage();
      }
    }
  }

 private:
  void Show(char c) {
    switch (c) {
      case kEscape:
        Sequence();
        break;
      case kCtrlR:
      case kCtrlF:
      case kCtrlK:
        Code(c);
        break;
      case kCtrlA:
        door_.io.console.WaitForEnter(true, true);
        break;
      case kTab:
        Tab();
        break;
      // Only CR counts as a line; LF goes through as a plain character, so a CR-LF file is counted
      // once per line.
      case kCarriageReturn:
        PrintText(door_, "\r");
        ++lines_;
        break;
      case kCtrlW:
        door_.io.console.WaitSeconds(2);
        break;
      case kCtrlX:
        door_.io.line.HangUpModem(door_.caller.linePort);
        break;
      default:
        PrintText(door_, std::string_view(&c, 1));
        break;
    }
  }

  // ESC and what follows, up to and including the first letter.
  void Sequence() {
    // The ESC already consumed by Show starts the buffer, so both the length cap and the
    // comparison with kClearScreen include it.
    std::string sequence(1, kEscape);
    while (sequence.size() < kLongestSequence && at_ < text_.size()) {
      const char c = text_[at_++];
      sequence += c;
      if (IsLetter(c)) {
        break;
      }
    }
    // Only the exact sequence ESC[2J is dropped; any other sequence is written whole, including
    // one cut off at the cap or at the end of the text.
    if (sequence != kClearScreen) {
      door_.io.console.ConsoleWriteAnsi(sequence, 0);
    }
  }

  void Code(char control) {
    // A prefix that is the last character has no code after it, so it prints alone.
    if (at_ >= text_.size()) {
      PrintText(door_, std::string_view(&control, 1));
      return;
    }
    const char code = text_[at_++];
    // The lookup uses the upper-cased key, but the fallback prints the code as written: Ctrl-F
    // followed by 'z' prints those two characters unchanged.
    const char key = Upper(code);
    const std::optional<std::string> value = control == kCtrlR   ? DoorValue(door_, key)
                                             : control == kCtrlF ? RecordValue(door_, record_, key)
                                                                 : SystemValue(door_, record_, key);
    if (value) {
      PrintText(door_, *value);
    } else {
      PrintText(door_, std::string{control, code});
    }
  }

  // Spaces up to the next local column that is a multiple of 8, at least one.
  // Counted from where the cursor starts, so it ends even with local output
  // switched off.
  void Tab() {
    const int column = door_.io.screen.WhereX();
    // For example, column 5 gives 3 spaces and column 16 gives a full 8, since a remainder of 0
    // yields kTabStop.
    PrintText(door_, std::string(static_cast<std::size_t>(kTabStop - column % kTabStop), ' '));
  }

  void PausePage() {
    // The prompt goes on a fresh line, and its column and row are saved so it can be erased and
    // the text can continue from there.
    PrintLine(door_, "");
    const int column = door_.io.screen.WhereX();
    const int row = door_.io.screen.WhereY();
    StyledPrint(door_, kPausePrompt, 80);
    const std::uint8_t key = door_.io.console.WaitKey(true, true);
    if (key == 'N' || key == 'n') {
      stopped_ = true;
    }
    door_.io.console.ConsoleGotoXY(column, row);
    door_.io.console.ConsoleClearEol();
    // This counts the prompt's line, so the same count does not trigger the next check after the
    // following character.
    ++lines_;
  }

  Door& door_;
  std::string text_;
  int pageLength_;
  ExitInfo record_;
  std::size_t at_ = 0;
  int lines_ = 1;
  bool stopped_ = false;
};

}  // namespace

std::string DisplayFileName(const Door& door, std::string_view base) {
  // For example, base MENU with extension ANS gives MENU.ANS; the base is used as given, with any
  // path it carries.
  return std::string(base) + "." + door.caller.displayExtension;
}

bool DisplayFileExists(const Door& door, std::string_view name) {
  return FileExists(door.io.files, name);
}

void DisplayFile(Door& door, std::string_view name, int pageLength) {
  // The whole file is read before the first character is shown, so a read error throws before any
  // output.
  DisplayFilePlayer(door, ReadDisplayFile(door, name), pageLength).Play();
}

}  // namespace zvk
