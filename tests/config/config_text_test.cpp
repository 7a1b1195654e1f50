// ZARVIK.CFG as INI text: the round trip of every key, the checks of an
// import, and single values by name.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "config/config_keys.h"
#include "config/config_text.h"
#include "config/ini_file.h"
#include "platform/cp437.h"
#include "shared/config_record.h"

namespace zvk::config {
namespace {

// Copies the record's whole image into a string, so that EXPECT_EQ compares every byte at once and
// prints both sides when they differ.
std::string Bytes(const ConfigRecord& record) {
  const auto data = record.Image().Data();
  return std::string(data.begin(), data.end());
}

// Every byte offset some key's element covers.
std::set<std::size_t> NamedBytes() {
  // Walks each element of each key. Element n of a key starts at offset plus (n - 1) times stride;
  // for example, offset 100 with stride 10 puts element 3 at byte 120.
  std::set<std::size_t> named;
  for (const ConfigKey& key : ConfigKeys()) {
    for (int element = 1; element <= key.count; ++element) {
      const std::size_t start = key.offset + static_cast<std::size_t>(element - 1) * key.stride;
      // One byte is the fallback for every kind the switch does not list, such as yes/no, actions
      // and senders. Texts and flags reach one byte past their capacity, numbers and colours span
      // their capacity, and an hours element fills its whole stride.
      std::size_t size = 1;
      switch (key.kind) {
        case KeyKind::kText:
        case KeyKind::kFlags:
          size = key.capacity + 1;
          break;
        case KeyKind::kNumber:
        case KeyKind::kColour:
          size = key.capacity;
          break;
        case KeyKind::kHours:
          size = key.stride;
          break;
        default:
          break;
      }
      // Bytes shared by two keys collapse in the set, so the set only answers whether any key
      // covers an offset.
      for (std::size_t i = 0; i < size; ++i) {
        named.insert(start + i);
      }
    }
  }
  return named;
}

// A legal value of one element in its text form, drawn from random.
class LegalValues {
 public:
  // A fixed seed gives the same sequence of values every run, so a failure reported under
  // SCOPED_TRACE(seed) can be repeated.
  explicit LegalValues(unsigned seed) : random_(seed) {}

  // The order of checks matters. TextTemplate is answered first from fixed choices, because random
  // text would fail its rules on %CODE%, length and alphabet. Keys with a check get digits. Only
  // then does the kind decide.
  std::string Of(const ConfigKey& key, int element) {
    if (key.name == "TextTemplate") {
      return std::vector<std::string>{"", "%CODE%", "%BBS%: %CODE% (%MINUTES% min)",
                                      "Code {%CODE%} for [%BBS%]"}[Pick(0, 3)];
    }
    // The loop draws 0 to 3 digits, so the empty value is among those tried.
    if (key.check) {  // the dialling prefixes and the country code: digits
      std::string digits;
      for (int i = Pick(0, 3); i > 0; --i) {
        digits += static_cast<char>('0' + Pick(0, 9));
      }
      return digits;
    }
    switch (key.kind) {
      case KeyKind::kSender:
        return std::vector<std::string>{"Off", "Modem", "Program", "Spool"}[Pick(0, 3)];
      case KeyKind::kText:
        // A path closed with its separator needs room for it.
        return Text(key.cleanup == ConfigKey::Cleanup::kDirectory ? key.capacity - 1
                                                                  : key.capacity);
      // Eight characters drawn from X, dash, dot, lower-case x, comma, quote and space. Commas,
      // quotes and spaces make the export quote the value, and the lower-case x tests
      // upper-casing.
      case KeyKind::kFlags: {
        std::string flags;
        for (int i = 0; i < 8; ++i) {
          flags += "X-.x,\" A"[Pick(0, 7)];
        }
        return flags;
      }
      // The maximum is inclusive, so the top of each key's range is reachable.
      case KeyKind::kNumber:
        return std::to_string(Pick(0, static_cast<int>(key.maximum)));
      case KeyKind::kYesNo:
        return Pick(0, 1) ? "Yes" : "No";
      case KeyKind::kAction:
        return std::vector<std::string>{"DoNothing", "MarkForDeletion", "LockOut"}[Pick(0, 2)];
      // colourKinds holds one letter per element. 'B' marks a background, drawn from 0 to 7; any
      // other letter means a foreground, drawn from 1 to 15. These match the ranges that the
      // import's colour messages name.
      case KeyKind::kColour: {
        const bool background = key.colourKinds[static_cast<std::size_t>(element - 1)] == 'B';
        return std::to_string(background ? Pick(0, 7) : Pick(1, 15));
      }
      // Forty-eight marks, one per half hour of the day.
      case KeyKind::kHours: {
        std::string marks;
        for (int slot = 0; slot < 48; ++slot) {
          marks += Pick(0, 1) ? '#' : '.';
        }
        return marks;
      }
    }
    // Reached only by a kind the switch does not list.
    return {};
  }

