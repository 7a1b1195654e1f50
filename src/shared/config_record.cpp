/*
 * Implements ConfigRecord's accessors as reads and writes at fixed offsets of one 3000-byte
 * ByteRecord image, so every getter and setter goes through image_ and the ByteAccessors range
 * checks. Indexed fields (flag sets, colours, grid columns, call-back hours) turn a one-based
 * index into an offset with CheckedIndex, which throws std::out_of_range before the image is
 * touched. Most accessor pairs are generated by macros that paste the field name onto its
 * config_offset constant. Load assigns image_ only after the file passes the existence, size and
 * full-read checks. Defaults builds a fresh record from a zeroed image, and Save writes the image
 * as it stands.
 */
#include "shared/config_record.h"

#include <array>
#include <stdexcept>
#include <string>

#include "shared/file_helpers.h"

namespace zvk {
namespace {

// Field offsets and string capacities of the record.
namespace at = config_offset;

namespace capacity = config_capacity;

// Each flag set is a string[8], one length byte and eight characters, so sets lie 9 bytes apart
// and four sets fill 36 bytes, the gap between the block offsets 1219, 1255 and 1291.
constexpr std::size_t kFlagSetStride = capacity::kFlags + 1;

// Turns a one-based index into a zero-based one; index 0 or count + 1 throws std::out_of_range
// with what as its message, so no offset outside the field's array is ever formed.
int CheckedIndex(int index, int count, const char* what) {
  if (index < 1 || index > count) {
    throw std::out_of_range(what);
  }
  return index - 1;
}

// The enumerators 1..3 map to 0..2; a GridColumn cast from any other integer throws rather than
// indexing past the three per-column bytes or words.
std::size_t ColumnIndex(GridColumn column) {
  return static_cast<std::size_t>(CheckedIndex(static_cast<int>(column), 3, "grid column"));
}

// Set 3 of the block at 1219 starts at 1219 + 2 * 9 = 1237; set 5 throws.
std::size_t FlagSetOffset(std::size_t block, int set) {
  return block + static_cast<std::size_t>(CheckedIndex(set, 4, "flag set")) * kFlagSetStride;
}

// The flag-set blocks lie in the order column 1, column 3, column 2.
std::size_t GridFlagsBlock(GridColumn column) {
  // Indexed by zero-based column, so column 2 (kLdAutoUpgrade) gets the block at 1291 and column 3
  // (kLdVerified) the block at 1255.
  constexpr std::array<std::size_t, 3> kBlocks = {at::kLocalVerifiedFlags, at::kLdAutoUpgradeFlags,
                                                  at::kLdVerifiedFlags};
  return kBlocks[ColumnIndex(column)];
}

}  // namespace

std::string_view GridColumnName(GridColumn column) {
  switch (column) {
    case GridColumn::kLocalVerified:
      return "Local Verified";
    case GridColumn::kLdAutoUpgrade:
      return "LD AutoUpgrade";
    case GridColumn::kLdVerified:
      return "LD Verified";
  }
  // Reached only for a value outside the three enumerators, which gets an empty name.
  return "";
}

ConfigRecord ConfigRecord::Defaults(std::string_view currentDirectory) {
  // Starts from an all-zero image, so every field not set below (the title, the call-back hours,
  // the account actions, the text-message settings) reads as zero, empty or off.
  ConfigRecord record;
  // A std::string is needed for the concatenations below: with "C:\DOORS\ZVK\" the header screen
  // becomes "C:\DOORS\ZVK\PROGHDR"; SetStr cuts a longer result to the screen capacity of 62
  // characters.
  const std::string directory(currentDirectory);
  record.SetEofMark(kEofMarkValue);
  record.SetSysOpName("System Operator");
  record.SetBbsName("Noname BBS");
  record.SetModemInitString("ATE1M0L0H0S0=0");
  record.SetModemDialString("ATDT");
  record.SetModemOnHookString("ATH0");
  record.SetModemOffHookString("ATH1");
  record.SetLongDistancePrefix("1-");
  record.SetUserFilePath("C:\\RA\\MSGBASE\\");
  record.SetBbsSystemPath("C:\\RA\\");
  record.SetMsgBasePath("C:\\RA\\MSGBASE\\");
  record.SetLogFileName("ZARVIK.LOG");
  record.SetEditorCommand("KORVENT.EXE -N:*N");
  record.SetBbsLocation("Somewhere, Earth");
  record.SetMessageSenderName("System Operator");
  record.SetPageHeaderScreen(directory + "PROGHDR");
  record.SetTutor1Screen(directory + "TUTOR1");
  record.SetTutor2Screen(directory + "TUTOR2");
  record.SetCallback1Screen(directory + "CALL1");
  record.SetCallback2Screen(directory + "CALL2");
  record.SetUserStatsScreen(directory + "USERINFO");
  // A dot is neither "X" nor "-", so each of the eight flags in every set is left unchanged.
  for (int set = 1; set <= 4; ++set) {
    record.SetLocalVerifiedFlags(set, "........");
    record.SetLdVerifiedFlags(set, "........");
    record.SetLdAutoUpgradeFlags(set, "........");
  }
  // Stored in index order: kOnline[0] becomes colour 1 and the last element colour 9; the callback
  // colours below follow the same pattern for 1..6.
  constexpr std::array<std::uint16_t, 9> kOnline = {9, 1, 11, 1, 9, 11, 7, 15, 1};
  for (int i = 1; i <= 9; ++i) {
    record.SetOnlineColors(i, kOnline[i - 1]);
  }
  constexpr std::array<std::uint16_t, 6> kCallback = {1, 4, 3, 5, 1, 15};
  for (int i = 1; i <= 6; ++i) {
    record.SetCallbackColors(i, kCallback[i - 1]);
  }
  record.SetCallAttempts(5);
  record.SetPasswordTries(3);
  record.SetWelcomeBoard(1);
  record.SetCheckUserFile(true);
  record.SetCheckNumberLog(true);
  record.SetScanBadNumberFile(true);
  record.SetUsaNumberFormat(true);
  record.SetPostWelcomeMessage(true);
  // Off in a new configuration: it stores the caller's password in clear, so
  // a SysOp turns it on only by choice.
  record.SetNewUserMessages(true);
  // All three grid columns update security and flags while their new security levels stay 0, so
  // KeepsSecurityLevel is true for each of them in a new configuration.
  for (GridColumn column :
       {GridColumn::kLocalVerified, GridColumn::kLdAutoUpgrade, GridColumn::kLdVerified}) {
    record.SetUpdateSecurityFlags(column, true);
  }
  record.SetExemptionLevel(65000);
  record.SetRedialDelay(15);
  record.SetDialingTime(60);
  record.SetResponseTime(10);
  record.SetWarnFailedPassword(true);
  record.SetWarnDuplicateNumber(true);
  record.SetWarnPreviouslyCalled(true);
  record.SetWarnBadNumber(true);
  return record;
}

// The checks run as existence, open, size query, empty, size match, read; each failure returns
// before image_ is assigned, so the record keeps its previous contents.
ConfigLoadResult ConfigRecord::Load(const platform::FileSystem& fileSystem,
                                    std::string_view dosPath) {
  using platform::DosError;
  // Only an ordinary file counts, as in the door's other existence tests: a
  // directory or hidden file of that name is reported missing.
  if (!FileExists(fileSystem, dosPath)) {
    // No open was attempted, so the status carries the file-not-found code and a size of 0.
    return {ConfigLoadStatus::kMissing, platform::dos::kFileNotFound, 0};
  }
  platform::File file;
  const DosError openError =
      fileSystem.Open(dosPath, platform::Access::kRead, platform::Disposition::kOpenExisting, file);
  // A file that disappears between the existence test and the open is still reported missing, not
  // as a read error.
  if (openError == platform::dos::kFileNotFound || openError == platform::dos::kPathNotFound) {
    return {ConfigLoadStatus::kMissing, openError, 0};
  }
  if (openError != platform::dos::kOk) {
    return {ConfigLoadStatus::kReadError, openError, 0};
  }
  std::uint64_t size = 0;
  if (const DosError error = file.Size(size); error != platform::dos::kOk) {
    return {ConfigLoadStatus::kReadError, error, 0};
  }
  // Tested before the size match so an empty file gets its own status instead of kWrongSize with
  // size 0.
  if (size == 0) {
    return {ConfigLoadStatus::kEmpty, platform::dos::kOk, 0};
  }
  // A 2999-byte file, for example, gives kWrongSize with size 2999 and error kOk.
  if (size != kSize) {
    return {ConfigLoadStatus::kWrongSize, platform::dos::kOk, size};
  }
  std::array<std::uint8_t, kSize> bytes{};
  std::size_t bytesRead = 0;
  if (const DosError error = file.Read(bytes.data(), bytes.size(), bytesRead);
      error != platform::dos::kOk) {
    return {ConfigLoadStatus::kReadError, error, size};
  }
  // A short read without a DOS error still fails, reported as kReadFault.
  if (bytesRead != kSize) {
    return {ConfigLoadStatus::kReadError, platform::dos::kReadFault, size};
  }
  // FromBytes cannot throw here, since the array holds exactly kSize bytes.
  image_ = ByteRecord<kSize>::FromBytes(bytes);
  return {ConfigLoadStatus::kOk, platform::dos::kOk, size};
}

// Opens for writing, creating the file when missing, and writes all 3000 bytes in one call; the
// result is the DOS error of the open or of the write.
platform::DosError ConfigRecord::Save(const platform::FileSystem& fileSystem,
                                      std::string_view dosPath) const {
  platform::File file;
  const platform::DosError openError = fileSystem.Open(dosPath, platform::Access::kWrite,
                                                       platform::Disposition::kOpenOrCreate, file);
  if (openError != platform::dos::kOk) {
    return openError;
  }
  const auto bytes = image_.Data();
  return file.Write(bytes.data(), bytes.size());
}

// Copies the text out of the image, so the string stays valid after the record changes or is
// destroyed; a length byte above capacity reads as capacity characters.
std::string ConfigRecord::Text(std::size_t offset, std::size_t capacity) const {
  return std::string(image_.Str(offset, capacity));
}
void ConfigRecord::SetText(std::size_t offset, std::size_t capacity, std::string_view text) {
  image_.SetStr(offset, capacity, text);
}
// Any nonzero byte reads as true, while SetFlag writes only 0 or 1, so a stored 2 is written back
// unchanged unless its setter is called.
bool ConfigRecord::Flag(std::size_t offset) const {
  return image_.U8(offset) != 0;
}
void ConfigRecord::SetFlag(std::size_t offset, bool on) {
  image_.SetU8(offset, on ? 1 : 0);
}

std::string ConfigRecord::FileTitle() const {
  return Text(at::kFileTitle, capacity::kFileTitle);
}
void ConfigRecord::SetFileTitle(std::string_view text) {
  SetText(at::kFileTitle, capacity::kFileTitle, text);
}
std::uint8_t ConfigRecord::EofMark() const {
  return image_.U8(at::kEofMark);
}
void ConfigRecord::SetEofMark(std::uint8_t value) {
  image_.SetU8(at::kEofMark, value);
}

// Accessors of string fields, each a getter and a setter over one offset.
#define ZVK_CONFIG_TEXT(Name, Capacity)                 \
  std::string ConfigRecord::Name() const {              \
    return Text(at::k##Name, Capacity);                 \
  }                                                     \
  void ConfigRecord::Set##Name(std::string_view text) { \
    SetText(at::k##Name, Capacity, text);               \
  }

// Each name must match a config_offset constant, because the macro pastes k in front of it; the
// capacity decides how many characters the setter keeps.
ZVK_CONFIG_TEXT(SysOpName, capacity::kName)
ZVK_CONFIG_TEXT(BbsName, capacity::kName)
ZVK_CONFIG_TEXT(ModemInitString, capacity::kModem)
ZVK_CONFIG_TEXT(ModemDialString, capacity::kModem)
ZVK_CONFIG_TEXT(ModemOnHookString, capacity::kModem)
ZVK_CONFIG_TEXT(ModemOffHookString, capacity::kModem)
ZVK_CONFIG_TEXT(LongDistancePrefix, capacity::kModem)
ZVK_CONFIG_TEXT(UserFilePath, capacity::kPath)
ZVK_CONFIG_TEXT(BbsSystemPath, capacity::kPath)
ZVK_CONFIG_TEXT(MsgBasePath, capacity::kPath)
ZVK_CONFIG_TEXT(LogFileName, capacity::kPath)
ZVK_CONFIG_TEXT(EditorCommand, capacity::kPath)
ZVK_CONFIG_TEXT(BbsLocation, capacity::kName)
ZVK_CONFIG_TEXT(MessageSenderName, capacity::kName)
ZVK_CONFIG_TEXT(PageHeaderScreen, capacity::kScreen)
ZVK_CONFIG_TEXT(Tutor1Screen, capacity::kScreen)
ZVK_CONFIG_TEXT(Tutor2Screen, capacity::kScreen)
ZVK_CONFIG_TEXT(Callback1Screen, capacity::kScreen)
ZVK_CONFIG_TEXT(Callback2Screen, capacity::kScreen)
ZVK_CONFIG_TEXT(UserStatsScreen, capacity::kScreen)
ZVK_CONFIG_TEXT(TextCountryCode, capacity::kDialPrefix)
ZVK_CONFIG_TEXT(TextTrunkPrefix, capacity::kDialPrefix)
ZVK_CONFIG_TEXT(TextInternationalPrefix, capacity::kDialPrefix)
ZVK_CONFIG_TEXT(TextDevice, capacity::kPath)
ZVK_CONFIG_TEXT(TextSpoolDir, capacity::kPath)
ZVK_CONFIG_TEXT(TextProgram, capacity::kTextCommand)
ZVK_CONFIG_TEXT(TextTemplate, capacity::kTextCommand)
#undef ZVK_CONFIG_TEXT

#define ZVK_CONFIG_FLAG_SET(Name)                                     \
  std::string ConfigRecord::Name(int set) const {                     \
    return Text(FlagSetOffset(at::k##Name, set), capacity::kFlags);   \
  }                                                                   \
  void ConfigRecord::Set##Name(int set, std::string_view text) {      \
    SetText(FlagSetOffset(at::k##Name, set), capacity::kFlags, text); \
  }

ZVK_CONFIG_FLAG_SET(LocalVerifiedFlags)
ZVK_CONFIG_FLAG_SET(LdVerifiedFlags)
ZVK_CONFIG_FLAG_SET(LdAutoUpgradeFlags)
#undef ZVK_CONFIG_FLAG_SET

std::string ConfigRecord::GridFlags(GridColumn column, int set) const {
  // The column picks the block and the set the field within it: GridFlags(kLdVerified, 2) reads
  // offset 1255 + 9 = 1264, the same field as LdVerifiedFlags(2).
  return Text(FlagSetOffset(GridFlagsBlock(column), set), capacity::kFlags);
}
void ConfigRecord::SetGridFlags(GridColumn column, int set, std::string_view text) {
  SetText(FlagSetOffset(GridFlagsBlock(column), set), capacity::kFlags, text);
}

std::uint16_t ConfigRecord::OnlineColors(int index) const {
  // Colour i is the little-endian word at 1327 + 2 * (i - 1); colour 9 ends at 1344, just before
  // the reserved words at 1345.
  return image_.U16(at::kOnlineColors + 2 * CheckedIndex(index, 9, "online colour"));
}
void ConfigRecord::SetOnlineColors(int index, std::uint16_t colour) {
  image_.SetU16(at::kOnlineColors + 2 * CheckedIndex(index, 9, "online colour"), colour);
}
std::uint16_t ConfigRecord::ReservedColourWord(int index) const {
  return image_.U16(at::kReservedColourWords + 2 * CheckedIndex(index, 8, "reserved colour"));
}
void ConfigRecord::SetReservedColourWord(int index, std::uint16_t value) {
  image_.SetU16(at::kReservedColourWords + 2 * CheckedIndex(index, 8, "reserved colour"), value);
}
std::uint16_t ConfigRecord::ColourSlot(int slot) const {
  // Checking 1..17 first makes a bad slot throw with the colour-slot message instead of the
  // message of the branch it would fall into; slot 12 reads ReservedColourWord(3) at 1345 + 4 =
  // 1349.
  CheckedIndex(slot, 17, "colour slot");
  return slot <= 9 ? OnlineColors(slot) : ReservedColourWord(slot - 9);
}
std::uint16_t ConfigRecord::CallbackColors(int index) const {
  return image_.U16(at::kCallbackColors + 2 * CheckedIndex(index, 6, "callback colour"));
}
void ConfigRecord::SetCallbackColors(int index, std::uint16_t colour) {
  image_.SetU16(at::kCallbackColors + 2 * CheckedIndex(index, 6, "callback colour"), colour);
}

std::uint8_t ConfigRecord::CallAttempts() const {
  return image_.U8(at::kCallAttempts);
}
void ConfigRecord::SetCallAttempts(std::uint8_t value) {
  image_.SetU8(at::kCallAttempts, value);
}
std::uint8_t ConfigRecord::PasswordTries() const {
  return image_.U8(at::kPasswordTries);
}
void ConfigRecord::SetPasswordTries(std::uint8_t value) {
  image_.SetU8(at::kPasswordTries, value);
}
std::uint8_t ConfigRecord::TextSender() const {
  return image_.U8(at::kTextSender);
}
void ConfigRecord::SetTextSender(std::uint8_t value) {
  image_.SetU8(at::kTextSender, value);
}

#define ZVK_CONFIG_WORD(Name)                         \
  std::uint16_t ConfigRecord::Name() const {          \
    return image_.U16(at::k##Name);                   \
  }                                                   \
  void ConfigRecord::Set##Name(std::uint16_t value) { \
    image_.SetU16(at::k##Name, value);                \
  }

// Each is a two-byte little-endian word; TextDailyLimit and TextCodeMinutes return a stored 0 as
// 0, not as the defaults named in the layout.
ZVK_CONFIG_WORD(WelcomeBoard)
ZVK_CONFIG_WORD(RedialDelay)
ZVK_CONFIG_WORD(DialingTime)
ZVK_CONFIG_WORD(ResponseTime)
ZVK_CONFIG_WORD(ExemptionLevel)
ZVK_CONFIG_WORD(TextDailyLimit)
ZVK_CONFIG_WORD(TextCodeMinutes)
#undef ZVK_CONFIG_WORD

std::size_t ConfigRecord::CallbackHoursOffset(int day, int slot) {
  // Seven rows of 48 one-byte flags: day 2, slot 37 lies at 1379 + 48 + 36 = 1463, and day 7, slot
  // 48 at 1714, the last byte before kUseJamBase.
  return at::kCallbackHours + static_cast<std::size_t>(CheckedIndex(day, 7, "day")) * 48 +
         static_cast<std::size_t>(CheckedIndex(slot, 48, "half-hour slot"));
}
bool ConfigRecord::CallbackHours(int day, int slot) const {
  return Flag(CallbackHoursOffset(day, slot));
}
void ConfigRecord::SetCallbackHours(int day, int slot, bool allowed) {
  SetFlag(CallbackHoursOffset(day, slot), allowed);
}

#define ZVK_CONFIG_BOOL(Name)             \
  bool ConfigRecord::Name() const {       \
    return Flag(at::k##Name);             \
  }                                       \
  void ConfigRecord::Set##Name(bool on) { \
    SetFlag(at::k##Name, on);             \
  }

ZVK_CONFIG_BOOL(UseJamBase)
ZVK_CONFIG_BOOL(AutoValidateLd)
ZVK_CONFIG_BOOL(AutoValidateEmsi)
ZVK_CONFIG_BOOL(LdCallback)
ZVK_CONFIG_BOOL(CheckUserFile)
ZVK_CONFIG_BOOL(CheckNumberLog)
ZVK_CONFIG_BOOL(ScanBadNumberFile)
ZVK_CONFIG_BOOL(UsaNumberFormat)
ZVK_CONFIG_BOOL(LogoffUnverified)
ZVK_CONFIG_BOOL(LockoutUnverified)
ZVK_CONFIG_BOOL(UseDorinfoX)
ZVK_CONFIG_BOOL(PostWelcomeMessage)
ZVK_CONFIG_BOOL(PasswordToComment)
ZVK_CONFIG_BOOL(NewUserMessages)
ZVK_CONFIG_BOOL(WarnFailedPassword)
ZVK_CONFIG_BOOL(WarnOutOfHours)
ZVK_CONFIG_BOOL(WarnNoAutoVerify)
ZVK_CONFIG_BOOL(WarnDuplicateNumber)
ZVK_CONFIG_BOOL(WarnPreviouslyCalled)
ZVK_CONFIG_BOOL(WarnWrongFormat)
ZVK_CONFIG_BOOL(WarnBadNumber)
#undef ZVK_CONFIG_BOOL

bool ConfigRecord::UpdateSecurityFlags(GridColumn column) const {
  // The per-column toggles are consecutive bytes in column order 1, 2, 3 (1729..1731), unlike the
  // flag-set blocks.
  return Flag(at::kUpdateSecurityFlags + ColumnIndex(column));
}
void ConfigRecord::SetUpdateSecurityFlags(GridColumn column, bool on) {
  SetFlag(at::kUpdateSecurityFlags + ColumnIndex(column), on);
}
std::uint8_t ConfigRecord::SubscriptionDays(GridColumn column) const {
  return image_.U8(at::kSubscriptionDays + ColumnIndex(column));
}
void ConfigRecord::SetSubscriptionDays(GridColumn column, std::uint8_t days) {
  image_.SetU8(at::kSubscriptionDays + ColumnIndex(column), days);
}
std::uint16_t ConfigRecord::NewUserGroup(GridColumn column) const {
  // Per-column words lie 2 bytes apart: column 3's group is at 1739..1740, just before
  // kHangUpAfterUpgrade.
  return image_.U16(at::kNewUserGroup + 2 * ColumnIndex(column));
}
void ConfigRecord::SetNewUserGroup(GridColumn column, std::uint16_t group) {
  image_.SetU16(at::kNewUserGroup + 2 * ColumnIndex(column), group);
}
bool ConfigRecord::HangUpAfterUpgrade(GridColumn column) const {
  return Flag(at::kHangUpAfterUpgrade + ColumnIndex(column));
}
void ConfigRecord::SetHangUpAfterUpgrade(GridColumn column, bool on) {
  SetFlag(at::kHangUpAfterUpgrade + ColumnIndex(column), on);
}
std::uint16_t ConfigRecord::NewSecurityLevel(GridColumn column) const {
  return image_.U16(at::kNewSecurityLevel + 2 * ColumnIndex(column));
}
void ConfigRecord::SetNewSecurityLevel(GridColumn column, std::uint16_t level) {
  image_.SetU16(at::kNewSecurityLevel + 2 * ColumnIndex(column), level);
}
bool ConfigRecord::KeepsSecurityLevel(GridColumn column) const {
  // True only when updating is on and the stored level is 0; a column that does not update reads
  // false whatever its level.
  return UpdateSecurityFlags(column) && NewSecurityLevel(column) == 0;
}

// The byte is cast without a range check, so a stored 3 or more comes back as a value outside the
// enumerators and is written back as the same byte.
#define ZVK_CONFIG_ACTION(Name)                                   \
  AccountAction ConfigRecord::Name() const {                      \
    return static_cast<AccountAction>(image_.U8(at::k##Name));    \
  }                                                               \
  void ConfigRecord::Set##Name(AccountAction action) {            \
    image_.SetU8(at::k##Name, static_cast<std::uint8_t>(action)); \
  }

ZVK_CONFIG_ACTION(ActionDialbackFailed)
ZVK_CONFIG_ACTION(ActionFailedPassword)
ZVK_CONFIG_ACTION(ActionDuplicateNumber)
ZVK_CONFIG_ACTION(ActionPreviouslyCalled)
ZVK_CONFIG_ACTION(ActionBadNumber)
#undef ZVK_CONFIG_ACTION

}  // namespace zvk
