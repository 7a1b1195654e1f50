// ZARVIK.CFG: every setting of the door and the utility in one 3000-byte
// record. The utility creates and edits it; the door only reads it. The file's
// size is its only compatibility check. The image keeps the bytes no field
// names (the title area, reserved areas, stale characters after a string's
// text), so a load followed by a save writes them back unchanged.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos_error.h"
#include "platform/file_system.h"
#include "shared/byte_record.h"

namespace zvk {

// What is done to an account when a check fails. A stored byte outside 0..2 is
// kept as read; it stands for no action.
enum class AccountAction : std::uint8_t {
  kDoNothing = 0,
  kMarkForDeletion = 1,
  kLockOut = 2,
};

// The three kinds of upgraded user, the columns of the user-settings grid.
enum class GridColumn {
  kLocalVerified = 1,  // verified on a local call
  kLdAutoUpgrade = 2,  // long distance, upgraded without a call-back
  kLdVerified = 3,     // long distance, verified by call-back
};
inline constexpr GridColumn kGridColumns[] = {GridColumn::kLocalVerified,
                                              GridColumn::kLdAutoUpgrade, GridColumn::kLdVerified};
// The column's heading in ZVKCFG's grid: "Local Verified", "LD AutoUpgrade",
// "LD Verified".
std::string_view GridColumnName(GridColumn column);

// Where each field of the record starts, and how many characters its texts
// hold: the layout both programs share byte for byte.
namespace config_offset {
constexpr std::size_t kFileTitle = 0;
constexpr std::size_t kEofMark = 80;
constexpr std::size_t kSysOpName = 82;
constexpr std::size_t kBbsName = 133;
constexpr std::size_t kModemInitString = 184;
constexpr std::size_t kModemDialString = 230;
constexpr std::size_t kModemOnHookString = 276;
constexpr std::size_t kModemOffHookString = 322;
constexpr std::size_t kLongDistancePrefix = 368;
constexpr std::size_t kUserFilePath = 414;
constexpr std::size_t kBbsSystemPath = 479;
constexpr std::size_t kMsgBasePath = 544;
constexpr std::size_t kLogFileName = 609;
constexpr std::size_t kEditorCommand = 674;
constexpr std::size_t kBbsLocation = 739;
constexpr std::size_t kMessageSenderName = 790;
constexpr std::size_t kPageHeaderScreen = 841;
constexpr std::size_t kTutor1Screen = 904;
constexpr std::size_t kTutor2Screen = 967;
constexpr std::size_t kCallback1Screen = 1030;
constexpr std::size_t kCallback2Screen = 1093;
constexpr std::size_t kUserStatsScreen = 1156;
constexpr std::size_t kLocalVerifiedFlags = 1219;
constexpr std::size_t kLdVerifiedFlags = 1255;
constexpr std::size_t kLdAutoUpgradeFlags = 1291;
constexpr std::size_t kOnlineColors = 1327;
constexpr std::size_t kReservedColourWords = 1345;
constexpr std::size_t kCallbackColors = 1363;
constexpr std::size_t kCallAttempts = 1375;
constexpr std::size_t kPasswordTries = 1376;
constexpr std::size_t kWelcomeBoard = 1377;
constexpr std::size_t kCallbackHours = 1379;
constexpr std::size_t kUseJamBase = 1715;
constexpr std::size_t kAutoValidateLd = 1716;
constexpr std::size_t kAutoValidateEmsi = 1717;
constexpr std::size_t kLdCallback = 1718;
constexpr std::size_t kCheckUserFile = 1719;
constexpr std::size_t kCheckNumberLog = 1720;
constexpr std::size_t kScanBadNumberFile = 1721;
constexpr std::size_t kUsaNumberFormat = 1722;
constexpr std::size_t kLogoffUnverified = 1723;
constexpr std::size_t kLockoutUnverified = 1724;
constexpr std::size_t kUseDorinfoX = 1725;
constexpr std::size_t kPostWelcomeMessage = 1726;
constexpr std::size_t kPasswordToComment = 1727;
constexpr std::size_t kNewUserMessages = 1728;
constexpr std::size_t kUpdateSecurityFlags = 1729;
constexpr std::size_t kSubscriptionDays = 1732;
constexpr std::size_t kNewUserGroup = 1735;
constexpr std::size_t kHangUpAfterUpgrade = 1741;
constexpr std::size_t kExemptionLevel = 2000;
constexpr std::size_t kNewSecurityLevel = 2002;
constexpr std::size_t kRedialDelay = 2008;
constexpr std::size_t kDialingTime = 2010;
constexpr std::size_t kResponseTime = 2012;
constexpr std::size_t kWarnFailedPassword = 2014;
constexpr std::size_t kWarnOutOfHours = 2015;
constexpr std::size_t kWarnNoAutoVerify = 2016;
constexpr std::size_t kWarnDuplicateNumber = 2017;
constexpr std::size_t kWarnPreviouslyCalled = 2018;
constexpr std::size_t kWarnWrongFormat = 2019;
constexpr std::size_t kWarnBadNumber = 2020;
constexpr std::size_t kActionDialbackFailed = 2021;
constexpr std::size_t kActionFailedPassword = 2022;
constexpr std::size_t kActionDuplicateNumber = 2024;
constexpr std::size_t kActionPreviouslyCalled = 2025;
constexpr std::size_t kActionBadNumber = 2026;
// The text-message settings, in what was the zero-filled tail; a record with
// all of them zero has the feature off. Byte layout:
//   2027      TextSender, byte: 0 Off, 1 Modem, 2 Program, 3 Spool
//   2028-2029 TextDailyLimit, word (0: the default, 50)
//   2030-2031 TextCodeMinutes, word (0: the default, 10)
//   2032-2037 TextCountryCode, string[5]
//   2038-2043 TextTrunkPrefix, string[5]
//   2044-2049 TextInternationalPrefix, string[5]
//   2050-2114 TextDevice, string[64]
//   2115-2179 TextSpoolDir, string[64]
//   2180-2256 TextProgram, string[76]
//   2257-2333 TextTemplate, string[76] (empty: the default template)
//   2334-2999 reserved, zero
constexpr std::size_t kTextSender = 2027;
constexpr std::size_t kTextDailyLimit = 2028;
constexpr std::size_t kTextCodeMinutes = 2030;
constexpr std::size_t kTextCountryCode = 2032;
constexpr std::size_t kTextTrunkPrefix = 2038;
constexpr std::size_t kTextInternationalPrefix = 2044;
constexpr std::size_t kTextDevice = 2050;
constexpr std::size_t kTextSpoolDir = 2115;
constexpr std::size_t kTextProgram = 2180;
constexpr std::size_t kTextTemplate = 2257;
constexpr std::size_t kReservedTail = 2334;
}  // namespace config_offset

namespace config_capacity {
constexpr std::size_t kFileTitle = 79;
constexpr std::size_t kName = 50;
constexpr std::size_t kModem = 45;
constexpr std::size_t kPath = 64;
constexpr std::size_t kScreen = 62;
constexpr std::size_t kFlags = 8;
constexpr std::size_t kDialPrefix = 5;    // country code, trunk and international prefixes
constexpr std::size_t kTextCommand = 76;  // the text program and the text template
}  // namespace config_capacity

enum class ConfigLoadStatus {
  kOk,
  kMissing,    // no such file
  kEmpty,      // 0 bytes: a file of an older version
  kWrongSize,  // any other size than 3000 bytes
  kReadError,  // the file exists but could not be opened or read
};

struct ConfigLoadResult {
  ConfigLoadStatus status = ConfigLoadStatus::kOk;
  platform::DosError error = platform::dos::kOk;  // with kReadError
  std::uint64_t size = 0;                         // with kWrongSize
};

class ConfigRecord {
 public:
  static constexpr std::size_t kSize = 3000;
  static constexpr std::string_view kFileName = "ZARVIK.CFG";
  static constexpr std::uint8_t kEofMarkValue = 26;

