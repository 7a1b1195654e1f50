// One board of a Hudson message base. The text of a message (its kludges as
// lines ahead of it) is laid out in 64 blocks of 256 bytes like MSGTXT.BBS
// records, more is cut off; AppendMessage appends the blocks, the
// MSGTOIDX.BBS, MSGIDX.BBS and MSGHDR.BBS records and the new counters while
// it holds the lock on MSGINFO.BBS.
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

struct OpenedArea;

class HudsonArea final : public MessageArea {
 public:
  static constexpr int kTextBlocks = 64;

  ~HudsonArea() override;

  DosError AppendMessage(const Message& message) override;

  int Board() const { return board_; }
  const std::string& BaseDirectory() const { return directory_; }

 private:
  friend OpenedArea OpenMessageArea(std::string_view areaId, const MessageBaseServices& services);

  struct FileCounts {
    std::uint64_t blocks = 0;
    std::uint64_t headers = 0;
    std::uint64_t toIndex = 0;
    std::uint64_t index = 0;
  };

  // The path text: three characters of board number, then the directory.
  HudsonArea(const MessageBaseServices& services, std::string_view path);
  // Opens the base files for shared reading and writing, first making an
  // empty base when the directory has none: MSGINFO.BBS with LowMsg 1 and zero
  // counts, and the other four files empty. 0 = open.
  DosError Open();
  void Close();
  // 0 when all five base files exist and their sizes agree, 1 when none
  // exists, 2 otherwise.
  int CheckBaseFiles() const;
  // The header and the text blocks of message, as they will be written.
  void Compose(const Message& message);
  void StartNewMessage();
  void SetDate(std::string_view date);
  void SetTime(std::string_view time);
  void WriteText(std::string_view text);
  void WriteChar(char c);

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
