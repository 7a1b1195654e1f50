/*
 * Checks ConfigRecord, a 3000-byte configuration image, against a table that describes each field
 * by offset, size, kind, default and accessor pair. Layout builds that table from helper
 * constructors and macros, then sorts it by offset. The layout tests check that the fields tile
 * the image, that Defaults writes each field's expected bytes, that getters decode the stored
 * bytes and that setters touch nothing outside their field. The fixture tests run Load and Save
 * through a scratch directory, covering refused sizes, missing files and byte-exact round trips.
 */
#include "shared/config_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/support/scratch_dir.h"

namespace zvk {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Column order for the per-column fields: the field at base offset + c belongs to kColumns[c]. So
// the second stored byte is the long-distance auto-upgrade column, not the long-distance verified
// one.
constexpr GridColumn kColumns[] = {GridColumn::kLocalVerified, GridColumn::kLdAutoUpgrade,
                                   GridColumn::kLdVerified};

// One field of the layout: where it lies, what the created file holds there,
// and how the record's accessors reach it.
struct Field {
  // kText is a length byte followed by characters; kByte and kBool take one byte; kWord takes two
  // bytes, low byte first; kReserved bytes have no accessor, and the created file leaves them
  // zero.
  enum class Kind { kText, kByte, kWord, kBool, kReserved };
  std::string name;
  std::size_t offset;
  std::size_t size;
  Kind kind;
  std::string defaultText;  // kText
  long defaultNumber = 0;   // numbers
  // Only the text pair or the number pair is filled, according to kind. Reserved fields have
  // neither, so callers must skip them before calling an accessor.
  std::function<std::string(const ConfigRecord&)> getText;
  std::function<void(ConfigRecord&, std::string_view)> setText;
  std::function<long(const ConfigRecord&)> getNumber;
  std::function<void(ConfigRecord&, long)> setNumber;
};

Field Text(std::string name, std::size_t offset, std::size_t size, std::string defaultText,
           std::function<std::string(const ConfigRecord&)> get,
           std::function<void(ConfigRecord&, std::string_view)> set) {
  return {
      std::move(name), offset, size, Field::Kind::kText, std::move(defaultText), 0, std::move(get),
      std::move(set),  {},     {}};
}

Field Number(std::string name, std::size_t offset, Field::Kind kind, long defaultNumber,
             std::function<long(const ConfigRecord&)> get,
             std::function<void(ConfigRecord&, long)> set) {
  // Only kWord spans two bytes; kByte and kBool, including the ACTION fields, take one.
  const std::size_t size = kind == Field::Kind::kWord ? 2 : 1;
  return {std::move(name), offset, size, kind,           {},
          defaultNumber,   {},     {},   std::move(get), std::move(set)};
}

Field Reserved(std::size_t offset, std::size_t size) {
  return {"reserved@" + std::to_string(offset),
          offset,
          size,
          Field::Kind::kReserved,
          {},
          0,
          {},
          {},
          {},
          {}};
}

// The macros stringize Name for failure messages and paste Set##Name for the setter, so each row
// needs a matching getter and setter on ConfigRecord. BOOL turns any nonzero value into true, WORD
// and BYTE narrow the long with a cast, and ACTION converts through AccountAction.
#define TEXT(Name, offset, size, value)                                           \
  Text(                                                                           \
      #Name, offset, size, value, [](const ConfigRecord& r) { return r.Name(); }, \
      [](ConfigRecord& r, std::string_view t) { r.Set##Name(t); })
#define BOOL(Name, offset, value)                             \
  Number(                                                     \
      #Name, offset, Field::Kind::kBool, value,               \
      [](const ConfigRecord& r) -> long { return r.Name(); }, \
      [](ConfigRecord& r, long v) { r.Set##Name(v != 0); })
#define WORD(Name, offset, value)                             \
  Number(                                                     \
      #Name, offset, Field::Kind::kWord, value,               \
      [](const ConfigRecord& r) -> long { return r.Name(); }, \
      [](ConfigRecord& r, long v) { r.Set##Name(static_cast<std::uint16_t>(v)); })
#define BYTE(Name, offset, value)                             \
  Number(                                                     \
      #Name, offset, Field::Kind::kByte, value,               \
      [](const ConfigRecord& r) -> long { return r.Name(); }, \
      [](ConfigRecord& r, long v) { r.Set##Name(static_cast<std::uint8_t>(v)); })
#define ACTION(Name, offset)                                                     \
  Number(                                                                        \
      #Name, offset, Field::Kind::kByte, 0,                                      \
      [](const ConfigRecord& r) -> long { return static_cast<long>(r.Name()); }, \
      [](ConfigRecord& r, long v) { r.Set##Name(static_cast<AccountAction>(v)); })

// The directory passed to Defaults; each screen-file default is this path followed by a bare name.
const std::string kDirectory = "C:\\DOORS\\ZVK\\";

// Pieces are appended out of offset order: NewSecurityLevel at 2002 is pushed inside the column
// loop, before the fields from 1744 on. The sort at the end is what lets the coverage test walk
// the fields in sequence.
std::vector<Field> Layout() {
  std::vector<Field> fields = {
      TEXT(FileTitle, 0, 80, ""),
      BYTE(EofMark, 80, 26),
      Reserved(81, 1),
      TEXT(SysOpName, 82, 51, "System Operator"),
      TEXT(BbsName, 133, 51, "Noname BBS"),
      TEXT(ModemInitString, 184, 46, "ATE1M0L0H0S0=0"),
      TEXT(ModemDialString, 230, 46, "ATDT"),
      TEXT(ModemOnHookString, 276, 46, "ATH0"),
      TEXT(ModemOffHookString, 322, 46, "ATH1"),
      TEXT(LongDistancePrefix, 368, 46, "1-"),
      TEXT(UserFilePath, 414, 65, "C:\\RA\\MSGBASE\\"),
      TEXT(BbsSystemPath, 479, 65, "C:\\RA\\"),
      TEXT(MsgBasePath, 544, 65, "C:\\RA\\MSGBASE\\"),
      TEXT(LogFileName, 609, 65, "ZARVIK.LOG"),
      TEXT(EditorCommand, 674, 65, "KORVENT.EXE -N:*N"),
      TEXT(BbsLocation, 739, 51, "Somewhere, Earth"),
      TEXT(MessageSenderName, 790, 51, "System Operator"),
      TEXT(PageHeaderScreen, 841, 63, kDirectory + "PROGHDR"),
      TEXT(Tutor1Screen, 904, 63, kDirectory + "TUTOR1"),
      TEXT(Tutor2Screen, 967, 63, kDirectory + "TUTOR2"),
      TEXT(Callback1Screen, 1030, 63, kDirectory + "CALL1"),
      TEXT(Callback2Screen, 1093, 63, kDirectory + "CALL2"),
      TEXT(UserStatsScreen, 1156, 63, kDirectory + "USERINFO"),
  };
  // Member-function pointers let one loop build the four 9-byte flag sets of each block. Set s
  // lies at offset + (s-1)*9, so the block at 1219 covers 1219 to 1254 and the next block starts
  // at 1255. Each set is a capacity-8 string whose default is eight dots.
  const struct {
    const char* name;
    std::size_t offset;
    std::string (ConfigRecord::*get)(int) const;
    void (ConfigRecord::*set)(int, std::string_view);
  } flagBlocks[] = {
      {"LocalVerifiedFlags", 1219, &ConfigRecord::LocalVerifiedFlags,
       &ConfigRecord::SetLocalVerifiedFlags},
      {"LdVerifiedFlags", 1255, &ConfigRecord::LdVerifiedFlags, &ConfigRecord::SetLdVerifiedFlags},
      {"LdAutoUpgradeFlags", 1291, &ConfigRecord::LdAutoUpgradeFlags,
       &ConfigRecord::SetLdAutoUpgradeFlags},
  };
  for (const auto& block : flagBlocks) {
    for (int set = 1; set <= 4; ++set) {
      fields.push_back(Text(
          std::string(block.name) + "(" + std::to_string(set) + ")", block.offset + (set - 1) * 9,
          9, "........", [get = block.get, set](const ConfigRecord& r) { return (r.*get)(set); },
          [put = block.set, set](ConfigRecord& r, std::string_view t) { (r.*put)(set, t); }));
    }
  }
  // Nine words from 1327 end at 1345, where the eight reserved colour words begin. Those end at
  // 1361, and two reserved bytes lead to the callback colours at 1363.
  const long online[] = {9, 1, 11, 1, 9, 11, 7, 15, 1};
  for (int i = 1; i <= 9; ++i) {
    fields.push_back(Number(
        "OnlineColors(" + std::to_string(i) + ")", 1327 + (i - 1) * 2, Field::Kind::kWord,
        online[i - 1], [i](const ConfigRecord& r) -> long { return r.OnlineColors(i); },
        [i](ConfigRecord& r, long v) { r.SetOnlineColors(i, static_cast<std::uint16_t>(v)); }));
  }
  for (int i = 1; i <= 8; ++i) {
    fields.push_back(Number(
        "ReservedColourWord(" + std::to_string(i) + ")", 1345 + (i - 1) * 2, Field::Kind::kWord, 0,
        [i](const ConfigRecord& r) -> long { return r.ReservedColourWord(i); },
        [i](ConfigRecord& r, long v) {
          r.SetReservedColourWord(i, static_cast<std::uint16_t>(v));
        }));
  }
  fields.push_back(Reserved(1361, 2));
  const long callback[] = {1, 4, 3, 5, 1, 15};
  for (int i = 1; i <= 6; ++i) {
    fields.push_back(Number(
        "CallbackColors(" + std::to_string(i) + ")", 1363 + (i - 1) * 2, Field::Kind::kWord,
        callback[i - 1], [i](const ConfigRecord& r) -> long { return r.CallbackColors(i); },
        [i](ConfigRecord& r, long v) { r.SetCallbackColors(i, static_cast<std::uint16_t>(v)); }));
  }
  // The six callback colour words end at 1375, so CallAttempts follows with no gap.
  fields.push_back(BYTE(CallAttempts, 1375, 5));
  fields.push_back(BYTE(PasswordTries, 1376, 3));
  fields.push_back(WORD(WelcomeBoard, 1377, 1));
  // One byte per day and slot: (day, slot) lies at 1379 + (day-1)*48 + (slot-1). So (7, 48) is
  // 1714, and the 336 bytes end just before UseJamBase at 1715.
  for (int day = 1; day <= 7; ++day) {
    for (int slot = 1; slot <= 48; ++slot) {
      fields.push_back(Number(
          "CallbackHours(" + std::to_string(day) + "," + std::to_string(slot) + ")",
          1379 + (day - 1) * 48 + (slot - 1), Field::Kind::kBool, 0,
          [day, slot](const ConfigRecord& r) -> long { return r.CallbackHours(day, slot); },
          [day, slot](ConfigRecord& r, long v) { r.SetCallbackHours(day, slot, v != 0); }));
    }
  }
  const std::vector<Field> toggles = {
      BOOL(UseJamBase, 1715, 0),        BOOL(AutoValidateLd, 1716, 0),
      BOOL(AutoValidateEmsi, 1717, 0),  BOOL(LdCallback, 1718, 0),
      BOOL(CheckUserFile, 1719, 1),     BOOL(CheckNumberLog, 1720, 1),
      BOOL(ScanBadNumberFile, 1721, 1), BOOL(UsaNumberFormat, 1722, 1),
      BOOL(LogoffUnverified, 1723, 0),  BOOL(LockoutUnverified, 1724, 0),
      BOOL(UseDorinfoX, 1725, 0),       BOOL(PostWelcomeMessage, 1726, 1),
      BOOL(PasswordToComment, 1727, 0), BOOL(NewUserMessages, 1728, 1),
  };
  fields.insert(fields.end(), toggles.begin(), toggles.end());
  // Each column c has its bytes at base + c, or at base + 2c for words. For c = 2,
  // UpdateSecurityFlags sits at 1731, NewUserGroup at 1739 and NewSecurityLevel at 2006.
  for (int c = 0; c < 3; ++c) {
    const GridColumn column = kColumns[c];
    const std::string suffix = "(" + std::to_string(c + 1) + ")";
    fields.push_back(Number(
        "UpdateSecurityFlags" + suffix, 1729 + c, Field::Kind::kBool, 1,
        [column](const ConfigRecord& r) -> long { return r.UpdateSecurityFlags(column); },
        [column](ConfigRecord& r, long v) { r.SetUpdateSecurityFlags(column, v != 0); }));
    fields.push_back(Number(
        "SubscriptionDays" + suffix, 1732 + c, Field::Kind::kByte, 0,
        [column](const ConfigRecord& r) -> long { return r.SubscriptionDays(column); },
        [column](ConfigRecord& r, long v) {
          r.SetSubscriptionDays(column, static_cast<std::uint8_t>(v));
        }));
    fields.push_back(Number(
        "NewUserGroup" + suffix, 1735 + 2 * c, Field::Kind::kWord, 0,
        [column](const ConfigRecord& r) -> long { return r.NewUserGroup(column); },
        [column](ConfigRecord& r, long v) {
          r.SetNewUserGroup(column, static_cast<std::uint16_t>(v));
        }));
    fields.push_back(Number(
        "HangUpAfterUpgrade" + suffix, 1741 + c, Field::Kind::kBool, 0,
        [column](const ConfigRecord& r) -> long { return r.HangUpAfterUpgrade(column); },
        [column](ConfigRecord& r, long v) { r.SetHangUpAfterUpgrade(column, v != 0); }));
    fields.push_back(Number(
        "NewSecurityLevel" + suffix, 2002 + 2 * c, Field::Kind::kWord, 0,
        [column](const ConfigRecord& r) -> long { return r.NewSecurityLevel(column); },
        [column](ConfigRecord& r, long v) {
          r.SetNewSecurityLevel(column, static_cast<std::uint16_t>(v));
        }));
  }
  // From 1744 on: a 256-byte reserved gap in two parts reaches 2000, and after TextTemplate ends
  // at 2334, the final 666 reserved bytes close the image at 3000.
  const std::vector<Field> rest = {
      Reserved(1744, 1),
      Reserved(1745, 255),
      WORD(ExemptionLevel, 2000, 65000),
      WORD(RedialDelay, 2008, 15),
      WORD(DialingTime, 2010, 60),
      WORD(ResponseTime, 2012, 10),
      BOOL(WarnFailedPassword, 2014, 1),
      BOOL(WarnOutOfHours, 2015, 0),
      BOOL(WarnNoAutoVerify, 2016, 0),
      BOOL(WarnDuplicateNumber, 2017, 1),
      BOOL(WarnPreviouslyCalled, 2018, 1),
      BOOL(WarnWrongFormat, 2019, 0),
      BOOL(WarnBadNumber, 2020, 1),
      ACTION(ActionDialbackFailed, 2021),
      ACTION(ActionFailedPassword, 2022),
      Reserved(2023, 1),
      ACTION(ActionDuplicateNumber, 2024),
      ACTION(ActionPreviouslyCalled, 2025),
      ACTION(ActionBadNumber, 2026),
      BYTE(TextSender, 2027, 0),
      WORD(TextDailyLimit, 2028, 0),
      WORD(TextCodeMinutes, 2030, 0),
      TEXT(TextCountryCode, 2032, 6, ""),
      TEXT(TextTrunkPrefix, 2038, 6, ""),
      TEXT(TextInternationalPrefix, 2044, 6, ""),
      TEXT(TextDevice, 2050, 65, ""),
      TEXT(TextSpoolDir, 2115, 65, ""),
      TEXT(TextProgram, 2180, 77, ""),
      TEXT(TextTemplate, 2257, 77, ""),
      Reserved(2334, 666),
  };
  fields.insert(fields.end(), rest.begin(), rest.end());
  // Sorting by offset alone is enough because offsets are unique in a correct layout. A duplicate
  // would show up as an overlap in the coverage test.
  std::ranges::sort(fields, {}, &Field::offset);
  return fields;
}

#undef TEXT
#undef BOOL
#undef WORD
#undef BYTE
#undef ACTION

// What the created file holds in the field's bytes.
Bytes DefaultBytes(const Field& field) {
  // Starts from zeros, so text padding and reserved fields compare against zero.
  Bytes bytes(field.size, 0);
  if (field.kind == Field::Kind::kText) {
    // A text default is a length byte followed by its characters. For example, "ATDT" in a 46-byte
    // field gives 04 'A' 'T' 'D' 'T' and then 41 zeros.
    bytes[0] = static_cast<std::uint8_t>(field.defaultText.size());
    std::copy(field.defaultText.begin(), field.defaultText.end(), bytes.begin() + 1);
  } else if (field.kind != Field::Kind::kReserved) {
    // Numbers go low byte first: ExemptionLevel's 65000 is 0xFDE8, stored as E8 then FD.
    bytes[0] = static_cast<std::uint8_t>(field.defaultNumber);
    if (field.size == 2) {
      bytes[1] = static_cast<std::uint8_t>(field.defaultNumber >> 8);
    }
  }
  return bytes;
}

Bytes BytesAt(const ConfigRecord& record, const Field& field) {
  // Copies the field's bytes out of the span, so the comparison holds plain values.
  const auto span = record.Image().Bytes(field.offset, field.size);
  return Bytes(span.begin(), span.end());
}

Bytes RandomImage(unsigned seed) {
  // A fixed seed gives the same image on every run; each byte keeps the low eight bits of one
  // generator output.
  std::mt19937 generator(seed);
  Bytes bytes(ConfigRecord::kSize);
  for (auto& b : bytes) {
    b = static_cast<std::uint8_t>(generator());
  }
  return bytes;
}

TEST(ConfigRecordLayout, FieldsCoverTheRecordWithoutGapsOrOverlaps) {
  // Each field must start where the previous one ended, and the last must end at kSize. Any gap,
  // overlap or missing field therefore fails and reports its name.
  std::size_t next = 0;
  for (const Field& field : Layout()) {
    EXPECT_EQ(field.offset, next) << field.name;
    next = field.offset + field.size;
  }
  EXPECT_EQ(next, ConfigRecord::kSize);
}

TEST(ConfigRecordLayout, DefaultsHoldWhatTheUtilityWritesAtEachField) {
  const ConfigRecord record = ConfigRecord::Defaults(kDirectory);
  for (const Field& field : Layout()) {
    EXPECT_EQ(BytesAt(record, field), DefaultBytes(field)) << field.name;
  }
}

TEST(ConfigRecordLayout, AccessorsReadTheirFieldsBytes) {
  ConfigRecord record;
  // A random image gives the fields varied bytes, so a getter reading the wrong offset or width is
  // unlikely to pass by chance.
  record.Image() = ByteRecord<ConfigRecord::kSize>::FromBytes(RandomImage(7));
  for (const Field& field : Layout()) {
    const Bytes raw = BytesAt(record, field);
    switch (field.kind) {
      case Field::Kind::kText: {
        // The stored length is capped at the capacity, which is the size minus the length byte. A
        // random length of 200 in a 9-byte flag set reads 8 characters.
        const std::size_t length = std::min<std::size_t>(raw[0], field.size - 1);
        EXPECT_EQ(field.getText(record), std::string(raw.begin() + 1, raw.begin() + 1 + length))
            << field.name;
        break;
      }
      case Field::Kind::kByte:
        EXPECT_EQ(field.getNumber(record), raw[0]) << field.name;
        break;
      case Field::Kind::kWord:
        EXPECT_EQ(field.getNumber(record), raw[0] | raw[1] << 8) << field.name;
        break;
      case Field::Kind::kBool:
        // Any nonzero byte reads as true.
        EXPECT_EQ(field.getNumber(record), raw[0] != 0 ? 1 : 0) << field.name;
        break;
      case Field::Kind::kReserved:
        break;
    }
  }
}

TEST(ConfigRecordLayout, SettersWriteOnlyTheirFieldsBytes) {
  const Bytes before = RandomImage(11);
  for (const Field& field : Layout()) {
    if (field.kind == Field::Kind::kReserved) {
      continue;
    }
    // Each field gets a fresh record loaded from the same image, so a stray write by one setter
    // cannot affect the check of another.
    ConfigRecord record;
    record.Image() = ByteRecord<ConfigRecord::kSize>::FromBytes(before);
    Bytes expected = before;
    if (field.kind == Field::Kind::kText) {
      // Text five bytes longer than the field must be cut to size-1 characters, with the length
      // byte set to that capacity.
      const std::string text(field.size + 5, 'Q');  // longer than the field: cut
      field.setText(record, text);
      expected[field.offset] = static_cast<std::uint8_t>(field.size - 1);
      std::fill_n(expected.begin() + static_cast<long>(field.offset) + 1, field.size - 1, 'Q');
    } else {
      // Each kind gets its own test value. A word checks both of its bytes; a bool stores 1;
      // bytes, including actions, store 0x56, which ACTION passes through the enum unchanged.
      const long value = field.kind == Field::Kind::kWord   ? 0x1234
                         : field.kind == Field::Kind::kBool ? 1
                                                            : 0x56;
      field.setNumber(record, value);
      expected[field.offset] = static_cast<std::uint8_t>(value);
      if (field.size == 2) {
        expected[field.offset + 1] = static_cast<std::uint8_t>(value >> 8);
      }
    }
    const auto image = record.Image().Data();
    // The whole image is compared, so any byte written outside the field fails. ASSERT stops at
    // the first bad field.
    ASSERT_EQ(Bytes(image.begin(), image.end()), expected) << field.name;
  }
}

TEST(ConfigRecordLayout, CreatedFileHasTheMarkAndZeroedReservedAreas) {
  const ConfigRecord record = ConfigRecord::Defaults(kDirectory);
  const auto image = record.Image().Data();
  EXPECT_EQ(image[80], 26);
  const std::pair<std::size_t, std::size_t> zeroRanges[] = {
      {0, 79}, {81, 81}, {1345, 1362}, {1744, 1999}, {2023, 2023}, {2027, 2999}};
  for (const auto& [first, last] : zeroRanges) {
    for (std::size_t offset = first; offset <= last; ++offset) {
      EXPECT_EQ(image[offset], 0) << offset;
    }
  }
}

TEST(ConfigRecordLayout, CallbackHoursOfSaturdayLastSlotPrecedeUseJamBase) {
  // Offsets follow 1379 + (day-1)*48 + (slot-1), so (7,48) is 1379 + 288 + 47 = 1714.
  EXPECT_EQ(ConfigRecord::CallbackHoursOffset(1, 1), 1379u);
  EXPECT_EQ(ConfigRecord::CallbackHoursOffset(7, 48), 1714u);
  ConfigRecord record;
  record.SetCallbackHours(7, 48, true);
  record.SetUseJamBase(true);
  EXPECT_EQ(record.Image().U8(1714), 1);
  EXPECT_EQ(record.Image().U8(1715), 1);
  // Days run from 1 to 7 and slots from 1 to 48; anything else throws.
  EXPECT_THROW(record.CallbackHours(8, 1), std::out_of_range);
  EXPECT_THROW(record.CallbackHours(1, 49), std::out_of_range);
  EXPECT_THROW(record.CallbackHours(0, 1), std::out_of_range);
}

TEST(ConfigRecordLayout, GridFlagsFollowTheStoredColumnOrder) {
  ConfigRecord record;
  record.SetLocalVerifiedFlags(2, "X-......");
  record.SetLdVerifiedFlags(3, "-X......");
  record.SetLdAutoUpgradeFlags(4, "XX......");
  EXPECT_EQ(record.GridFlags(GridColumn::kLocalVerified, 2), "X-......");
  EXPECT_EQ(record.GridFlags(GridColumn::kLdVerified, 3), "-X......");
  EXPECT_EQ(record.GridFlags(GridColumn::kLdAutoUpgrade, 4), "XX......");
  record.SetGridFlags(GridColumn::kLdAutoUpgrade, 1, "---X----");
  // Str(1291, 8) reads set 1 of the block at 1291, the bytes of LdAutoUpgradeFlags(1), so
  // kLdAutoUpgrade maps to that block.
  EXPECT_EQ(record.Image().Str(1291, 8), "---X----");
  EXPECT_THROW(record.GridFlags(GridColumn::kLdVerified, 5), std::out_of_range);
}

TEST(ConfigRecordLayout, ColourSlotsAreOnlineColoursThenTheReservedWords) {
  ConfigRecord record;
  for (int i = 1; i <= 9; ++i) {
    record.SetOnlineColors(i, static_cast<std::uint16_t>(i));
  }
  for (int i = 1; i <= 8; ++i) {
    // Writes the reserved words straight into the image, since they have no accessor in this test;
    // ColourSlot must read them from there.
    record.Image().SetU16(1345 + 2 * (i - 1), static_cast<std::uint16_t>(100 + i));
  }
  for (int slot = 1; slot <= 17; ++slot) {
    // Slots 1 to 9 are the online colours and slots 10 to 17 the reserved words. For example, slot
    // 12 reads reserved word 3, which holds 103.
    EXPECT_EQ(record.ColourSlot(slot), slot <= 9 ? slot : 100 + slot - 9) << slot;
  }
  EXPECT_THROW(record.ColourSlot(18), std::out_of_range);
  EXPECT_THROW(record.ColourSlot(0), std::out_of_range);
}

TEST(ConfigRecordLayout, AccountActionsKeepUnknownValues) {
  ConfigRecord record;
  // No setter writes 7 here, yet the getter returns it unchanged instead of mapping it to a known
  // action.
  record.Image().SetU8(2026, 7);
  EXPECT_EQ(static_cast<int>(record.ActionBadNumber()), 7);
  record.SetActionBadNumber(AccountAction::kLockOut);
  // The test pins kLockOut to the stored byte 2.
  EXPECT_EQ(record.Image().U8(2026), 2);
}

TEST(ConfigRecordLayout, DisplayFilesAreCutToTheirFields) {
  // "C:\" plus 60 D's and a backslash is 64 characters. Adding "PROGHDR" gives 71, which is cut to
  // 62, the capacity of the 63-byte field.
  const std::string longDirectory = "C:\\" + std::string(60, 'D') + "\\";
  const ConfigRecord record = ConfigRecord::Defaults(longDirectory);
  EXPECT_EQ(record.PageHeaderScreen(), (longDirectory + "PROGHDR").substr(0, 62));
  // With an empty directory, the default is the bare name.
  EXPECT_EQ(ConfigRecord::Defaults("").Tutor1Screen(), "TUTOR1");
}

class ConfigRecordFile : public ::testing::Test {
 protected:
  std::string WriteBytes(std::string_view name, const Bytes& bytes) {
    return scratch_.Write(name, std::string(bytes.begin(), bytes.end()));
  }
  Bytes ReadBytes(std::string_view name) {
    const std::string text = scratch_.Read(name);
    return Bytes(text.begin(), text.end());
  }
  // Builds the path of a name inside the scratch directory, used for both Load and Save.
  std::string Dos(std::string_view name) { return scratch_ / name; }

  test::ScratchDir scratch_;
  platform::FileSystem fileSystem_;
};

TEST_F(ConfigRecordFile, RefusesEveryOtherSizeThan3000Bytes) {
  const struct {
    std::size_t size;
    ConfigLoadStatus status;
  } cases[] = {
      {0, ConfigLoadStatus::kEmpty},        {1, ConfigLoadStatus::kWrongSize},
      {2999, ConfigLoadStatus::kWrongSize}, {3001, ConfigLoadStatus::kWrongSize},
      {6000, ConfigLoadStatus::kWrongSize},
  };
  // Each case rewrites the file and loads it over Defaults(""). An empty file gives kEmpty, and
  // any other size gives kWrongSize with the actual size. The record must still equal its defaults
  // afterwards.
  for (const auto& c : cases) {
    WriteBytes("ZARVIK.CFG", Bytes(c.size, 0x41));
    ConfigRecord record = ConfigRecord::Defaults("");
    const ConfigLoadResult result = record.Load(fileSystem_, Dos("ZARVIK.CFG"));
    EXPECT_EQ(result.status, c.status) << c.size;
    if (c.status == ConfigLoadStatus::kWrongSize) {
      EXPECT_EQ(result.size, c.size);
    }
    EXPECT_EQ(record, ConfigRecord::Defaults("")) << "record changed by a refused load";
  }
}

TEST_F(ConfigRecordFile, MissingFileDirectoryAndHiddenFileAreMissing) {
  ConfigRecord record;
  EXPECT_EQ(record.Load(fileSystem_, Dos("ZARVIK.CFG")).status, ConfigLoadStatus::kMissing);
  // A directory, a dot-prefixed name and a path through a missing directory all report kMissing,
  // just like an absent file.
  scratch_.MakeDir("CFGDIR");
  EXPECT_EQ(record.Load(fileSystem_, Dos("CFGDIR")).status, ConfigLoadStatus::kMissing);
  WriteBytes(".ZARVIK.CFG", Bytes(3000, 0));
  EXPECT_EQ(record.Load(fileSystem_, Dos(".ZARVIK.CFG")).status, ConfigLoadStatus::kMissing);
  EXPECT_EQ(record.Load(fileSystem_, Dos("NODIR/ZARVIK.CFG")).status, ConfigLoadStatus::kMissing);
}

TEST_F(ConfigRecordFile, AcceptsThreeThousandZeroBytes) {
  WriteBytes("ZARVIK.CFG", Bytes(3000, 0));
  // Starting from defaults shows that the load overwrites every field: all texts come back empty
  // and all numbers zero.
  ConfigRecord record = ConfigRecord::Defaults(kDirectory);
  ASSERT_EQ(record.Load(fileSystem_, Dos("ZARVIK.CFG")).status, ConfigLoadStatus::kOk);
  for (const Field& field : Layout()) {
    if (field.kind == Field::Kind::kText) {
      EXPECT_EQ(field.getText(record), "") << field.name;
    } else if (field.kind != Field::Kind::kReserved) {
      EXPECT_EQ(field.getNumber(record), 0) << field.name;
    }
  }
}

TEST_F(ConfigRecordFile, FindsTheFileWhateverTheCaseOfItsName) {
  const ConfigRecord defaults = ConfigRecord::Defaults(kDirectory);
  // Saved under a mixed-case name, then expected to load under the upper-case one.
  ASSERT_EQ(defaults.Save(fileSystem_, Dos("Zarvik.Cfg")), platform::dos::kOk);
  ConfigRecord record;
  ASSERT_EQ(record.Load(fileSystem_, Dos("ZARVIK.CFG")).status, ConfigLoadStatus::kOk);
  EXPECT_EQ(record, defaults);
}

TEST_F(ConfigRecordFile, LoadAndSaveKeepEveryByteItDoesNotChange) {
  const Bytes original = RandomImage(3);
  WriteBytes("ZARVIK.CFG", original);
  ConfigRecord record;
  ASSERT_EQ(record.Load(fileSystem_, Dos("ZARVIK.CFG")).status, ConfigLoadStatus::kOk);
  // Saving an unchanged loaded record reproduces the random file byte for byte, reserved areas
  // included.
  ASSERT_EQ(record.Save(fileSystem_, Dos("COPY.CFG")), platform::dos::kOk);
  EXPECT_EQ(ReadBytes("COPY.CFG"), original);

  record.SetSysOpName("Al");
  ASSERT_EQ(record.Save(fileSystem_, Dos("ZARVIK.CFG")), platform::dos::kOk);
  Bytes expected = original;
  // Only the length byte and two characters change. The old bytes after them in the SysOpName
  // field keep their random values, and Save overwrites the existing file.
  expected[82] = 2;
  expected[83] = 'A';
  expected[84] = 'l';
  EXPECT_EQ(ReadBytes("ZARVIK.CFG"), expected);
}

TEST_F(ConfigRecordFile, SaveCreatesAFileOfExactlyOneRecord) {
  const ConfigRecord defaults = ConfigRecord::Defaults(kDirectory);
  ASSERT_EQ(defaults.Save(fileSystem_, Dos("ZARVIK.CFG")), platform::dos::kOk);
  const Bytes written = ReadBytes("ZARVIK.CFG");
  ASSERT_EQ(written.size(), 3000u);
  const auto image = defaults.Image().Data();
  EXPECT_EQ(written, Bytes(image.begin(), image.end()));
  // Saving into a missing directory returns a status other than kOk.
  EXPECT_NE(defaults.Save(fileSystem_, Dos("NODIR/ZARVIK.CFG")), platform::dos::kOk);
}

}  // namespace
}  // namespace zvk
