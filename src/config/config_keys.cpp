/*
 * Lists every configuration value that the text export, import, --get and --set can reach, as
 * ConfigKey entries. Each entry says where in the record's byte image the value lies, as count
 * elements placed stride bytes apart from offset, and how it is parsed and shown. ElementText and
 * SetElement convert one element, KeyText and SetKey a whole key, and Quoted, Unquoted and
 * SplitList handle quoted and comma-separated forms. Changes are made on a copy of the record that
 * replaces it only if all of the input parses, and a byte is rewritten only when its value
 * changes.
 */
#include "config/config_keys.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

#include "config/colour_lists.h"
#include "config/menu_catalogue.h"
#include "config/utility_lifecycle.h"
#include "platform/cp437.h"
#include "shared/text_helpers.h"
#include "texting/text_settings.h"
#include "texting/text_template.h"

namespace zvk::config {

namespace {

namespace at = config_offset;
namespace cap = config_capacity;
using Cleanup = ConfigKey::Cleanup;

constexpr unsigned kByteMax = 255;
constexpr unsigned kWordMax = 65535;
constexpr unsigned kCappedWordMax = 65355;  // the menus' limit on these words
// Consecutive flag sets lie one byte further apart than the characters each one holds.
constexpr std::size_t kFlagStride = cap::kFlags + 1;
constexpr int kDays = 7;
constexpr int kSlots = 48;
constexpr int kColumns = 3;

// Day 1 is Sunday, the same order as the editor's rows and its "Su".."Sa" labels.
constexpr std::array<std::string_view, kDays> kDayNames = {
    "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
// The index of each word is the byte stored for that action, and ParseAction reads the same words
// back.
constexpr std::array<std::string_view, 3> kActionWords = {"DoNothing", "MarkForDeletion",
                                                          "LockOut"};

ConfigKey Text(std::string_view name, std::string_view section, std::size_t offset,
               std::size_t capacity, Cleanup cleanup = Cleanup::kNone) {
  return {.name = name,
          .section = section,
          .kind = KeyKind::kText,
          .offset = offset,
          .capacity = capacity,
          .cleanup = cleanup};
}

ConfigKey YesNo(std::string_view name, std::string_view section, std::size_t offset,
                int count = 1) {
  // Yes/No elements sit in consecutive bytes.
  return {.name = name,
          .section = section,
          .kind = KeyKind::kYesNo,
          .offset = offset,
          .count = count,
          .stride = 1};
}

ConfigKey Action(std::string_view name, std::size_t offset) {
  return {.name = name,
          .section = "Manager > Action Toggles",
          .kind = KeyKind::kAction,
          .offset = offset};
}

ConfigKey Number(std::string_view name, std::string_view section, std::size_t offset,
                 std::size_t bytes, unsigned maximum, int count = 1) {
  // The byte width, 1 or 2, serves as both stride and capacity, and StoredNumber and StoreNumber
  // read it as the width.
  return {.name = name,
          .section = section,
          .kind = KeyKind::kNumber,
          .offset = offset,
          .count = count,
          .stride = bytes,
          .capacity = bytes,
          .maximum = maximum};
}

ConfigKey Flags(std::string_view name, std::size_t offset) {
  return {.name = name,
          .section = "Access > User Settings",
          .kind = KeyKind::kFlags,
          .offset = offset,
          .count = 4,
          .stride = kFlagStride,
          .capacity = cap::kFlags};
}

ConfigKey Colours(std::string_view name, std::string_view section, std::size_t offset,
                  std::string_view kinds) {
  // One element per letter of kinds, each 2 bytes wide. 'B' marks a background, and any other
  // letter a foreground.
  return {.name = name,
          .section = section,
          .kind = KeyKind::kColour,
          .offset = offset,
          .count = static_cast<int>(kinds.size()),
          .stride = 2,
          .capacity = 2,
          .colourKinds = kinds};
}

std::string DigitsProblem(std::string_view text) {
  // Empty text passes, since all_of holds on an empty range, so these fields may be left blank.
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })
             ? ""
             : "digits only";
}

std::string CountryCodeProblem(std::string_view text) {
  if (std::string problem = DigitsProblem(text); !problem.empty()) {
    return problem;
  }
  // "44" passes, "1234" is too long, and "" passes as unset.
  return text.size() > 3 ? "a country code has 1 to 3 digits" : "";
}

std::string TextTemplateProblem(std::string_view text) {
  return texting::CheckTextTemplate(text);
}

ConfigKey CheckedText(std::string_view name, std::string_view section, std::size_t offset,
                      std::size_t capacity, std::string (*check)(std::string_view),
                      std::string_view form) {
  ConfigKey key = Text(name, section, offset, capacity);
  // check runs in SetText after cleanup and the length test. form replaces the text FormComment
  // would build.
  key.check = check;
  key.form = form;
  return key;
}

// The text-message settings: the sender, where it is reached, the number's
// international form, the text and the limits.
std::vector<ConfigKey> TextMessageKeys() {
  constexpr std::string_view kTexts = "Modem > Text Messages";
  // TextSender has a kind of its own, parsed by name instead of as text. These keys appear in this
  // order in the export.
  return {
      {.name = "TextSender",
       .section = kTexts,
       .kind = KeyKind::kSender,
       .offset = at::kTextSender,
       .form = "Off, Modem, Program or Spool"},
      Text("TextDevice", kTexts, at::kTextDevice, cap::kPath),
      Text("TextProgram", kTexts, at::kTextProgram, cap::kTextCommand),
      Text("TextSpoolDir", kTexts, at::kTextSpoolDir, cap::kPath),
      CheckedText("TextCountryCode", kTexts, at::kTextCountryCode, cap::kDialPrefix,
                  CountryCodeProblem, "1 to 3 digits, empty when not set"),
      CheckedText("TextTrunkPrefix", kTexts, at::kTextTrunkPrefix, cap::kDialPrefix, DigitsProblem,
                  "Digits, at most 5; empty for none"),
      CheckedText("TextInternationalPrefix", kTexts, at::kTextInternationalPrefix, cap::kDialPrefix,
                  DigitsProblem, "Digits, at most 5; empty for none"),
      CheckedText("TextTemplate", kTexts, at::kTextTemplate, cap::kTextCommand, TextTemplateProblem,
                  "Text, at most 76 characters, with %CODE% (and %BBS%, %MINUTES%); one text "
                  "of 160 GSM characters with a 50-character BBS name; empty for the default"),
      Number("TextDailyLimit", kTexts, at::kTextDailyLimit, 2, kCappedWordMax),
      Number("TextCodeMinutes", kTexts, at::kTextCodeMinutes, 2,
             static_cast<unsigned>(texting::kMaxCodeMinutes)),
  };
}

std::vector<ConfigKey> BuildKeys() {
  constexpr std::string_view kSite = "System > Site Information";
  constexpr std::string_view kPaths = "System > System Paths";
  constexpr std::string_view kScreens = "System > Definable Screens";
  constexpr std::string_view kMessages = "Manager > SysOp Messages";
  constexpr std::string_view kToggles = "Toggles";
  constexpr std::string_view kStrings = "Modem > Command Strings";
  constexpr std::string_view kValues = "Modem > Values";
  constexpr std::string_view kUser = "Access > User Settings";
  constexpr std::string_view kAccess = "Access > Access Toggles";
  std::vector<ConfigKey> keys = {
      Text("BbsName", kSite, at::kBbsName, cap::kName),
      Text("SysOpName", kSite, at::kSysOpName, cap::kName),
      Text("MessageSenderName", kSite, at::kMessageSenderName, cap::kName),
      Text("BbsLocation", kSite, at::kBbsLocation, cap::kName),
      Text("BbsSystemPath", kPaths, at::kBbsSystemPath, cap::kPath, Cleanup::kDirectory),
      Text("MsgBasePath", kPaths, at::kMsgBasePath, cap::kPath, Cleanup::kPath),
      Text("UserFilePath", kPaths, at::kUserFilePath, cap::kPath, Cleanup::kDirectory),
      Text("LogFileName", kPaths, at::kLogFileName, cap::kPath, Cleanup::kLogFile),
      Text("EditorCommand", kPaths, at::kEditorCommand, cap::kPath, Cleanup::kPath),
      Text("PageHeaderScreen", kScreens, at::kPageHeaderScreen, cap::kScreen, Cleanup::kPath),
      Text("Tutor1Screen", kScreens, at::kTutor1Screen, cap::kScreen, Cleanup::kPath),
      Text("Tutor2Screen", kScreens, at::kTutor2Screen, cap::kScreen, Cleanup::kPath),
      Text("Callback1Screen", kScreens, at::kCallback1Screen, cap::kScreen, Cleanup::kPath),
      Text("Callback2Screen", kScreens, at::kCallback2Screen, cap::kScreen, Cleanup::kPath),
      Text("UserStatsScreen", kScreens, at::kUserStatsScreen, cap::kScreen, Cleanup::kPath),
      {.name = "CallbackHours",
       .section = "Manager > LD Calling Hours",
       .kind = KeyKind::kHours,
       .offset = at::kCallbackHours,
       .count = kDays,
       .stride = kSlots},
      YesNo("WarnDuplicateNumber", kMessages, at::kWarnDuplicateNumber),
      YesNo("WarnPreviouslyCalled", kMessages, at::kWarnPreviouslyCalled),
      YesNo("WarnWrongFormat", kMessages, at::kWarnWrongFormat),
      YesNo("WarnBadNumber", kMessages, at::kWarnBadNumber),
      YesNo("WarnFailedPassword", kMessages, at::kWarnFailedPassword),
      YesNo("WarnOutOfHours", kMessages, at::kWarnOutOfHours),
      YesNo("WarnNoAutoVerify", kMessages, at::kWarnNoAutoVerify),
      Action("ActionDuplicateNumber", at::kActionDuplicateNumber),
      Action("ActionPreviouslyCalled", at::kActionPreviouslyCalled),
      Action("ActionBadNumber", at::kActionBadNumber),
      Action("ActionFailedPassword", at::kActionFailedPassword),
      Action("ActionDialbackFailed", at::kActionDialbackFailed),
      YesNo("UseJamBase", kToggles, at::kUseJamBase),
      YesNo("UseDorinfoX", kToggles, at::kUseDorinfoX),
      YesNo("PostWelcomeMessage", kToggles, at::kPostWelcomeMessage),
      YesNo("PasswordToComment", kToggles, at::kPasswordToComment),
      YesNo("NewUserMessages", kToggles, at::kNewUserMessages),
      Colours("OnlineColors", "Colors > Online Screens", at::kOnlineColors, "FFFBFFFFF"),
      Colours("CallbackColors", "Colors > Callback Screen", at::kCallbackColors, "BBBBBF"),
      Text("ModemInitString", kStrings, at::kModemInitString, cap::kModem),
      Text("ModemDialString", kStrings, at::kModemDialString, cap::kModem),
      Text("ModemOffHookString", kStrings, at::kModemOffHookString, cap::kModem),
      Text("ModemOnHookString", kStrings, at::kModemOnHookString, cap::kModem),
      Text("LongDistancePrefix", kStrings, at::kLongDistancePrefix, cap::kModem),
      Number("CallAttempts", kValues, at::kCallAttempts, 1, kByteMax),
      Number("RedialDelay", kValues, at::kRedialDelay, 2, kCappedWordMax),
      Number("ResponseTime", kValues, at::kResponseTime, 2, kCappedWordMax),
      Number("DialingTime", kValues, at::kDialingTime, 2, kCappedWordMax),
      Number("PasswordTries", kValues, at::kPasswordTries, 1, kByteMax),
      Number("WelcomeBoard", kValues, at::kWelcomeBoard, 2, kCappedWordMax),
      Number("NewSecurityLevel", kUser, at::kNewSecurityLevel, 2, kCappedWordMax, kColumns),
      Flags("LocalVerifiedFlags", at::kLocalVerifiedFlags),
      Flags("LdAutoUpgradeFlags", at::kLdAutoUpgradeFlags),
      Flags("LdVerifiedFlags", at::kLdVerifiedFlags),
      YesNo("UpdateSecurityFlags", kUser, at::kUpdateSecurityFlags, kColumns),
      Number("SubscriptionDays", kUser, at::kSubscriptionDays, 1, kByteMax, kColumns),
      Number("NewUserGroup", kUser, at::kNewUserGroup, 2, kWordMax, kColumns),
      YesNo("HangUpAfterUpgrade", kUser, at::kHangUpAfterUpgrade, kColumns),
      Number("ExemptionLevel", kUser, at::kExemptionLevel, 2, kWordMax),
      YesNo("AutoValidateLd", kAccess, at::kAutoValidateLd),
      YesNo("AutoValidateEmsi", kAccess, at::kAutoValidateEmsi),
      YesNo("LdCallback", kAccess, at::kLdCallback),
      YesNo("CheckUserFile", kAccess, at::kCheckUserFile),
      YesNo("CheckNumberLog", kAccess, at::kCheckNumberLog),
      YesNo("UsaNumberFormat", kAccess, at::kUsaNumberFormat),
      YesNo("LogoffUnverified", kAccess, at::kLogoffUnverified),
      YesNo("LockoutUnverified", kAccess, at::kLockoutUnverified),
      YesNo("ScanBadNumberFile", kAccess, at::kScanBadNumberFile),
  };
  // After the modem's values, where the menus put them.
  const auto afterModem = std::find_if(keys.begin(), keys.end(), [](const ConfigKey& key) {
    // If NewSecurityLevel were missing, find_if would return end and the text keys would be
    // appended at the end.
    return key.name == "NewSecurityLevel";
  });
  const std::vector<ConfigKey> texts = TextMessageKeys();
  keys.insert(afterModem, texts.begin(), texts.end());
  return keys;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  // Lower-cases byte by byte; spaces and punctuation are kept, unlike Folded.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// Lower case without spaces, hyphens, dots, commas or apostrophes: how words
// of a value are compared ("Light Cyan" is LightCyan, "It's OK, Do Nothing."
// is itsokdonothing).
std::string Folded(std::string_view text) {
  std::string folded;
  for (const char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      folded.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
  }
  return folded;
}

std::string_view Trimmed(std::string_view text) {
  // Only spaces and tabs count. An all-blank string gives an empty view.
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) {
    return {};
  }
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

std::size_t ElementOffset(const ConfigKey& key, int element) {
  // Elements are 1-based. For CallbackHours, day 3 starts at offset + 2 * 48 = offset + 96.
  return key.offset + static_cast<std::size_t>(element - 1) * key.stride;
}

unsigned StoredNumber(const ConfigRecord& record, std::size_t offset, std::size_t bytes) {
  // Any width other than 1 is read as a 16-bit word.
  return bytes == 1 ? record.Image().U8(offset) : record.Image().U16(offset);
}

void StoreNumber(ConfigRecord& record, std::size_t offset, std::size_t bytes, unsigned value) {
  if (bytes == 1) {
    record.Image().SetU8(offset, static_cast<std::uint8_t>(value));
  } else {
    record.Image().SetU16(offset, static_cast<std::uint16_t>(value));
  }
}

std::optional<unsigned> ParseDecimal(std::string_view text) {
  unsigned value = 0;
  // from_chars takes no sign or leading space. Empty text, trailing characters such as "12a" and
  // overflow all give nullopt.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

std::optional<std::string> ParseNumber(std::string_view text, unsigned maximum, unsigned& value) {
  // The digit test comes first so the two failures get different messages: "-5" is not a whole
  // number, while "300" against a maximum of 255, or a number too big for unsigned, is out of
  // range.
  const bool digits = !text.empty() && std::all_of(text.begin(), text.end(),
                                                   [](char c) { return c >= '0' && c <= '9'; });
  if (!digits) {
    return "not a whole number: \"" + std::string(text) + "\"";
  }
  const auto parsed = ParseDecimal(text);
  if (!parsed || *parsed > maximum) {
    return "out of range: " + std::string(text) + " (0 to " + std::to_string(maximum) + ")";
  }
  value = *parsed;
  return std::nullopt;
}

std::optional<std::string> ParseYesNo(std::string_view text, bool& on) {
  // Case is ignored but blanks are not, so " yes" is refused; SetKey's Unquoted trims before this
  // point.
  const std::string word = Lower(text);
  if (word == "yes" || word == "y" || word == "on" || word == "true" || word == "1") {
    on = true;
  } else if (word == "no" || word == "n" || word == "off" || word == "false" || word == "0") {
    on = false;
  } else {
    return "not Yes or No: \"" + std::string(text) + "\"";
  }
  return std::nullopt;
}

std::optional<std::string> ParseAction(std::string_view text, unsigned& action) {
  const std::string word = Folded(text);
  const std::array<std::vector<std::string_view>, 3> kWords = {{
      {"donothing", "nothing", "itsokdonothing", "0"},
      {"markfordeletion", "setfordeletion", "delete", "1"},
      {"lockout", "lockoutaccount", "2"},
  }};
  for (unsigned i = 0; i < kWords.size(); ++i) {
    // The position of the matching list is the stored value: "delete" gives 1 and "It's OK, do
    // nothing" gives 0.
    if (std::find(kWords[i].begin(), kWords[i].end(), word) != kWords[i].end()) {
      action = i;
      return std::nullopt;
    }
  }
  return "not an account action: \"" + std::string(text) +
         "\" (DoNothing, MarkForDeletion or LockOut)";
}

bool IsBackground(const ConfigKey& key, int element) {
  // element is 1-based and indexes the key's kinds string.
  return key.colourKinds[static_cast<std::size_t>(element - 1)] == 'B';
}

std::string ColourName(unsigned colour) {
  if (colour == 0) {
    return "Black";
  }
  const std::vector<std::string> names = ColourNames(ColourKind::kForeground);
  // 0 is Black and 1 to 15 take the picker's names. Larger numbers come back as digits.
  return colour <= names.size() ? names[colour - 1] : std::to_string(colour);
}

bool ColourFits(bool background, unsigned colour) {
  // Background numbers are stored as 0 to 7, with Black as 0, as the picker stores them.
  // Foregrounds are 1 to 15.
  return background ? colour <= 7 : colour >= 1 && colour <= 15;
}

std::optional<std::string> ParseColour(std::string_view text, bool background, unsigned& colour) {
  // A plain number is tried first. The name loop runs only when the text is not one, comparing
  // folded names, so "Light Grey" becomes lightgrey, then lightgray, which is 7.
  std::optional<unsigned> found = ParseDecimal(text);
  std::string name = Folded(text);
  if (const auto grey = name.find("grey"); grey != std::string::npos) {
    // Only the first "grey" is replaced.
    name.replace(grey, 4, "gray");  // either spelling
  }
  for (unsigned c = 0; c <= 15 && !found; ++c) {
    if (Folded(ColourName(c)) == name) {
      found = c;
    }
  }
  if (!found) {
    return "not a colour: \"" + std::string(text) + "\"";
  }
  // Numbers and names face the same range test, so "8" or "DarkGray" is refused as a background.
  if (!ColourFits(background, *found)) {
    return background
               ? "\"" + std::string(text) + "\" is not a background colour (Black to LightGray)"
               : "\"" + std::string(text) + "\" is not a foreground colour (Blue to White)";
  }
  colour = *found;
  return std::nullopt;
}

std::string HoursText(const ConfigRecord& record, const ConfigKey& key, int day) {
  std::string marks;
  for (int slot = 1; slot <= kSlots; ++slot) {
    // A space goes before slots 3, 5, ... 47, giving 24 pairs, one per hour, in 71 characters.
    if (slot > 1 && slot % 2 == 1) {
      marks.push_back(' ');
    }
    // Any nonzero byte shows as '#', matching what the editor draws as marked.
    marks.push_back(record.Image().U8(ElementOffset(key, day) + static_cast<std::size_t>(slot - 1))
                        ? '#'
                        : '.');
  }
  return marks;
}

std::optional<std::string> ParseHours(std::string_view text, std::array<bool, kSlots>& slots) {
  std::string bytes;
  std::string problem;
  // Converting to CP437 first lets the editor's own mark characters, typed as UTF-8, arrive as
  // single bytes.
  if (!platform::Utf8ToCp437(text, bytes, problem)) {
    return problem;
  }
  std::string marks;
  // Only spaces are dropped, so a tab counts as a mark and is then refused.
  std::copy_if(bytes.begin(), bytes.end(), std::back_inserter(marks),
               [](char c) { return c != ' '; });
  if (marks.size() != kSlots) {
    return "needs 48 marks, one per half hour, not " + std::to_string(marks.size());
  }
  for (std::size_t i = 0; i < marks.size(); ++i) {
    const auto mark = static_cast<unsigned char>(marks[i]);
    // 0xFE and 0xF9 are the same bytes the editor draws as kSlotOn and kSlotOff.
    if (mark == '#' || mark == 'X' || mark == 'x' || mark == '1' || mark == 0xFE) {
      slots[i] = true;
    } else if (mark == '.' || mark == '-' || mark == '0' || mark == 0xF9 || mark == 0xFA) {
      slots[i] = false;
    } else {
      // The byte is turned back into UTF-8 so the message shows the character as it was typed.
      return std::string("not a mark: \"") + platform::Cp437ToUtf8(std::string(1, marks[i])) +
             "\" (\"#\" for call-backs allowed, \".\" for not)";
    }
  }
  return std::nullopt;
}

std::string CleanedText(const ConfigKey& key, std::string_view text) {
  switch (key.cleanup) {
    case Cleanup::kNone:
      return std::string(text);
    case Cleanup::kPath:
      return std::string(text);
    case Cleanup::kDirectory:
      // A directory gets a trailing separator from WithTrailingSeparator.
      return WithTrailingSeparator(text);
    case Cleanup::kLogFile:
      // An empty log name becomes the upper-cased program name plus ".LOG".
      return text.empty() ? UpperCase(kProgramName) + ".LOG" : std::string(text);
  }
  return std::string(text);
}

std::optional<std::string> SetText(ConfigRecord& record, const ConfigKey& key, int element,
                                   std::string_view text) {
  std::string bytes;
  std::string problem;
  if (!platform::Utf8ToCp437(text, bytes, problem)) {
    return problem;
  }
  const std::size_t offset = ElementOffset(key, element);
  if (key.kind == KeyKind::kFlags) {
    // Flags are upper-cased and padded with '.' to the full capacity, so a short set fills every
    // position.
    bytes = UpperCase(bytes);
    if (bytes.size() < key.capacity) {
      bytes.append(key.capacity - bytes.size(), '.');
    }
  } else {
    bytes = CleanedText(key, bytes);
  }
  // Length is tested after cleanup, so an added separator or the default log name counts toward
  // capacity.
  if (bytes.size() > key.capacity) {
    return "too long: " + std::to_string(bytes.size()) + " characters, the field holds " +
           std::to_string(key.capacity);
  }
  if (key.check) {
    // check sees the CP437 bytes as they would be stored.
    if (std::string refusal = key.check(bytes); !refusal.empty()) {
      return refusal;
    }
  }
  // The field is written only when the stored text differs.
  if (record.Image().Str(offset, key.capacity) != bytes) {
    record.Image().SetStr(offset, key.capacity, bytes);
  }
  return std::nullopt;
}

std::optional<std::string> SetParsed(ConfigRecord& record, const ConfigKey& key, int element,
                                     std::string_view text) {
  const std::size_t offset = ElementOffset(key, element);
  unsigned value = 0;
  switch (key.kind) {
    case KeyKind::kText:
    case KeyKind::kFlags:
      return SetText(record, key, element, text);
    case KeyKind::kNumber:
      if (auto problem = ParseNumber(text, key.maximum, value)) {
        return problem;
      }
      if (StoredNumber(record, offset, key.capacity) != value) {
        StoreNumber(record, offset, key.capacity, value);
      }
      return std::nullopt;
    case KeyKind::kYesNo: {
      bool on = false;
      if (auto problem = ParseYesNo(text, on)) {
        return problem;
      }
      // Only the truth value is compared. A stored 2 given "Yes" stays 2, while "No" writes 0.
      if ((record.Image().U8(offset) != 0) != on) {
        record.Image().SetU8(offset, on ? 1 : 0);
      }
      return std::nullopt;
    }
    case KeyKind::kAction:
      if (auto problem = ParseAction(text, value)) {
        return problem;
      }
      if (record.Image().U8(offset) != value) {
        record.Image().SetU8(offset, static_cast<std::uint8_t>(value));
      }
      return std::nullopt;
    case KeyKind::kColour:
      if (auto problem = ParseColour(text, IsBackground(key, element), value)) {
        return problem;
      }
      if (record.Image().U16(offset) != value) {
        record.Image().SetU16(offset, static_cast<std::uint16_t>(value));
      }
      return std::nullopt;
    case KeyKind::kSender: {
      texting::TextSenderKind kind = texting::TextSenderKind::kOff;
      // The name is trimmed, and the sender kind's enum value is the stored byte.
      if (!texting::TextSenderFromName(Trimmed(text), kind)) {
        return "not a text sender: \"" + std::string(text) + "\" (Off, Modem, Program or Spool)";
      }
      if (record.Image().U8(offset) != static_cast<std::uint8_t>(kind)) {
        record.Image().SetU8(offset, static_cast<std::uint8_t>(kind));
      }
      return std::nullopt;
    }
    case KeyKind::kHours: {
      // offset is the day's first slot; all 48 bytes follow it.
      std::array<bool, kSlots> slots{};
      if (auto problem = ParseHours(text, slots)) {
        return problem;
      }
      for (std::size_t slot = 0; slot < slots.size(); ++slot) {
        if ((record.Image().U8(offset + slot) != 0) != slots[slot]) {
          record.Image().SetU8(offset + slot, slots[slot] ? 1 : 0);
        }
      }
      return std::nullopt;
    }
  }
  return std::nullopt;
}

std::string ListText(const ConfigRecord& record, const ConfigKey& key) {
  std::string text;
  for (int element = 1; element <= key.count; ++element) {
    if (element > 1) {
      // Elements are joined by ", ". Flag sets are quoted in list form, so a comma or quote inside
      // survives SplitList.
      text += ", ";
    }
    const std::string value = ElementText(record, key, element);
    text += key.kind == KeyKind::kFlags ? Quoted(value, true) : value;
  }
  return text;
}

std::string HoursKeyText(const ConfigRecord& record, const ConfigKey& key) {
  std::string text;
  for (int day = 1; day <= kDays; ++day) {
    std::string name(kDayNames[static_cast<std::size_t>(day - 1)]);
    // Day names are padded to 10 columns, so the marks line up; the longest, "Wednesday", has 9
    // letters.
    name.resize(10, ' ');
    text += (day > 1 ? "\n" : "") + name + HoursText(record, key, day);
  }
  return text;
}

std::optional<std::string> SetHoursKey(ConfigRecord& record, const ConfigKey& key,
                                       std::string_view text) {
  std::array<bool, kDays> seen{};
  std::size_t start = 0;
  // start <= size lets a last line without a newline be read. A final newline yields an empty last
  // piece, which is skipped.
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = Trimmed(text.substr(start, end - start));
    start = end + 1;
    if (line.empty()) {
      continue;
    }
    const std::string_view dayName = line.substr(0, line.find_first_of(" \t"));
    // The first word may be a full day name, its first two letters or 1 to 7, in any case.
    const int day = ElementIndex(key, dayName);
    if (day == 0) {
      return "not a day: \"" + std::string(dayName) +
             "\" (each line starts with Sunday to Saturday)";
    }
    // A day given twice is refused instead of letting the later line win.
    if (seen[static_cast<std::size_t>(day - 1)]) {
      return std::string(kDayNames[static_cast<std::size_t>(day - 1)]) + " is given twice";
    }
    seen[static_cast<std::size_t>(day - 1)] = true;
    // The rest of the line after the day name is the marks. Days left out keep their current
    // slots.
    if (auto problem = SetElement(record, key, day, Trimmed(line.substr(dayName.size())))) {
      return std::string(kDayNames[static_cast<std::size_t>(day - 1)]) + ": " + *problem;
    }
  }
  return std::nullopt;
}

std::string ColumnNames() {
  return "Local Verified, LD AutoUpgrade, LD Verified";
}

std::string FormComment(const ConfigKey& key) {
  // A key's own form wins over the text built from its kind.
  if (!key.form.empty()) {
    return std::string(key.form);
  }
  switch (key.kind) {
    case KeyKind::kText:
      return "Text, at most " + std::to_string(key.capacity) + " characters" +
             (key.cleanup == Cleanup::kNone ? ""
              : key.cleanup == Cleanup::kDirectory
                  ? "; a DOS path is upper-cased and closed with \"\\\""
                  : "; a DOS path is upper-cased");
    case KeyKind::kFlags:
      return "Flag sets A, B, C, D: 8 characters each, X sets a flag, - clears it, . leaves it";
    case KeyKind::kNumber:
      // Keys with kColumns elements are the per-column settings, and their text names the columns.
      return std::string(key.count == kColumns ? "Per column (" + ColumnNames() + "): " : "") +
             "0 to " + std::to_string(key.maximum);
    case KeyKind::kYesNo:
      return std::string(key.count == kColumns ? "Per column (" + ColumnNames() + "): " : "") +
             "Yes or No";
    case KeyKind::kAction:
      return "DoNothing, MarkForDeletion or LockOut";
    case KeyKind::kColour:
      return "Foregrounds Blue to White, backgrounds (B) Black to LightGray";
    case KeyKind::kHours:
      return "One line a day, a mark a half hour from 00:00: # call-backs allowed, . not";
    case KeyKind::kSender:
      return "Off, Modem, Program or Spool";
  }
  return "";
}

}  // namespace

const std::vector<ConfigKey>& ConfigKeys() {
  // Built on the first call and kept for the program's life, so pointers from FindConfigKey stay
  // valid.
  static const std::vector<ConfigKey> keys = BuildKeys();
  return keys;
}

const ConfigKey* FindConfigKey(std::string_view name) {
  // A linear search that ignores case, with no folding of spaces or punctuation.
  const std::string wanted = Lower(name);
  for (const ConfigKey& key : ConfigKeys()) {
    if (Lower(key.name) == wanted) {
      return &key;
    }
  }
  return nullptr;
}

std::string ElementName(const ConfigKey& key, int element) {
  if (key.kind == KeyKind::kHours) {
    // Hours elements are named by day; every other kind by its number.
    return std::string(kDayNames[static_cast<std::size_t>(element - 1)]);
  }
  return std::to_string(element);
}

int ElementIndex(const ConfigKey& key, std::string_view text) {
  if (key.kind == KeyKind::kHours) {
    for (std::size_t day = 0; day < kDayNames.size(); ++day) {
      // For hours, "we" gives 4. "tue" matches neither the full name nor "tu" and falls through to
      // the number test, which refuses it.
      if (Lower(kDayNames[day]) == Lower(text) ||
          Lower(kDayNames[day].substr(0, 2)) == Lower(text)) {
        return static_cast<int>(day + 1);
      }
    }
  }
  // Hours keys also accept a day number. 0 means no such element.
  const auto number = ParseDecimal(text);
  return number && *number >= 1 && *number <= static_cast<unsigned>(key.count)
             ? static_cast<int>(*number)
             : 0;
}

std::string ElementText(const ConfigRecord& record, const ConfigKey& key, int element) {
  const std::size_t offset = ElementOffset(key, element);
  switch (key.kind) {
    case KeyKind::kText:
    case KeyKind::kFlags:
      // Stored text is CP437 and comes out as UTF-8.
      return platform::Cp437ToUtf8(record.Image().Str(offset, key.capacity));
    case KeyKind::kNumber:
      return std::to_string(StoredNumber(record, offset, key.capacity));
    case KeyKind::kYesNo:
      return record.Image().U8(offset) != 0 ? "Yes" : "No";
    case KeyKind::kAction: {
      const unsigned action = record.Image().U8(offset);
      // Stored values with no word or name come out as digits.
      return action < kActionWords.size() ? std::string(kActionWords[action])
                                          : std::to_string(action);
    }
    case KeyKind::kColour: {
      const unsigned colour = record.Image().U16(offset);
      return ColourFits(IsBackground(key, element), colour) ? ColourName(colour)
                                                            : std::to_string(colour);
    }
    case KeyKind::kHours:
      return HoursText(record, key, element);
    case KeyKind::kSender: {
      const unsigned sender = record.Image().U8(offset);
      // Sender bytes up to kSpool are named; larger ones come out as digits.
      return sender <= static_cast<unsigned>(texting::TextSenderKind::kSpool)
                 ? std::string(TextSenderName(static_cast<texting::TextSenderKind>(sender)))
                 : std::to_string(sender);
    }
  }
  return {};
}

std::string KeyText(const ConfigRecord& record, const ConfigKey& key) {
  if (key.kind == KeyKind::kHours) {
    return HoursKeyText(record, key);
  }
  if (key.count > 1) {
    return ListText(record, key);
  }
  const std::string value = ElementText(record, key, 1);
  // A single text value is quoted only where Quoted's rules ask for it outside a list.
  return key.kind == KeyKind::kText ? Quoted(value, false) : value;
}

std::optional<std::string> SetElement(ConfigRecord& record, const ConfigKey& key, int element,
                                      std::string_view text) {
  // Text equal to the current display form is accepted without parsing. So a value shown as digits
  // because the parser would refuse it, such as background colour 9, reads back without error or
  // change.
  if (text == ElementText(record, key, element)) {
    return std::nullopt;
  }
  // Parsing into a copy leaves the record untouched when a value is refused.
  ConfigRecord changed = record;
  if (auto problem = SetParsed(changed, key, element, text)) {
    return problem;
  }
  record = changed;
  return std::nullopt;
}

std::optional<std::string> SetKey(ConfigRecord& record, const ConfigKey& key,
                                  std::string_view text) {
  // The whole key is set on a copy, so a list with one bad element changes none of them.
  ConfigRecord changed = record;
  if (key.kind == KeyKind::kHours) {
    if (auto problem = SetHoursKey(changed, key, text)) {
      return problem;
    }
  } else if (key.count == 1) {
    const auto inside = Unquoted(text);
    if (!inside) {
      return "the quotes do not close";
    }
    if (auto problem = SetElement(changed, key, 1, *inside)) {
      return problem;
    }
  } else {
    const std::vector<std::string_view> parts = SplitList(text);
    // SplitList always returns at least one part, so an empty value counts as one.
    if (parts.size() != static_cast<std::size_t>(key.count)) {
      return "needs " + std::to_string(key.count) + " values separated by commas, not " +
             std::to_string(parts.size());
    }
    for (int element = 1; element <= key.count; ++element) {
      const auto inside = Unquoted(parts[static_cast<std::size_t>(element - 1)]);
      if (!inside) {
        return "value " + std::to_string(element) + ": the quotes do not close";
      }
      if (auto problem = SetElement(changed, key, element, *inside)) {
        return "value " + std::to_string(element) + ": " + *problem;
      }
    }
  }
  record = changed;
  return std::nullopt;
}

std::vector<std::string> KeyComments(const ConfigKey& key) {
  std::vector<std::string> lines;
  // A single help line is used as it is. Several are numbered by element, and background colours
  // get "(B)", the mark FormComment explains.
  const std::vector<std::string> help = MenuHelpLines(key.name);
  if (help.size() == 1) {
    lines.push_back(help.front());
  } else {
    for (std::size_t i = 0; i < help.size(); ++i) {
      std::string line = std::to_string(i + 1) + ": " + help[i];
      if (key.kind == KeyKind::kColour && key.colourKinds[i] == 'B') {
        line += " (B)";
      }
      lines.push_back(std::move(line));
    }
  }
  lines.push_back(FormComment(key));
  return lines;
}

std::string Quoted(std::string_view text, bool inList) {
  // Quoting is needed for a leading or trailing space or a leading quote. In a list, a comma or
  // quote anywhere also needs it: a,b becomes "a,b" but stays bare alone.
  const bool needed =
      !text.empty() && (text.front() == ' ' || text.back() == ' ' || text.front() == '"' ||
                        (inList && text.find_first_of(",\"") != std::string_view::npos));
  // An empty list element is written as "" instead of nothing.
  if (!needed && !(inList && text.empty())) {
    return std::string(text);
  }
  std::string quoted = "\"";
  for (const char c : text) {
    quoted += c;
    // Inner quotes are doubled: a"b becomes "a""b".
    if (c == '"') {
      quoted += '"';
    }
  }
  return quoted + "\"";
}

std::optional<std::string> Unquoted(std::string_view element) {
  const std::string_view trimmed = Trimmed(element);
  // Unquoted text comes back trimmed.
  if (trimmed.empty() || trimmed.front() != '"') {
    return std::string(trimmed);
  }
  std::string inside;
  for (std::size_t i = 1; i < trimmed.size(); ++i) {
    if (trimmed[i] != '"') {
      inside += trimmed[i];
    } else if (i + 1 < trimmed.size() && trimmed[i + 1] == '"') {
      inside += '"';
      ++i;
    } else {
      // The closing quote must be the last character: "a""b" gives a"b, while "ab"c gives nullopt.
      return i + 1 == trimmed.size() ? std::optional<std::string>(inside) : std::nullopt;
    }
  }
  // Running out without a closing quote, as in "ab, gives nullopt.
  return std::nullopt;
}

std::vector<std::string_view> SplitList(std::string_view value) {
  std::vector<std::string_view> parts;
  bool quoted = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= value.size(); ++i) {
    // Quotes switch a flag, so commas inside "a,b" do not split. A doubled quote switches it twice
    // and changes nothing.
    if (i < value.size() && value[i] == '"') {
      quoted = !quoted;
    } else if (i == value.size() || (value[i] == ',' && !quoted)) {
      // Parts keep their quotes for Unquoted, and an empty value still yields one empty part.
      parts.push_back(Trimmed(value.substr(start, i - start)));
      start = i + 1;
    }
  }
  return parts;
}

}  // namespace zvk::config
