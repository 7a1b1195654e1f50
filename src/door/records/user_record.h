// The RemoteAccess 2.0x user record: one record of USERS.BBS, and the caller's
// own copy inside EXITINFO.BBS. Only the fields the door uses are named; every
// other byte is carried through unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "shared/byte_record.h"

namespace zvk {

namespace user_field {
// Each offset is where a field starts inside the 1016-byte record. The gaps between offsets hold
// fields that are not named here and are never touched.
inline constexpr std::size_t kName = 0;        // string[35]
inline constexpr std::size_t kLocation = 36;   // string[25]
// The three address fields lie 51 bytes apart (113, 164, 215), one more than their capacity of 50;
// the handle follows at 266.
inline constexpr std::size_t kAddress1 = 113;  // string[50]
inline constexpr std::size_t kAddress2 = 164;
inline constexpr std::size_t kAddress3 = 215;
inline constexpr std::size_t kHandle = 266;       // string[35]
inline constexpr std::size_t kComment = 302;      // string[80]
inline constexpr std::size_t kPasswordCrc = 383;  // 32-bit
inline constexpr std::size_t kDataPhone = 387;    // string[15]
inline constexpr std::size_t kVoicePhone = 403;   // string[15]
inline constexpr std::size_t kLastTime = 419;     // string[5]
inline constexpr std::size_t kLastDate = 425;     // string[8]
// A single byte of bits; kDeletedBit below is one of them.
inline constexpr std::size_t kAttribute = 434;
inline constexpr std::size_t kAttribute2 = 435;
// Four one-byte flag sets at 436 to 439, chosen through Index.
inline constexpr std::size_t kFlags = 436;   // 4 bytes, sets A-D
inline constexpr std::size_t kCredit = 440;  // 32-bit
inline constexpr std::size_t kMsgsPosted = 448;
inline constexpr std::size_t kSecurity = 450;
inline constexpr std::size_t kLastRead = 452;  // 32-bit
inline constexpr std::size_t kCalls = 456;
inline constexpr std::size_t kUploads = 460;
inline constexpr std::size_t kDownloads = 464;
inline constexpr std::size_t kUploadsK = 468;
inline constexpr std::size_t kDownloadsK = 472;
inline constexpr std::size_t kTodayK = 476;
// Read as signed, unlike the other 16-bit counts.
inline constexpr std::size_t kElapsed = 480;  // 16-bit signed
inline constexpr std::size_t kScreenLength = 482;
inline constexpr std::size_t kGroup = 485;
inline constexpr std::size_t kFirstDate = 887;  // string[8]
inline constexpr std::size_t kBirthDate = 896;
inline constexpr std::size_t kSubDate = 905;
inline constexpr std::size_t kLanguage = 915;
inline constexpr std::size_t kProtocol = 957;  // one character
inline constexpr std::size_t kFileGroup = 958;
inline constexpr std::size_t kSex = 961;
inline constexpr std::size_t kMsgGroup = 966;
}  // namespace user_field

// Typed access to a user record lying in bytes owned elsewhere (a USERS.BBS
// buffer or the EXITINFO.BBS image).
template <class Bytes>
class UserFields {
 public:
  // Matches UserRecord's ByteRecord<1016>. FindNumberOwner steps through USERS.BBS blocks by this
  // size.
  static constexpr std::size_t kSize = 1016;
  // A bit within the attribute byte. ApplyAccountAction ORs it into the current value so the other
  // bits are kept.
  static constexpr std::uint8_t kDeletedBit = 0x01;

  // Bytes is a view, kept by value. The storage it refers to must outlive this object, because
  // every getter and setter reads or writes that storage directly.
  explicit UserFields(Bytes bytes) : bytes_(bytes) {}

