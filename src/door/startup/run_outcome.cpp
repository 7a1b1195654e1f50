/*
 * Turns a RunOutcome into a run's closing event text and reads such text back. One table,
 * kEndings, supplies both the phrase for each ending and variant and the report's row label.
 * ClosingEvent looks up the phrase, appends the details that ending carries through AddDetails,
 * and then always appends the caller's name as a quoted text. ParseClosingEvent reverses this: it
 * matches the phrase against the same table, then walks the "; key: value" pairs, sending quoted
 * values to ReadQuotedDetail and bare ones to ReadBareDetail. Step and signal words pass both ways
 * through kSteps and kSignals, so the writer and the reader agree only while they share these
 * tables.
 */
#include "door/startup/run_outcome.h"

#include <array>
#include <charconv>
#include <csignal>
#include <utility>

#include "door/records/dialable_number.h"

namespace zvk {

namespace {

// The fixed pieces of the line's grammar, used both to write and to parse it; changing one changes
// what ParseClosingEvent accepts, so lines already in a log would no longer read back.
constexpr std::string_view kClosingStart = " - Run ended: ";
constexpr std::string_view kSeparator = "; ";
constexpr std::string_view kKeyEnd = ": ";
constexpr std::string_view kLevelArrow = " -> ";
constexpr std::string_view kByText = "text message";

// The variant is 0 for endings without one. Every phrase in kEndings is distinct, so
// ParseClosingEvent maps a phrase back to exactly one kind and variant.
struct EndingText {
  RunEnd kind;
  int variant;
  std::string_view phrase;  // in the closing line
  std::string_view label;   // the report's row
};

// One entry per ending and variant: the closing line and the report both
// read their words here.
constexpr std::array kEndings{
    EndingText{RunEnd::kVerified, 1, "verified in column 1 (Local Verified)",
               "Verified: Local Verified"},
    EndingText{RunEnd::kVerified, 2, "verified in column 2 (LD AutoUpgrade)",
               "Verified: LD AutoUpgrade"},
    EndingText{RunEnd::kVerified, 3, "verified in column 3 (LD Verified)", "Verified: LD Verified"},
    EndingText{RunEnd::kExempt, 0, "exempt", "Exempt"},
    EndingText{RunEnd::kRefused, kWrongFormat, "refused: number not in North American format",
               "Refused: wrong format"},
    EndingText{RunEnd::kRefused, kUndialable, "refused: number cannot be dialled",
               "Refused: cannot be dialled"},
    EndingText{RunEnd::kRefused, kForbiddenSegment, "refused: number defined as unacceptable",
               "Refused: unacceptable number"},
    EndingText{RunEnd::kRefused, kPreviouslyCalled, "refused: number previously called",
               "Refused: previously called"},
    EndingText{RunEnd::kRefused, kOtherUsersNumber, "refused: number listed as someone else's",
               "Refused: someone else's number"},
    EndingText{RunEnd::kRefused, kOutOfHours,
               "refused: long-distance caller outside the call-back hours",
               "Refused: out of call-back hours"},
    EndingText{RunEnd::kCallbackFailed, 0, "call-back failed", "Call-back failed"},
    EndingText{RunEnd::kTextFailed, kWrongCode, "text verification failed: wrong code",
               "Text failed: wrong code"},
    EndingText{RunEnd::kTextFailed, kCodeExpired, "text verification failed: code expired",
               "Text failed: code expired"},
    EndingText{RunEnd::kTextFailed, kTextNotSent, "text verification failed: text not sent",
               "Text failed: not sent"},
    EndingText{RunEnd::kWrongPassword, 0, "wrong password", "Wrong password"},
    EndingText{RunEnd::kLostCarrier, 0, "lost carrier", "Lost carrier"},
    EndingText{RunEnd::kTimeLimit, 0, "time limit reached", "Timed out: time limit"},
    EndingText{RunEnd::kInactivity, 0, "inactivity time-out", "Timed out: inactivity"},
    EndingText{RunEnd::kManual, kLongDistance, "left for manual verification: long-distance caller",
               "Manual verification: long distance"},
    EndingText{RunEnd::kManual, kNoModem, "left for manual verification: line without a modem",
               "Manual verification: no modem"},
    EndingText{RunEnd::kManual, kTextNumberRefused,
               "left for manual verification: number cannot take a text message",
               "Manual verification: no text number"},
    EndingText{RunEnd::kManual, kTextLimitNumber,
               "left for manual verification: text limit per number reached",
               "Manual verification: text limit, number"},
    EndingText{RunEnd::kManual, kTextLimitCaller,
               "left for manual verification: text limit per caller reached",
               "Manual verification: text limit, caller"},
    EndingText{RunEnd::kManual, kTextLimitDaily,
               "left for manual verification: daily text limit reached",
               "Manual verification: daily text limit"},
    EndingText{RunEnd::kManual, kTextDeclined,
               "left for manual verification: caller chose it over a text",
               "Manual verification: caller's choice"},
    EndingText{RunEnd::kSysOpAbort, 0, "aborted by the SysOp", "Aborted by the SysOp"},
    EndingText{RunEnd::kQuit, kQuitPlain, "caller quit", "Caller quit"},
    EndingText{RunEnd::kQuit, kQuitLockedOut, "caller quit, locked out", "Caller quit, locked out"},
    EndingText{RunEnd::kQuit, kQuitLoggedOff, "caller quit, logged off", "Caller quit, logged off"},
    EndingText{RunEnd::kSignal, 0, "stopped by a signal", "Stopped by a signal"},
    EndingText{RunEnd::kStartupStop, 0, "start-up stopped", "Start-up stopped"},
    EndingText{RunEnd::kFileError, 0, "file error", "File error"},
    EndingText{RunEnd::kReturned, 0, "returned to the BBS", "Returned to the BBS"},
};

// Shared by StepText for writing and by the "at" detail for reading, so a step's words are the
// same in both directions.
constexpr std::array<std::pair<RunStep, std::string_view>, 7> kSteps{{
    {RunStep::kStartup, "start-up"},
    {RunStep::kIntroduction, "introduction message"},
    {RunStep::kMainMenu, "main menu"},
    {RunStep::kVerification, "verification"},
    {RunStep::kTutorial, "tutorial"},
    {RunStep::kInformation, "program information"},
    {RunStep::kCallbackLogin, "call-back login"},
}};

// Only these three signals are written by name; any other signal number is written as its digits.
constexpr std::array<std::pair<int, std::string_view>, 3> kSignals{{
    {SIGTERM, "SIGTERM"},
    {SIGINT, "SIGINT"},
    {SIGHUP, "SIGHUP"},
}};

// A step missing from kSteps is written as "?", which reads back without changing the outcome's
// step, so it stays kStartup.
std::string_view StepText(RunStep step) {
  for (const auto& [known, text] : kSteps) {
    if (known == step) {
      return text;
    }
  }
  return "?";
}

// For example, signal 9 is not in kSignals and is written as "9", which the "signal" reader turns
// back into the number through Number.
std::string SignalText(int signal) {
  for (const auto& [number, name] : kSignals) {
    if (number == signal) {
      return std::string(name);
    }
  }
  return std::to_string(signal);
}

// The number must take up the whole text: "12x", an empty text and "+3" all give nothing, because
// from_chars stops before the end or fails. A minus sign is accepted.
std::optional<int> Number(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

// Linear search on kind and variant together. It gives nullptr for kNone and for any variant with
// no row, such as a Verified outcome with column 4.
const EndingText* EndingOf(const RunOutcome& outcome) {
  for (const EndingText& ending : kEndings) {
    if (ending.kind == outcome.kind && ending.variant == outcome.variant) {
      return &ending;
    }
  }
  return nullptr;
}

// For example, key "tries" with value "3" appends "; tries: 3". The value is written as given, so
// any caller's text must already have gone through QuotedText.
void AddDetail(std::string& event, std::string_view key, std::string_view value) {
  event += kSeparator;
  event += key;
  event += kKeyEnd;
  event += value;
}

// Only the endings named here carry details. Exempt, refused, time-outs, quits and the others add
// nothing before the caller detail that ClosingEvent appends last.
void AddDetails(std::string& event, const RunOutcome& outcome) {
  switch (outcome.kind) {
    case RunEnd::kVerified:
      // For old level 10 and new level 20 this writes "; security: 10 -> 20", which ReadLevels
      // splits at the arrow.
      AddDetail(event, "security",
                std::to_string(outcome.oldLevel) + std::string(kLevelArrow) +
                    std::to_string(outcome.newLevel));
      if (outcome.byText) {
        AddDetail(event, "by", kByText);
      }
      break;
    case RunEnd::kTextFailed:
      // Only the not-sent variant has a sender's answer; a wrong or expired code writes no detail.
      if (outcome.variant == kTextNotSent) {
        AddDetail(event, "sender answer", QuotedText(outcome.senderAnswer));
      }
      break;
    case RunEnd::kCallbackFailed:
      AddDetail(event, "modem answer", QuotedText(outcome.modemAnswer));
      AddDetail(event, "attempts", std::to_string(outcome.count));
      break;
    case RunEnd::kWrongPassword:
      AddDetail(event, "tries", std::to_string(outcome.count));
      break;
    case RunEnd::kLostCarrier:
      AddDetail(event, "at", StepText(outcome.step));
      break;
    case RunEnd::kSignal:
      AddDetail(event, "signal", SignalText(outcome.signal));
      break;
    case RunEnd::kManual:
      AddDetail(event, "number", QuotedText(outcome.number));
      break;
    case RunEnd::kStartupStop:
      AddDetail(event, "message", QuotedText(outcome.text));
      break;
    case RunEnd::kFileError:
      AddDetail(event, "error", QuotedText(outcome.text));
      break;
    default:
      break;
  }
}

// A quoted text at the start of rest: its content, and rest moved past it.
std::optional<std::string> TakeQuoted(std::string_view& rest) {
  // The value must open with a double quote; ParseClosingEvent routes a value to this function
  // only when it does.
  if (!rest.starts_with('"')) {
    return std::nullopt;
  }
  std::string text;
  // Scanning starts after the opening quote. A doubled quote stands for one quote character, and a
  // single quote closes the text. For example, "a""b"; x gives a"b and leaves "; x" in rest.
  for (std::size_t i = 1; i < rest.size(); ++i) {
    if (rest[i] != '"') {
      text += rest[i];
    } else if (i + 1 < rest.size() && rest[i + 1] == '"') {
      text += '"';
      ++i;
    } else {
      rest.remove_prefix(i + 1);
      return text;
    }
  }
  // Reached when no closing quote is found. rest is left untouched and the caller rejects the
  // whole line.
  return std::nullopt;
}

std::string_view TakeUntilSeparator(std::string_view& rest) {
  // find gives npos when no separator follows, and min turns that into the full length, so the
  // last value takes the rest of the line.
  const std::size_t end = std::min(rest.find(kSeparator), rest.size());
  const std::string_view value = rest.substr(0, end);
  rest.remove_prefix(end);
  return value;
}

// Both sides of the arrow must be whole numbers, as Number demands. "10 -> x" or a value without "
// -> " makes the whole line unreadable.
bool ReadLevels(std::string_view value, RunOutcome& outcome) {
  const std::size_t arrow = value.find(kLevelArrow);
  if (arrow == std::string_view::npos) {
    return false;
  }
  const std::optional<int> before = Number(value.substr(0, arrow));
  const std::optional<int> after = Number(value.substr(arrow + kLevelArrow.size()));
  if (!before || !after) {
    return false;
  }
  outcome.oldLevel = *before;
  outcome.newLevel = *after;
  return true;
}

bool ReadBareDetail(std::string_view key, std::string_view value, RunOutcome& outcome) {
  if (key == "security") {
    return ReadLevels(value, outcome);
  }
  // A count that is not a number sets count to 0 and returns false, which makes ParseClosingEvent
  // reject the line.
  if (key == "attempts" || key == "tries") {
    const std::optional<int> count = Number(value);
    outcome.count = count.value_or(0);
    return count.has_value();
  }
  if (key == "by") {
    // Only the exact words of kByText set the flag; any other word clears it and is still
    // accepted.
    outcome.byText = value == kByText;
    return true;
  }
  if (key == "at") {
    // A text missing from kSteps, such as "?", leaves the step as it was and is still accepted.
    for (const auto& [step, text] : kSteps) {
      if (text == value) {
        outcome.step = step;
      }
    }
    return true;
  }
  if (key == "signal") {
    // The value is first read as digits, then replaced if it matches a name in kSignals. "SIGHUP"
    // fails Number, gives 0 for a moment, and then takes SIGHUP's number.
    outcome.signal = Number(value).value_or(0);
    for (const auto& [number, name] : kSignals) {
      if (name == value) {
        outcome.signal = number;
      }
    }
    return true;
  }
  return true;  // a detail of a later version
}

// Keys not listed here are skipped. "message" and "error" both fill text, matching how
// StartupStopped and file errors are written.
void ReadQuotedDetail(std::string_view key, std::string text, RunOutcome& outcome) {
  if (key == "caller") {
    outcome.caller = std::move(text);
  } else if (key == "number") {
    outcome.number = std::move(text);
  } else if (key == "modem answer") {
    outcome.modemAnswer = std::move(text);
  } else if (key == "sender answer") {
    outcome.senderAnswer = std::move(text);
  } else if (key == "message" || key == "error") {
    outcome.text = std::move(text);
  }
}

}  // namespace

// The column becomes the variant. Only columns 1 to 3 have rows in kEndings; any other column is
// written with the fallback phrase and without its levels.
RunOutcome RunOutcome::Verified(int column, int oldLevel, int newLevel) {
  RunOutcome outcome = Simple(RunEnd::kVerified, column);
  outcome.oldLevel = oldLevel;
  outcome.newLevel = newLevel;
  return outcome;
}

RunOutcome RunOutcome::Refused(Refusal reason) {
  return Simple(RunEnd::kRefused, reason);
}

// attempts is stored in count, the same field a wrong password uses for its tries, because no
// ending carries both.
RunOutcome RunOutcome::CallbackFailed(std::string_view modemAnswer, int attempts) {
  RunOutcome outcome = Simple(RunEnd::kCallbackFailed);
  outcome.modemAnswer = modemAnswer;
  outcome.count = attempts;
  return outcome;
}

RunOutcome RunOutcome::TextFailed(TextFailure failure, std::string_view senderAnswer) {
  RunOutcome outcome = Simple(RunEnd::kTextFailed, failure);
  outcome.senderAnswer = senderAnswer;
  return outcome;
}

RunOutcome RunOutcome::WrongPassword(int tries) {
  RunOutcome outcome = Simple(RunEnd::kWrongPassword);
  outcome.count = tries;
  return outcome;
}

RunOutcome RunOutcome::Manual(ManualReason reason, std::string_view number) {
  RunOutcome outcome = Simple(RunEnd::kManual, reason);
  outcome.number = number;
  return outcome;
}

RunOutcome RunOutcome::StartupStopped(std::string_view message) {
  RunOutcome outcome = Simple(RunEnd::kStartupStop);
  outcome.text = message;
  return outcome;
}

// Every factory starts from here, so all details that a factory does not set keep their defaults
// from RunOutcome.
RunOutcome RunOutcome::Simple(RunEnd kind, int variant) {
  RunOutcome outcome;
  outcome.kind = kind;
  outcome.variant = variant;
  return outcome;
}

// Each quote is doubled after VisibleText runs, so the text say "hi" becomes "say ""hi""" and
// TakeQuoted reads it back exactly.
std::string QuotedText(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : VisibleText(text)) {
    quoted += c;
    if (c == '"') {
      quoted += '"';
    }
  }
  return quoted + "\"";
}

// For example, a column-2 upgrade from 10 to 20 by text gives " - Run ended: verified in column 2
// (LD AutoUpgrade); security: 10 -> 20; by: text message; caller: " followed by the quoted name.
std::string ClosingEvent(const RunOutcome& outcome) {
  const EndingText* ending = EndingOf(outcome);
  std::string event(kClosingStart);
  // An outcome with no row, such as kNone, is written as "returned to the BBS" with no details.
  // This phrase is kReturned's own, so such a line parses back as kReturned.
  event += ending ? ending->phrase : std::string_view("returned to the BBS");
  if (ending) {
    AddDetails(event, outcome);
  }
  AddDetail(event, "caller", QuotedText(outcome.caller));
  return event;
}

// Phrase matching uses kEndings, so a phrase that is not in the table leaves kind at kNone and the
// line is refused.
std::optional<RunOutcome> ParseClosingEvent(std::string_view event) {
  if (!event.starts_with(kClosingStart)) {
    return std::nullopt;
  }
  std::string_view rest = event.substr(kClosingStart.size());
  const std::string_view phrase = TakeUntilSeparator(rest);
  RunOutcome outcome;
  for (const EndingText& ending : kEndings) {
    if (ending.phrase == phrase) {
      outcome.kind = ending.kind;
      outcome.variant = ending.variant;
    }
  }
  if (outcome.kind == RunEnd::kNone) {
    return std::nullopt;
  }
  // Every detail must begin with "; " right where the last one ended. Text after a closing quote
  // that is not a separator makes the line unreadable.
  while (!rest.empty()) {
    if (!rest.starts_with(kSeparator)) {
      return std::nullopt;
    }
    rest.remove_prefix(kSeparator.size());
    const std::size_t keyEnd = rest.find(kKeyEnd);
    if (keyEnd == std::string_view::npos) {
      return std::nullopt;
    }
    const std::string_view key = rest.substr(0, keyEnd);
    rest.remove_prefix(keyEnd + kKeyEnd.size());
    // Whether a value is quoted is decided by its first character, not by its key, so any key can
    // carry a quoted value.
    if (rest.starts_with('"')) {
      std::optional<std::string> text = TakeQuoted(rest);
      if (!text) {
        return std::nullopt;
      }
      ReadQuotedDetail(key, std::move(*text), outcome);
    } else if (!ReadBareDetail(key, TakeUntilSeparator(rest), outcome)) {
      return std::nullopt;
    }
  }
  return outcome;
}

// Built once on the first call and kept for the program's life. Its rows follow kEndings in order,
// and each label is a view into the table's constant strings.
const std::vector<OutcomeMeasure>& OutcomeMeasures() {
  static const std::vector<OutcomeMeasure> measures = [] {
    std::vector<OutcomeMeasure> list;
    for (const EndingText& ending : kEndings) {
      list.push_back({ending.kind, ending.variant, ending.label});
    }
    return list;
  }();
  return measures;
}

}  // namespace zvk