  // Filler for the bytes no key names.
  std::uint8_t Byte() { return static_cast<std::uint8_t>(Pick(0, 255)); }

 private:
  // Both bounds are inclusive. Every draw comes from the one engine, so adding or reordering a
  // call changes all later values for a seed.
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  // Any CP437 character but NUL (which shows as a blank), spaces and commas
  // and quotes at either end included, as UTF-8.
  std::string Text(std::size_t capacity) {
    // The length runs from 0 to capacity. About one character in four is a space, comma or quote;
    // the rest are bytes 1 to 255, so NUL never occurs. The result is UTF-8, since the text form
    // carries UTF-8.
    std::string bytes;
    const int length = Pick(0, static_cast<int>(capacity));
    for (int i = 0; i < length; ++i) {
      const int kind = Pick(0, 3);
      bytes += static_cast<char>(kind == 0 ? " ,\""[Pick(0, 2)] : Pick(1, 255));
    }
    return platform::Cp437ToUtf8(bytes);
  }

  // The single engine that every Pick draws from.
  std::mt19937 random_;
};

TEST(ConfigTextTest, ExportThenImportGivesTheSameBytesForEveryKey) {
  // The set depends only on the key table, so it is built once for all twenty seeds.
  const std::set<std::size_t> named = NamedBytes();
  for (unsigned seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    LegalValues values(seed);
    // The bytes no key names (title, end mark, reserved areas) hold anything.
    ConfigRecord base;
    // Unnamed bytes get random values, while named bytes keep what a default-constructed record
    // holds. Both original and imported copy this base, so an import that touched an unnamed byte
    // would show as a mismatch.
    for (std::size_t offset = 0; offset < ConfigRecord::kSize; ++offset) {
      if (!named.contains(offset)) {
        base.Image().SetU8(offset, values.Byte());
      }
    }
    // ASSERT stops at the first value SetElement refuses and reports it as name[element] = value,
    // because the generator should only produce legal values.
    ConfigRecord original = base;
    for (const ConfigKey& key : ConfigKeys()) {
      for (int element = 1; element <= key.count; ++element) {
        const std::string value = values.Of(key, element);
        ASSERT_EQ(SetElement(original, key, element, value), std::nullopt)
            << key.name << "[" << element << "] = " << value;
      }
    }
    // The whole record as INI text; nothing else carries the values across.
    const std::string text = ExportConfigText(original);

    // Starting from base rather than original means every named byte must come from the text
    // itself.
    ConfigRecord imported = base;
    const std::vector<TextProblem> problems = ImportConfigText(imported, text);
    // Each problem fails on its own with its line number, so one bad key does not hide the others.
    for (const TextProblem& problem : problems) {
      ADD_FAILURE() << problem.line << ": " << problem.message;
    }
    EXPECT_EQ(Bytes(imported), Bytes(original));

    // Read back into the file it came from, nothing changes.
    ConfigRecord again = original;
    EXPECT_TRUE(ImportConfigText(again, text).empty());
    EXPECT_EQ(Bytes(again), Bytes(original));
  }
}

// Values no menu would store (a bool byte of 7, a colour of 20, an action of
// 9, a stale character after a text) survive a round trip byte for byte.
TEST(ConfigTextTest, OddBytesOfAFileWrittenByOtherMeansSurviveTheRoundTrip) {
  // Each write below puts into the record a value that a menu would not store.
  ConfigRecord odd = ConfigRecord::Defaults("C:\\ZVK\\");
  odd.Image().SetU8(config_offset::kUseJamBase, 7);
  odd.Image().SetU16(config_offset::kOnlineColors + 6, 20);
  odd.Image().SetU8(config_offset::kActionBadNumber, 9);
  odd.Image().SetU8(config_offset::kCallbackHours + 5, 3);
  odd.Image().SetU8(config_offset::kBbsName + 40, 'Q');  // after the text's end
  odd.Image().SetStr(config_offset::kSysOpName, 50, std::string("A\0B", 3));
  ConfigRecord imported = odd;
  // Export followed by import must give back every one of these bytes exactly, so the text form
  // cannot normalise them away.
  EXPECT_TRUE(ImportConfigText(imported, ExportConfigText(odd)).empty());
  EXPECT_EQ(Bytes(imported), Bytes(odd));
}

// Each key reaches the field of its name: set through the text form, read
// through the record's own accessor.
TEST(ConfigTextTest, EveryKeyWritesTheFieldOfItsName) {
  using R = ConfigRecord;
  // Element [2] of the per-column keys is read back through this column, as the cases below show.
  constexpr auto kLd = GridColumn::kLdAutoUpgrade;
  // Each case pairs an assignment with an accessor and the text it should return. Among them:
  // directory paths gain their closing separator in their own style, an empty LogFileName reads
  // back as ZARVIK.LOG, flags are upper-cased and padded with dots, colour names ignore case and
  // spaces, yes/on/1/true all store 1, and an action may be spelled other ways.
  const struct {
    const char* assignment;
    std::function<std::string(const R&)> field;
    const char* expected;
  } cases[] = {
      {"BbsName=B", [](const R& r) { return r.BbsName(); }, "B"},
      {"SysOpName=S", [](const R& r) { return r.SysOpName(); }, "S"},
      {"MessageSenderName=M", [](const R& r) { return r.MessageSenderName(); }, "M"},
      {"BbsLocation=L", [](const R& r) { return r.BbsLocation(); }, "L"},
      {"BbsSystemPath=c:\\bbs", [](const R& r) { return r.BbsSystemPath(); }, "c:\\bbs\\"},
      {"MsgBasePath=c:\\msg", [](const R& r) { return r.MsgBasePath(); }, "c:\\msg"},
      {"UserFilePath=/srv/Users", [](const R& r) { return r.UserFilePath(); }, "/srv/Users/"},
      {"LogFileName=", [](const R& r) { return r.LogFileName(); }, "ZARVIK.LOG"},
      {"EditorCommand=ed *n", [](const R& r) { return r.EditorCommand(); }, "ed *n"},
      {"PageHeaderScreen=h", [](const R& r) { return r.PageHeaderScreen(); }, "h"},
      {"Tutor1Screen=t1", [](const R& r) { return r.Tutor1Screen(); }, "t1"},
      {"Tutor2Screen=t2", [](const R& r) { return r.Tutor2Screen(); }, "t2"},
      {"Callback1Screen=c1", [](const R& r) { return r.Callback1Screen(); }, "c1"},
      {"Callback2Screen=c2", [](const R& r) { return r.Callback2Screen(); }, "c2"},
      {"UserStatsScreen=u", [](const R& r) { return r.UserStatsScreen(); }, "u"},
      {"ModemInitString=ATZ", [](const R& r) { return r.ModemInitString(); }, "ATZ"},
      {"ModemDialString=ATDP", [](const R& r) { return r.ModemDialString(); }, "ATDP"},
      {"ModemOffHookString=ATH9", [](const R& r) { return r.ModemOffHookString(); }, "ATH9"},
      {"ModemOnHookString=ATH8", [](const R& r) { return r.ModemOnHookString(); }, "ATH8"},
      {"LongDistancePrefix=9,1", [](const R& r) { return r.LongDistancePrefix(); }, "9,1"},
      {"LocalVerifiedFlags[2]=x-", [](const R& r) { return r.LocalVerifiedFlags(2); }, "X-......"},
      {"LdAutoUpgradeFlags[3]=X", [](const R& r) { return r.LdAutoUpgradeFlags(3); }, "X......."},
      {"LdVerifiedFlags[4]=-", [](const R& r) { return r.LdVerifiedFlags(4); }, "-......."},
      {"OnlineColors[4]=Black", [](const R& r) { return std::to_string(r.OnlineColors(4)); }, "0"},
      {"CallbackColors[5]=Light Grey",
       [](const R& r) { return std::to_string(r.CallbackColors(5)); }, "7"},
      {"CallbackColors[6]=light cyan",
       [](const R& r) { return std::to_string(r.CallbackColors(6)); }, "11"},
      {"CallAttempts=255", [](const R& r) { return std::to_string(r.CallAttempts()); }, "255"},
      {"PasswordTries=7", [](const R& r) { return std::to_string(r.PasswordTries()); }, "7"},
      {"WelcomeBoard=65355", [](const R& r) { return std::to_string(r.WelcomeBoard()); }, "65355"},
      {"RedialDelay=16", [](const R& r) { return std::to_string(r.RedialDelay()); }, "16"},
      {"DialingTime=61", [](const R& r) { return std::to_string(r.DialingTime()); }, "61"},
      {"ResponseTime=11", [](const R& r) { return std::to_string(r.ResponseTime()); }, "11"},
      {"CallbackHours[Saturday]=.. .. .. .. .. .. .. .. .. .. .. .. .. .. .. .. .. .. .. .. "
       ".. .. .. .#",
       [](const R& r) { return std::to_string(r.CallbackHours(7, 48)); }, "1"},
      {"UseJamBase=yes", [](const R& r) { return std::to_string(r.UseJamBase()); }, "1"},
      {"AutoValidateLd=on", [](const R& r) { return std::to_string(r.AutoValidateLd()); }, "1"},
      {"AutoValidateEmsi=1", [](const R& r) { return std::to_string(r.AutoValidateEmsi()); }, "1"},
      {"LdCallback=true", [](const R& r) { return std::to_string(r.LdCallback()); }, "1"},
      {"CheckUserFile=No", [](const R& r) { return std::to_string(r.CheckUserFile()); }, "0"},
      {"CheckNumberLog=No", [](const R& r) { return std::to_string(r.CheckNumberLog()); }, "0"},
      {"ScanBadNumberFile=No", [](const R& r) { return std::to_string(r.ScanBadNumberFile()); },
       "0"},
      {"UsaNumberFormat=No", [](const R& r) { return std::to_string(r.UsaNumberFormat()); }, "0"},
      {"LogoffUnverified=Yes", [](const R& r) { return std::to_string(r.LogoffUnverified()); },
       "1"},
      {"LockoutUnverified=Yes", [](const R& r) { return std::to_string(r.LockoutUnverified()); },
       "1"},
      {"UseDorinfoX=Yes", [](const R& r) { return std::to_string(r.UseDorinfoX()); }, "1"},
      {"PostWelcomeMessage=No", [](const R& r) { return std::to_string(r.PostWelcomeMessage()); },
       "0"},
      {"PasswordToComment=Yes", [](const R& r) { return std::to_string(r.PasswordToComment()); },
       "1"},
      {"NewUserMessages=No", [](const R& r) { return std::to_string(r.NewUserMessages()); }, "0"},
      {"UpdateSecurityFlags[2]=No",
       [&](const R& r) { return std::to_string(r.UpdateSecurityFlags(kLd)); }, "0"},
      {"SubscriptionDays[2]=44",
       [&](const R& r) { return std::to_string(r.SubscriptionDays(kLd)); }, "44"},
      {"NewUserGroup[2]=65400", [&](const R& r) { return std::to_string(r.NewUserGroup(kLd)); },
       "65400"},
      {"HangUpAfterUpgrade[2]=Yes",
       [&](const R& r) { return std::to_string(r.HangUpAfterUpgrade(kLd)); }, "1"},
      {"NewSecurityLevel[2]=30",
       [&](const R& r) { return std::to_string(r.NewSecurityLevel(kLd)); }, "30"},
      {"ExemptionLevel=65535", [](const R& r) { return std::to_string(r.ExemptionLevel()); },
       "65535"},
      {"WarnFailedPassword=No", [](const R& r) { return std::to_string(r.WarnFailedPassword()); },
       "0"},
      {"WarnOutOfHours=Yes", [](const R& r) { return std::to_string(r.WarnOutOfHours()); }, "1"},
      {"WarnNoAutoVerify=Yes", [](const R& r) { return std::to_string(r.WarnNoAutoVerify()); },
       "1"},
      {"WarnDuplicateNumber=No", [](const R& r) { return std::to_string(r.WarnDuplicateNumber()); },
       "0"},
      {"WarnPreviouslyCalled=No",
       [](const R& r) { return std::to_string(r.WarnPreviouslyCalled()); }, "0"},
      {"WarnWrongFormat=Yes", [](const R& r) { return std::to_string(r.WarnWrongFormat()); }, "1"},
      {"WarnBadNumber=No", [](const R& r) { return std::to_string(r.WarnBadNumber()); }, "0"},
      {"ActionDialbackFailed=LockOut",
       [](const R& r) { return std::to_string(int(r.ActionDialbackFailed())); }, "2"},
      {"ActionFailedPassword=Set For Deletion.",
       [](const R& r) { return std::to_string(int(r.ActionFailedPassword())); }, "1"},
      {"ActionDuplicateNumber=lockout",
       [](const R& r) { return std::to_string(int(r.ActionDuplicateNumber())); }, "2"},
      {"ActionPreviouslyCalled=MarkForDeletion",
       [](const R& r) { return std::to_string(int(r.ActionPreviouslyCalled())); }, "1"},
      {"ActionBadNumber=MarkForDeletion",
       [](const R& r) { return std::to_string(int(r.ActionBadNumber())); }, "1"},
      {"TextSender=program", [](const R& r) { return std::to_string(r.TextSender()); }, "2"},
      {"TextDevice=/dev/ttyUSB2", [](const R& r) { return r.TextDevice(); }, "/dev/ttyUSB2"},
      {"TextProgram=gammu-smsd-inject TEXT +%NUMBER% -text %TEXT%",
       [](const R& r) { return r.TextProgram(); }, "gammu-smsd-inject TEXT +%NUMBER% -text %TEXT%"},
      {"TextSpoolDir=/var/spool/sms/outgoing", [](const R& r) { return r.TextSpoolDir(); },
       "/var/spool/sms/outgoing"},
      {"TextCountryCode=44", [](const R& r) { return r.TextCountryCode(); }, "44"},
      {"TextTrunkPrefix=0", [](const R& r) { return r.TextTrunkPrefix(); }, "0"},
      {"TextInternationalPrefix=011", [](const R& r) { return r.TextInternationalPrefix(); },
       "011"},
      {"TextTemplate=%CODE% for %BBS%", [](const R& r) { return r.TextTemplate(); },
       "%CODE% for %BBS%"},
      {"TextDailyLimit=20", [](const R& r) { return std::to_string(r.TextDailyLimit()); }, "20"},
      {"TextCodeMinutes=60", [](const R& r) { return std::to_string(r.TextCodeMinutes()); }, "60"},
  };
  // Names of the keys that some case sets, gathered so that a key added to the table without a
  // case fails below.
  std::set<std::string> covered;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.assignment);
    ConfigRecord record = ConfigRecord::Defaults("C:\\ZVK\\");
    // SetConfigValue returns an empty string on success and the problem's text otherwise.
    EXPECT_EQ(SetConfigValue(record, c.assignment), "");
    EXPECT_EQ(c.field(record), c.expected);
    const std::string name(c.assignment);
    // The name ends at the first '[' or '='. For example, "LdVerifiedFlags[4]=-" gives
    // "LdVerifiedFlags".
    covered.insert(name.substr(0, name.find_first_of("[=")));
  }
  for (const ConfigKey& key : ConfigKeys()) {
    EXPECT_TRUE(covered.contains(std::string(key.name))) << key.name << " has no case";
  }
}