  // All bytes zero: strings empty, numbers 0.
  ConfigRecord() = default;
  // The record the utility writes when it creates the file. currentDirectory is
  // the DOS-style directory the display files are looked for in, ending in "\"
  // (for example "C:\DOORS\ZVK\"); it is put in front of their base names.
  static ConfigRecord Defaults(std::string_view currentDirectory);

  // Reads the whole record from dosPath after checking that the file is exactly
  // 3000 bytes long. On failure the record is left as it was.
  ConfigLoadResult Load(const platform::FileSystem& fileSystem, std::string_view dosPath);
  // Writes the whole image over the start of the file, creating it when missing.
  platform::DosError Save(const platform::FileSystem& fileSystem, std::string_view dosPath) const;

  const ByteRecord<kSize>& Image() const { return image_; }
  ByteRecord<kSize>& Image() { return image_; }
  bool operator==(const ConfigRecord&) const = default;

  // Title area and end-of-text mark; neither program reads them.
  std::string FileTitle() const;
  void SetFileTitle(std::string_view text);
  std::uint8_t EofMark() const;
  void SetEofMark(std::uint8_t value);

  // Site and modem texts.
  std::string SysOpName() const;
  void SetSysOpName(std::string_view text);
  std::string BbsName() const;
  void SetBbsName(std::string_view text);
  std::string ModemInitString() const;
  void SetModemInitString(std::string_view text);
  std::string ModemDialString() const;
  void SetModemDialString(std::string_view text);
  std::string ModemOnHookString() const;
  void SetModemOnHookString(std::string_view text);
  std::string ModemOffHookString() const;
  void SetModemOffHookString(std::string_view text);
  std::string LongDistancePrefix() const;
  void SetLongDistancePrefix(std::string_view text);

