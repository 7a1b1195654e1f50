// The records of a Hudson message base (the shared base of up to 200 boards of
// RemoteAccess and QuickBBS) as byte images.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "shared/byte_record.h"

namespace zvk::hudson {

inline constexpr int kBoards = 200;
inline constexpr std::size_t kInfoSize = 406;
inline constexpr std::size_t kHeaderSize = 187;
inline constexpr std::size_t kToIndexSize = 36;
inline constexpr std::size_t kIndexSize = 3;
inline constexpr std::size_t kBlockSize = 256;
inline constexpr std::size_t kBlockText = 255;
inline constexpr std::size_t kExportIndexSize = 2;

// The update lock: the bytes right after the info record. RemoteAccess locks
// offset 406, GoldED on Linux 407; one lock over both excludes either.
inline constexpr std::uint64_t kLockOffset = 406;
inline constexpr std::uint64_t kLockLength = 2;

// MSGINFO.BBS: the base's counters.
class MessageInfo : public ByteRecord<kInfoSize> {
 public:
  std::uint16_t LowMsg() const { return U16(0); }
  void SetLowMsg(std::uint16_t value) { SetU16(0, value); }
  std::uint16_t HighMsg() const { return U16(2); }
  void SetHighMsg(std::uint16_t value) { SetU16(2, value); }
  std::uint16_t TotalMsgs() const { return U16(4); }
  void SetTotalMsgs(std::uint16_t value) { SetU16(4, value); }
  // board 1-200.
  std::uint16_t TotalOnBoard(int board) const { return U16(BoardOffset(board)); }
  void SetTotalOnBoard(int board, std::uint16_t value) { SetU16(BoardOffset(board), value); }

 private:
  static std::size_t BoardOffset(int board) { return 6 + 2 * static_cast<std::size_t>(board - 1); }
};

// MSGHDR.BBS: one message header.
class MessageHeader : public ByteRecord<kHeaderSize> {
 public:
  static constexpr std::size_t kMsgNum = 0;
  static constexpr std::size_t kStartBlock = 8;
  static constexpr std::size_t kNumBlocks = 10;
  static constexpr std::size_t kMsgAttr = 24;
  static constexpr std::size_t kNetAttr = 25;
  static constexpr std::size_t kBoard = 26;
  static constexpr std::size_t kPostTime = 27;
  static constexpr std::size_t kPostDate = 33;
  static constexpr std::size_t kWhoTo = 42;
  static constexpr std::size_t kWhoFrom = 78;
  static constexpr std::size_t kSubject = 114;
  static constexpr std::size_t kTimeLength = 5;
  static constexpr std::size_t kDateLength = 8;
  static constexpr std::size_t kNameLength = 35;
  static constexpr std::size_t kSubjectLength = 72;

  // MsgAttr bits.
  static constexpr std::uint8_t kDeleted = 0x01;
  static constexpr std::uint8_t kNetPending = 0x02;
  static constexpr std::uint8_t kNetMail = 0x04;
  static constexpr std::uint8_t kPrivate = 0x08;
  static constexpr std::uint8_t kReceived = 0x10;
  static constexpr std::uint8_t kEchoPending = 0x20;
  static constexpr std::uint8_t kLocal = 0x40;
  // NetAttr bits.
  static constexpr std::uint8_t kFileRequest = 0x80;

  std::uint16_t MsgNum() const { return U16(kMsgNum); }
  void SetMsgNum(std::uint16_t value) { SetU16(kMsgNum, value); }
  std::uint16_t StartBlock() const { return U16(kStartBlock); }
  void SetStartBlock(std::uint16_t value) { SetU16(kStartBlock, value); }
  std::uint16_t NumBlocks() const { return U16(kNumBlocks); }
  void SetNumBlocks(std::uint16_t value) { SetU16(kNumBlocks, value); }
  std::uint8_t MsgAttr() const { return U8(kMsgAttr); }
  void SetMsgAttr(std::uint8_t value) { SetU8(kMsgAttr, value); }
  std::uint8_t NetAttr() const { return U8(kNetAttr); }
  std::uint8_t Board() const { return U8(kBoard); }
  void SetBoard(std::uint8_t value) { SetU8(kBoard, value); }

  // A string field set to text cut to its capacity, the bytes after it cleared.
  void SetText(std::size_t offset, std::size_t capacity, std::string_view text) {
    Fill(offset, capacity + 1, 0);
    SetStr(offset, capacity, text);
  }
};

// MSGIDX.BBS: a message's number and board.
class IndexRecord : public ByteRecord<kIndexSize> {
 public:
  IndexRecord(std::uint16_t msgNum, std::uint8_t board) {
    SetU16(0, msgNum);
    SetU8(2, board);
  }
};

// ECHOMAIL.BBS and NETMAIL.BBS: the record number of a header awaiting export.
class ExportIndexRecord : public ByteRecord<kExportIndexSize> {
 public:
  explicit ExportIndexRecord(std::uint16_t headerRecord) { SetU16(0, headerRecord); }
};

}  // namespace zvk::hudson