TEST(ConfigTextTest, ImportNamesEveryFaultyLineAndChangesNothing) {
  const std::string text =
      "[System > Site Information]\n"  // 1
      "BbsName = " +
      std::string(51, 'x') + "\n" +             // 2 too long
      "SysOpName = caf\xC3\xA9 \xE2\x82\xAC\n"  // 3 euro sign
      "Colour = Blue\n"                         // 4 unknown key
      "[Modem > Values]\n"                      // 5
      "CallAttempts = 256\n"                    // 6 out of range
      "RedialDelay = soon\n"                    // 7 not a number
      "[Toggles]\n"                             // 8
      "UseJamBase = maybe\n"                    // 9 not yes/no
      "[Nowhere]\n"                             // 10 unknown section
      "NewSecurityLevel = 1, 2\n"               // 11 two of three
      "OnlineColors = Black, Blue, Blue, Blue, Blue, Blue, Blue, Blue, Blue\n"  // 12
      "CallbackColors = White, Blue, Blue, Blue, Blue, White\n"  // 13 white background
      "just some words\n"                                        // 14
      "ActionBadNumber = Shout\n"                                // 15
      "BbsLocation = \"open\n"                                   // 16
      "UseJamBase = Yes\n";                                      // 17 twice
  // A defaults record and its copy, so any change the faulty import makes would show.
  ConfigRecord record = ConfigRecord::Defaults("C:\\ZVK\\");
  const ConfigRecord before = record;
  const std::vector<TextProblem> problems = ImportConfigText(record, text);
  // One problem per faulty line, in line order, each message led by the key's name when a key was
  // recognised.
  const std::vector<std::pair<int, std::string>> expected = {
      {2, "BbsName: too long: 51 characters, the field holds 50"},
      {3, "SysOpName: U+20AC (\xE2\x82\xAC) has no character in code page 437"},
      {4, "unknown key \"Colour\""},
      {6, "CallAttempts: out of range: 256 (0 to 255)"},
      {7, "RedialDelay: not a whole number: \"soon\""},
      {9, "UseJamBase: not Yes or No: \"maybe\""},
      {10, "unknown section [Nowhere]"},
      {11, "NewSecurityLevel: needs 3 values separated by commas, not 2"},
      {12, "OnlineColors: value 1: \"Black\" is not a foreground colour (Blue to White)"},
      {13, "CallbackColors: value 1: \"White\" is not a background colour (Black to LightGray)"},
      {14, "not \"Key = value\": \"just some words\""},
      {15,
       "ActionBadNumber: not an account action: \"Shout\" (DoNothing, MarkForDeletion or "
       "LockOut)"},
      {16, "BbsLocation: the quotes do not close"},
      {17, "UseJamBase is given twice (first on line 9)"},
  };
  // ASSERT rather than EXPECT, because the loop below indexes problems by position.
  ASSERT_EQ(problems.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(problems[i].line, expected[i].first);
    EXPECT_EQ(problems[i].message, expected[i].second);
  }
  // The import that reported problems must leave the record equal to its state before.
  EXPECT_EQ(record, before);
}