  // Paths.
  std::string UserFilePath() const;
  void SetUserFilePath(std::string_view text);
  std::string BbsSystemPath() const;
  void SetBbsSystemPath(std::string_view text);
  std::string MsgBasePath() const;
  void SetMsgBasePath(std::string_view text);
  std::string LogFileName() const;
  void SetLogFileName(std::string_view text);
  std::string EditorCommand() const;
  void SetEditorCommand(std::string_view text);
  std::string BbsLocation() const;
  void SetBbsLocation(std::string_view text);
  std::string MessageSenderName() const;
  void SetMessageSenderName(std::string_view text);

  // Display files: path and base name, without extension.
  std::string PageHeaderScreen() const;
  void SetPageHeaderScreen(std::string_view text);
  std::string Tutor1Screen() const;
  void SetTutor1Screen(std::string_view text);
  std::string Tutor2Screen() const;
  void SetTutor2Screen(std::string_view text);
  std::string Callback1Screen() const;
  void SetCallback1Screen(std::string_view text);
  std::string Callback2Screen() const;
  void SetCallback2Screen(std::string_view text);
  std::string UserStatsScreen() const;
  void SetUserStatsScreen(std::string_view text);

  // Flag-set changes, set 1..4 = flag sets A..D; 8 characters, "X" on, "-" off,
  // anything else unchanged.
  std::string LocalVerifiedFlags(int set) const;
  void SetLocalVerifiedFlags(int set, std::string_view text);
  std::string LdVerifiedFlags(int set) const;
  void SetLdVerifiedFlags(int set, std::string_view text);
  std::string LdAutoUpgradeFlags(int set) const;
  void SetLdAutoUpgradeFlags(int set, std::string_view text);
  // The same three blocks addressed by grid column (stored as columns 1, 3, 2).
  std::string GridFlags(GridColumn column, int set) const;
  void SetGridFlags(GridColumn column, int set, std::string_view text);

  // Colours: OnlineColors 1..9, CallbackColors 1..6. ColourSlot 1..17 is the
  // door's colour table: the nine online colours, then the eight reserved words
  // stored after them (ReservedColourWord 1..8).
  std::uint16_t OnlineColors(int index) const;
  void SetOnlineColors(int index, std::uint16_t colour);
  std::uint16_t ReservedColourWord(int index) const;
  void SetReservedColourWord(int index, std::uint16_t value);
  std::uint16_t ColourSlot(int slot) const;
  std::uint16_t CallbackColors(int index) const;
  void SetCallbackColors(int index, std::uint16_t colour);

  // Modem values.
  std::uint8_t CallAttempts() const;
  void SetCallAttempts(std::uint8_t value);
  std::uint8_t PasswordTries() const;
  void SetPasswordTries(std::uint8_t value);
  std::uint16_t WelcomeBoard() const;
  void SetWelcomeBoard(std::uint16_t value);
  std::uint16_t RedialDelay() const;
  void SetRedialDelay(std::uint16_t value);
  std::uint16_t DialingTime() const;
  void SetDialingTime(std::uint16_t value);
  std::uint16_t ResponseTime() const;
  void SetResponseTime(std::uint16_t value);

  // Long-distance call-back allowed in the half hour: day 1..7 = Sunday..Saturday,
  // slot 1..48 (slot 2h+1 is h:00-h:29, slot 2h+2 is h:30-h:59).
  bool CallbackHours(int day, int slot) const;
  void SetCallbackHours(int day, int slot, bool allowed);
  static std::size_t CallbackHoursOffset(int day, int slot);

