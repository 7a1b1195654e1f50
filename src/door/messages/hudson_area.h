// One board of a Hudson message base. The text of a message is gathered in 64
// blocks of 256 bytes laid out like MSGTXT.BBS records; WriteMessage appends
// the blocks, the MSGTOIDX.BBS, MSGIDX.BBS and MSGHDR.BBS records and the new
// counters while it holds the lock on MSGINFO.BBS.
//
// Base files are found whatever the case of their names and created under the
// lower-case names Linux tools use (msginfo.bbs, msghdr.bbs, ...). Creating a base and mending what
// a node that died in the middle of an append left behind happen only under the lock.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "door/messages/base_writer.h"
#include "door/messages/hudson_records.h"
#include "door/messages/message_area.h"
#include "door/messages/message_support.h"

namespace zvk {

class HudsonArea final : public MessageArea {
 public:
  static constexpr int kTextBlocks = 64;

  explicit HudsonArea(const MessageBaseServices& services);
  ~HudsonArea() override;

  void SetAreaPath(std::string_view path) override;
  DosError OpenArea() override;
  DosError CloseArea() override;
  // An empty base in the directory when it has none: MSGINFO.BBS with LowMsg
  // 1 and zero counts, and the other four files empty. The limits are unused.
  DosError CreateArea(std::uint16_t maxMessages, std::uint16_t maxDays) override;
  bool LockArea() override;
  bool UnlockArea() override;

  void StartNewMessage() override;
  void SetFrom(std::string_view name) override;
  void SetTo(std::string_view name) override;
  void SetSubject(std::string_view subject) override;
  void SetDate(std::string_view date) override;
  void SetTime(std::string_view time) override;
  void SetLocal(bool on) override;
  void SetPrivate(bool on) override;
  void SetMailType(MailType type) override;
  void SetEchoed(bool on) override;
  bool IsFileRequest() const override;
  std::uint32_t GetHighMsgNumber() override;

  void WriteChar(char c) override;
  DosError WriteMessage() override;

  // 0 when all five base files exist and their sizes agree, 1 when none
  // exists, 2 otherwise.
  int CheckBaseFiles() const;
  int Board() const { return board_; }
  const std::string& BaseDirectory() const { return directory_; }

 private:
  struct FileCounts {
    std::uint64_t blocks = 0;
    std::uint64_t headers = 0;
    std::uint64_t toIndex = 0;
    std::uint64_t index = 0;
  };

  bool BoardInRange() const { return board_ >= 1 && board_ <= hudson::kBoards; }
  std::string BasePath(std::string_view name) const { return directory_ + std::string(name); }
  void BindFiles();
  DosError OpenFiles();
  void CloseFiles();
  DosError ReadInfo(RecordFile& file);
  DosError SettleUnderLock(int& state);
  DosError InitialiseBase();
  bool CreationUnfinished() const;
  DosError MendBrokenAppend();
  DosError CountRecords(FileCounts& counts);
  DosError SettleCounts(FileCounts& counts);
  DosError AdoptUnrecordedMessage(const FileCounts& counts);
  DosError MeasureEnds(FileCounts& counts);
  DosError WriteParts(const FileCounts& counts);
  // The text and the indexes reach the disk before the counters name them.
  DosError CommitParts();
  void RollBack(const FileCounts& counts);
  void CountAppended();
  DosError AppendExportIndex(std::string_view name);
  void TakeBackExportRecord();
  void ApplyMailType();
  void SetAttribute(std::uint8_t bit, bool on);
  std::uint8_t* Block(int number) { return &text_[(number - 1) * hudson::kBlockSize]; }

  MessageBaseServices services_;
  std::string directory_;
  int board_ = 0;
  RecordFile info_;
  RecordFile textFile_;
  RecordFile headers_;
  RecordFile toIndex_;
  RecordFile index_;
  bool open_ = false;
  hudson::MessageHeader header_;
  hudson::MessageInfo counters_;
  BaseUpdateLock lock_{services_, info_, hudson::kLockOffset, hudson::kLockLength,
                       counters_.Data()};
  std::array<std::uint8_t, kTextBlocks * hudson::kBlockSize> text_{};
  int currentBlock_ = 1;
  std::size_t blockPosition_ = 0;
  bool lineEnded_ = true;
  MailType mailType_ = MailType::kLocal;
  bool echoed_ = false;
  std::uint64_t headerPosition_ = 0;
  // The export index this append added a record to, and its records before.
  std::string exportIndexName_;
  std::uint64_t exportRecordsBefore_ = 0;
};

}  // namespace zvk