// The text-message settings the door could not use are refused by --set and
// --import alike, with the reason.
TEST(ConfigTextTest, TextMessageValuesTheDoorCannotUseAreRefused) {
  // Each case pairs an assignment with the exact message it must produce.
  const struct {
    std::string assignment;
    std::string problem;
  } cases[] = {
      {"TextSender=Pigeon",
       "TextSender: not a text sender: \"Pigeon\" (Off, Modem, Program or Spool)"},
      {"TextCountryCode=+44", "TextCountryCode: digits only"},
      {"TextCountryCode=4412", "TextCountryCode: a country code has 1 to 3 digits"},
      {"TextTrunkPrefix=O", "TextTrunkPrefix: digits only"},
      {"TextInternationalPrefix=+", "TextInternationalPrefix: digits only"},
      {"TextTemplate=Your code",
       "TextTemplate: the template has no %CODE%, so the text would not carry the code"},
      {"TextTemplate=%BBS% %BBS% %BBS% %CODE% and some more words here",
       "TextTemplate: the text can reach 184 characters with a 50-character BBS name; one text "
       "holds 160"},
      {"TextTemplate=`%CODE%`",
       "TextTemplate: the template holds a character outside the GSM 7-bit alphabet (printable "
       "ASCII without `)"},
      {"TextTemplate=Caf\xC3\xA9 %CODE%",
       "TextTemplate: the template holds a character outside the GSM 7-bit alphabet (printable "
       "ASCII without `)"},
      {"TextCodeMinutes=61", "TextCodeMinutes: out of range: 61 (0 to 60)"},
  };
  // Each value is tried twice, once through SetConfigValue and once as a one-line import under the
  // text-message section. Both routes must give the same message and leave the record as it was.
  for (const auto& c : cases) {
    ConfigRecord record = ConfigRecord::Defaults("C:\\ZVK\\");
    const ConfigRecord before = record;
    EXPECT_EQ(SetConfigValue(record, c.assignment), c.problem) << c.assignment;
    EXPECT_EQ(record, before) << c.assignment;
    // The key is split at the first '=' and everything after it is the value, as SetConfigValue
    // takes it.
    const std::string key = c.assignment.substr(0, c.assignment.find('='));
    const std::string text = "[Modem > Text Messages]\n" + key + " = " +
                             c.assignment.substr(c.assignment.find('=') + 1) + "\n";
    const std::vector<TextProblem> problems = ImportConfigText(record, text);
    ASSERT_EQ(problems.size(), 1u) << text;
    EXPECT_EQ(problems[0].message, c.problem) << text;
    EXPECT_EQ(record, before) << text;
  }
}