  // Toggles. A stored byte other than 0 reads as set; setting writes 0 or 1.
  bool UseJamBase() const;
  void SetUseJamBase(bool on);
  bool AutoValidateLd() const;
  void SetAutoValidateLd(bool on);
  bool AutoValidateEmsi() const;
  void SetAutoValidateEmsi(bool on);
  bool LdCallback() const;
  void SetLdCallback(bool on);
  bool CheckUserFile() const;
  void SetCheckUserFile(bool on);
  bool CheckNumberLog() const;
  void SetCheckNumberLog(bool on);
  bool ScanBadNumberFile() const;
  void SetScanBadNumberFile(bool on);
  bool UsaNumberFormat() const;
  void SetUsaNumberFormat(bool on);
  bool LogoffUnverified() const;
  void SetLogoffUnverified(bool on);
  bool LockoutUnverified() const;
  void SetLockoutUnverified(bool on);
  bool UseDorinfoX() const;
  void SetUseDorinfoX(bool on);
  bool PostWelcomeMessage() const;
  void SetPostWelcomeMessage(bool on);
  bool PasswordToComment() const;
  void SetPasswordToComment(bool on);
  bool NewUserMessages() const;
  void SetNewUserMessages(bool on);

  // User-settings grid, per column.
  bool UpdateSecurityFlags(GridColumn column) const;
  void SetUpdateSecurityFlags(GridColumn column, bool on);
  std::uint8_t SubscriptionDays(GridColumn column) const;
  void SetSubscriptionDays(GridColumn column, std::uint8_t days);
  std::uint16_t NewUserGroup(GridColumn column) const;
  void SetNewUserGroup(GridColumn column, std::uint16_t group);
  bool HangUpAfterUpgrade(GridColumn column) const;
  void SetHangUpAfterUpgrade(GridColumn column, bool on);
  std::uint16_t NewSecurityLevel(GridColumn column) const;
  void SetNewSecurityLevel(GridColumn column, std::uint16_t level);
  // A new security level of 0 is one not set: with the column's security and
  // flags updated, its callers keep their level (0 would lock them out).
  bool KeepsSecurityLevel(GridColumn column) const;
  std::uint16_t ExemptionLevel() const;
  void SetExemptionLevel(std::uint16_t level);

  // SysOp notices.
  bool WarnFailedPassword() const;
  void SetWarnFailedPassword(bool on);
  bool WarnOutOfHours() const;
  void SetWarnOutOfHours(bool on);
  bool WarnNoAutoVerify() const;
  void SetWarnNoAutoVerify(bool on);
  bool WarnDuplicateNumber() const;
  void SetWarnDuplicateNumber(bool on);
  bool WarnPreviouslyCalled() const;
  void SetWarnPreviouslyCalled(bool on);
  bool WarnWrongFormat() const;
  void SetWarnWrongFormat(bool on);
  bool WarnBadNumber() const;
  void SetWarnBadNumber(bool on);

  // Account actions.
  AccountAction ActionDialbackFailed() const;
  void SetActionDialbackFailed(AccountAction action);
  AccountAction ActionFailedPassword() const;
  void SetActionFailedPassword(AccountAction action);
  AccountAction ActionDuplicateNumber() const;
  void SetActionDuplicateNumber(AccountAction action);
  AccountAction ActionPreviouslyCalled() const;
  void SetActionPreviouslyCalled(AccountAction action);
  AccountAction ActionBadNumber() const;
  void SetActionBadNumber(AccountAction action);

  // Text messages. TextSender is the stored byte (0 Off, 1 Modem, 2 Program,
  // 3 Spool); the numbers read 0 when not set.
  std::uint8_t TextSender() const;
  void SetTextSender(std::uint8_t value);
  std::uint16_t TextDailyLimit() const;
  void SetTextDailyLimit(std::uint16_t value);
  std::uint16_t TextCodeMinutes() const;
  void SetTextCodeMinutes(std::uint16_t value);
  std::string TextCountryCode() const;
  void SetTextCountryCode(std::string_view text);
  std::string TextTrunkPrefix() const;
  void SetTextTrunkPrefix(std::string_view text);
  std::string TextInternationalPrefix() const;
  void SetTextInternationalPrefix(std::string_view text);
  std::string TextDevice() const;
  void SetTextDevice(std::string_view text);
  std::string TextSpoolDir() const;
  void SetTextSpoolDir(std::string_view text);
  std::string TextProgram() const;
  void SetTextProgram(std::string_view text);
  std::string TextTemplate() const;
  void SetTextTemplate(std::string_view text);

 private:
  std::string Text(std::size_t offset, std::size_t capacity) const;
  void SetText(std::size_t offset, std::size_t capacity, std::string_view text);
  bool Flag(std::size_t offset) const;
  void SetFlag(std::size_t offset, bool on);

  ByteRecord<kSize> image_;
};

}  // namespace zvk