  // The length passed to Str is the field's capacity from the offset table above.
  std::string_view UserName() const { return bytes_.Str(user_field::kName, 35); }
  std::string_view UserLocation() const { return bytes_.Str(user_field::kLocation, 25); }
  std::string_view UserAddress1() const { return bytes_.Str(user_field::kAddress1, 50); }
  std::string_view UserAddress2() const { return bytes_.Str(user_field::kAddress2, 50); }
  std::string_view UserAddress3() const { return bytes_.Str(user_field::kAddress3, 50); }
  std::string_view UserHandle() const { return bytes_.Str(user_field::kHandle, 35); }
  std::string_view UserComment() const { return bytes_.Str(user_field::kComment, 80); }
  std::uint32_t UserPasswordCrc() const { return bytes_.U32(user_field::kPasswordCrc); }
  std::string_view UserDataPhone() const { return bytes_.Str(user_field::kDataPhone, 15); }
  std::string_view UserVoicePhone() const { return bytes_.Str(user_field::kVoicePhone, 15); }
  std::string_view UserLastTime() const { return bytes_.Str(user_field::kLastTime, 5); }
  std::string_view UserLastDate() const { return bytes_.Str(user_field::kLastDate, 8); }
  std::uint8_t UserAttribute() const { return bytes_.U8(user_field::kAttribute); }
  std::uint8_t UserAttribute2() const { return bytes_.U8(user_field::kAttribute2); }
  // Flag set 0-3 (A-D); bit k-1 is flag k.
  std::uint8_t UserFlags(int set) const { return bytes_.U8(user_field::kFlags + Index(set)); }
  std::uint32_t UserCredit() const { return bytes_.U32(user_field::kCredit); }
  std::uint16_t UserMsgsPosted() const { return bytes_.U16(user_field::kMsgsPosted); }
  std::uint16_t UserSecurity() const { return bytes_.U16(user_field::kSecurity); }
  std::uint32_t UserLastRead() const { return bytes_.U32(user_field::kLastRead); }
  std::uint32_t UserCalls() const { return bytes_.U32(user_field::kCalls); }
  std::uint32_t UserUploads() const { return bytes_.U32(user_field::kUploads); }
  std::uint32_t UserDownloads() const { return bytes_.U32(user_field::kDownloads); }
  std::uint32_t UserUploadsK() const { return bytes_.U32(user_field::kUploadsK); }
  std::uint32_t UserDownloadsK() const { return bytes_.U32(user_field::kDownloadsK); }
  std::uint32_t UserTodayK() const { return bytes_.U32(user_field::kTodayK); }
  std::int16_t UserElapsed() const { return bytes_.I16(user_field::kElapsed); }
  std::uint16_t UserScreenLength() const { return bytes_.U16(user_field::kScreenLength); }
  std::uint16_t UserGroup() const { return bytes_.U16(user_field::kGroup); }
  std::string_view UserFirstDate() const { return bytes_.Str(user_field::kFirstDate, 8); }
  std::string_view UserBirthDate() const { return bytes_.Str(user_field::kBirthDate, 8); }
  std::string_view UserSubDate() const { return bytes_.Str(user_field::kSubDate, 8); }
  std::uint8_t UserLanguage() const { return bytes_.U8(user_field::kLanguage); }
  // The protocol is stored as one byte and returned as a character.
  char UserProtocol() const { return static_cast<char>(bytes_.U8(user_field::kProtocol)); }
  std::uint16_t UserFileGroup() const { return bytes_.U16(user_field::kFileGroup); }
  std::uint8_t UserSex() const { return bytes_.U8(user_field::kSex); }
  std::uint16_t UserMsgGroup() const { return bytes_.U16(user_field::kMsgGroup); }

  void SetUserComment(std::string_view text) { bytes_.SetStr(user_field::kComment, 80, text); }
  // Replaces the whole byte. To change one bit, read UserAttribute first and combine.
  void SetUserAttribute(std::uint8_t value) { bytes_.SetU8(user_field::kAttribute, value); }
  void SetUserAttribute2(std::uint8_t value) { bytes_.SetU8(user_field::kAttribute2, value); }
  // Writes one byte of the four-byte flag area; the set number is first reduced by Index.
  void SetUserFlags(int set, std::uint8_t value) {
    bytes_.SetU8(user_field::kFlags + Index(set), value);
  }
  // ApplyAccountAction writes 0 here to lock the account out.
  void SetUserSecurity(std::uint16_t value) { bytes_.SetU16(user_field::kSecurity, value); }
  void SetUserGroup(std::uint16_t value) { bytes_.SetU16(user_field::kGroup, value); }
  void SetUserSubDate(std::string_view text) { bytes_.SetStr(user_field::kSubDate, 8, text); }

 private:
  // Masking keeps any set number inside the four flag bytes: set 4 reads set 0, and set -1 reads
  // set 3, because of two's complement. An out-of-range set never reaches beyond byte 439.
  static std::size_t Index(int set) { return static_cast<std::size_t>(set & 3); }
  // A view into bytes owned elsewhere, not a copy of the record.
  Bytes bytes_;
};

using UserView = UserFields<ByteView>;
using ConstUserView = UserFields<ConstByteView>;

// A user record image of its own, as read from USERS.BBS.
class UserRecord : public ByteRecord<1016> {
 public:
  // The view covers the whole image and writes through to it, so it must not outlive this
  // UserRecord.
  UserView Fields() { return UserView(View(0, kSize)); }
  // A read-only view over the same bytes, for const records.
  ConstUserView Fields() const { return ConstUserView(View(0, kSize)); }
};

}  // namespace zvk