// A file of today, the tail all zero, keeps the feature off through a round
// trip, and a configuration that never names the text keys leaves them so.
TEST(ConfigTextTest, TheTextSettingsOfANewFileAreOffAndEmpty) {
  // A new record's export must still write the text-message section, with the sender off and a
  // daily limit of 0.
  const ConfigRecord record = ConfigRecord::Defaults("C:\\ZVK\\");
  const std::string text = ExportConfigText(record);
  EXPECT_NE(text.find("[Modem > Text Messages]"), std::string::npos) << text;
  EXPECT_NE(text.find("TextSender = Off\n"), std::string::npos) << text;
  EXPECT_NE(text.find("TextDailyLimit = 0\n"), std::string::npos) << text;
  ConfigRecord imported = record;
  // Importing that export must change nothing, so the off and empty values survive the round trip.
  EXPECT_TRUE(ImportConfigText(imported, text).empty());
  EXPECT_EQ(imported, record);
}

TEST(ConfigTextTest, TextsAreCountedInCodePage437Characters) {
  // Default-constructed rather than built from Defaults, because only BbsName is set and read
  // here.
  ConfigRecord record;
  // 50 "é" are 100 bytes of UTF-8 but 50 characters of the field.
  std::string accents;
  // Each two-byte UTF-8 character is stored as the single byte 0x82, so 100 bytes of input fill
  // the 50-character field exactly.
  for (int i = 0; i < 50; ++i) {
    accents += "\xC3\xA9";
  }
  EXPECT_EQ(SetConfigValue(record, "BbsName=" + accents), "");
  EXPECT_EQ(record.BbsName(), std::string(50, '\x82'));
  // The screen's pictures of control bytes and the box characters come back.
  EXPECT_EQ(SetConfigValue(record, "BbsName=\xE2\x98\xBA\xE2\x96\x91 BBS"), "");
  // The two three-byte UTF-8 sequences are stored as the single bytes 0x01 and 0xB0.
  // GetConfigValue turns them back into the same UTF-8.
  EXPECT_EQ(record.BbsName(), "\x01\xB0 BBS");
  std::string problem;
  EXPECT_EQ(GetConfigValue(record, "BbsName", problem), "\xE2\x98\xBA\xE2\x96\x91 BBS");
  // Spaces at the ends and quotes survive through quotes.
  EXPECT_EQ(SetConfigValue(record, "BbsName=\"  \"\"Q\"\" \""), "");
  EXPECT_EQ(record.BbsName(), "  \"Q\" ");
  EXPECT_EQ(GetConfigValue(record, "BbsName", problem), "\"  \"\"Q\"\" \"");
}

