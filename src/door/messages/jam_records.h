// The records of a JAM message base as byte images: the base header at the
// start of the .JHR file, the fixed part of a message header, and the .JDX
// index record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "shared/byte_record.h"

namespace zvk::jam {

inline constexpr std::size_t kBaseHeaderSize = 1024;
inline constexpr std::size_t kFixedHeaderSize = 76;
inline constexpr std::size_t kIndexSize = 8;
inline constexpr std::size_t kSubfieldHeaderSize = 8;
inline constexpr std::uint32_t kNoCrc = 0xFFFFFFFF;
inline constexpr std::uint32_t kNoHeader = 0xFFFFFFFF;  // HdrOffset of a removed message

// The update lock: the first byte of the .JHR file.
inline constexpr std::uint64_t kLockOffset = 0;
inline constexpr std::uint64_t kLockLength = 1;

// Subfield ids.
namespace subfield {
inline constexpr std::uint16_t kOriginAddress = 0;
inline constexpr std::uint16_t kDestinationAddress = 1;
inline constexpr std::uint16_t kSenderName = 2;
inline constexpr std::uint16_t kReceiverName = 3;
inline constexpr std::uint16_t kMsgId = 4;
inline constexpr std::uint16_t kReplyId = 5;
inline constexpr std::uint16_t kSubject = 6;
inline constexpr std::uint16_t kPid = 7;
inline constexpr std::uint16_t kFileRequest = 11;
inline constexpr std::uint16_t kFtsKludge = 2000;
inline constexpr std::uint16_t kPath = 2002;
}  // namespace subfield

// Attribute bits.
namespace attribute {
inline constexpr std::uint32_t kLocal = 0x00000001;
inline constexpr std::uint32_t kPrivate = 0x00000004;
inline constexpr std::uint32_t kFileRequest = 0x00001000;
inline constexpr std::uint32_t kTypeLocal = 0x00800000;
inline constexpr std::uint32_t kTypeEcho = 0x01000000;
inline constexpr std::uint32_t kTypeNet = 0x02000000;
}  // namespace attribute

class BaseHeader : public ByteRecord<kBaseHeaderSize> {
 public:
  // An empty base's header: the signature, the creation time, no password and
  // message numbers starting at 1.
  void SetEmpty(std::uint32_t dateCreated) {
    SetU8(0, 'J');
    SetU8(1, 'A');
    SetU8(2, 'M');
    SetU8(3, 0);
    SetU32(4, dateCreated);
    SetU32(16, kNoCrc);
    SetU32(20, 1);
  }
  std::uint32_t ModCounter() const { return U32(8); }
  void SetModCounter(std::uint32_t value) { SetU32(8, value); }
  std::uint32_t ActiveMsgs() const { return U32(12); }
  void SetActiveMsgs(std::uint32_t value) { SetU32(12, value); }
  std::uint32_t BaseMsgNum() const { return U32(20); }
};

class FixedHeader : public ByteRecord<kFixedHeaderSize> {
 public:
  static constexpr std::size_t kSignature = 0;
  static constexpr std::size_t kRevision = 4;
  static constexpr std::size_t kSubfieldLen = 8;
  static constexpr std::size_t kMsgIdCrc = 16;
  static constexpr std::size_t kReplyCrc = 20;
  static constexpr std::size_t kDateWritten = 36;
  static constexpr std::size_t kDateProcessed = 44;
  static constexpr std::size_t kMessageNumber = 48;
  static constexpr std::size_t kAttribute = 52;
  static constexpr std::size_t kTxtOffset = 60;
  static constexpr std::size_t kTxtLen = 64;
  static constexpr std::size_t kPasswordCrc = 68;

  void SetSignature() {
    SetU8(0, 'J');
    SetU8(1, 'A');
    SetU8(2, 'M');
    SetU8(3, 0);
  }
  std::uint32_t SubfieldLen() const { return U32(kSubfieldLen); }
  void SetSubfieldLen(std::uint32_t value) { SetU32(kSubfieldLen, value); }
  std::uint32_t Attribute() const { return U32(kAttribute); }
  void SetAttribute(std::uint32_t value) { SetU32(kAttribute, value); }
};

}  // namespace zvk::jam