TEST(ConfigTextTest, AbsentKeysKeepTheirValues) {
  ConfigRecord record = ConfigRecord::Defaults("C:\\ZVK\\");
  record.SetBbsName("Kept BBS");
  // Only a Toggles section is given. BbsName is absent from it, so it must keep the value set just
  // before.
  EXPECT_TRUE(ImportConfigText(record, "[Toggles]\nUseJamBase = Yes\n").empty());
  EXPECT_EQ(record.BbsName(), "Kept BBS");
  EXPECT_TRUE(record.UseJamBase());
}

TEST(ConfigTextTest, CallbackHoursAreSevenNamedLinesOfMarks) {
  ConfigRecord record;
  // Day 1 is Sunday and day 7 Saturday; slot 1 is the first half hour and slot 48 the last. The
  // export writes the slots in pairs, one pair per hour, separated by spaces.
  record.SetCallbackHours(1, 1, true);
  record.SetCallbackHours(7, 48, true);
  const std::string text = ExportConfigText(record);
  EXPECT_NE(text.find("CallbackHours =\n    Sunday    #. .. "), std::string::npos);
  EXPECT_NE(text.find("    Saturday  .. .. .. .. .. .. .. .. .. .. .. .. .. .. .. .. .. .. .. .. "
                      ".. .. .. .#\n"),
            std::string::npos);
  // A day left out keeps its slots; another mark form is read too.
  ConfigRecord changed = record;
  // A lower-case day name with 48 marks run together is accepted. Sunday is not named, so its slot
  // 1 stays set, while Monday's slot 17 becomes set.
  EXPECT_TRUE(ImportConfigText(changed,
                               "CallbackHours =\n"
                               "  monday ################################################\n")
                  .empty());
  EXPECT_TRUE(changed.CallbackHours(1, 1));
  EXPECT_TRUE(changed.CallbackHours(2, 17));
  // A day with 2 marks and an unknown day name follow each other, and exactly one problem comes
  // back, the one about Sunday's count.
  const std::vector<TextProblem> problems =
      ImportConfigText(changed, "CallbackHours =\n  Sunday ##\n  Someday ..\n");
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].message, "CallbackHours: Sunday: needs 48 marks, one per half hour, not 2");
}

TEST(ConfigTextTest, GetAndSetNameOneElementOrTheWholeKey) {
  ConfigRecord record = ConfigRecord::Defaults("C:\\ZVK\\");
  // A whole key takes comma-separated values, and [2] replaces only the middle one, so reading the
  // whole key gives 20, 30, 50.
  EXPECT_EQ(SetConfigValue(record, "NewSecurityLevel=20, 0, 50"), "");
  EXPECT_EQ(SetConfigValue(record, "NewSecurityLevel[2]=30"), "");
  std::string problem;
  EXPECT_EQ(GetConfigValue(record, "NewSecurityLevel", problem), "20, 30, 50");
  // Key names match without regard to case.
  EXPECT_EQ(GetConfigValue(record, "newsecuritylevel[3]", problem), "50");
  // A colour is read back by name rather than by number.
  EXPECT_EQ(GetConfigValue(record, "OnlineColors[4]", problem), "Blue");
  // An element outside 1 to 3 returns an empty string and sets problem to the reason.
  EXPECT_EQ(GetConfigValue(record, "NewSecurityLevel[4]", problem), "");
  EXPECT_EQ(problem, "NewSecurityLevel has no element \"4\" (1 to 3)");
  // NewSecurityLevel's maximum is 65355, so 65356 is refused with its range.
  EXPECT_EQ(SetConfigValue(record, "NewSecurityLevel[2]=65356"),
            "NewSecurityLevel: out of range: 65356 (0 to 65355)");
  EXPECT_EQ(SetConfigValue(record, "Nothing=1"), "unknown key \"Nothing\"");
  EXPECT_EQ(SetConfigValue(record, "BbsName"), "\"BbsName\" is not KEY=VALUE");
  // None of the refused assignments changed the values set earlier.
  EXPECT_EQ(GetConfigValue(record, "NewSecurityLevel", problem), "20, 30, 50");
}

TEST(ConfigTextTest, EveryKeyCarriesItsMenuHelpLine) {
  const std::string text = ExportConfigText(ConfigRecord::Defaults("C:\\ZVK\\"));
  // Each line is the key's help text and type text as written just above its assignment.
  // Per-element lines carry the element number, and colour lines carry (B) for a background.
  for (const char* help :
       {"; The name of this bulletin board system\n; Text, at most 50 characters\nBbsName = ",
        "; 2: LD auto-validated user security\n", "; 4: Colour of header background (B)\n",
        "; Long distance call back hours setup\n",
        "; Should Zarvik scan the bad number file for unauthorized "
        "prefixes/suffixes?\n"}) {
    EXPECT_NE(text.find(help), std::string::npos) << help;
  }
  for (const ConfigKey& key : ConfigKeys()) {
    // Every key needs at least two comment lines: its help line and the line describing its value.
    EXPECT_GE(KeyComments(key).size(), 2u) << key.name << " lacks its help line";
  }
}

// Covers a byte-order mark, CRLF line ends, indented keys, and an empty value that gathers the
// indented lines below it while skipping the remark among them.
TEST(IniFileTest, IndentedKeysAreKeysAndOnlyAnEmptyValueTakesLinesBelow) {
  const IniText ini = ParseIni(
      "\xEF\xBB\xBF[A]\r\n"
      "  One = 1\r\n"
      "  Two = 2\n"
      "Many =\n"
      "   first line\n"
      "  ; a remark\n"
      "   second line\n"
      "Last = x\n");
  // The four entries are One, Two, Many and Last; the section header is not an entry.
  ASSERT_EQ(ini.entries.size(), 4u);
  EXPECT_EQ(ini.entries[1].key, "Two");
  // Continuation lines lose their indent and are joined with newlines.
  EXPECT_EQ(ini.entries[2].value, "first line\nsecond line");
  EXPECT_EQ(ini.entries[3].line, 8);
  EXPECT_TRUE(ini.problems.empty());
}

}  // namespace
}  // namespace zvk::config
