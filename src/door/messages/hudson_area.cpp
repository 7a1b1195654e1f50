/*
 * Implements one board of a Hudson message base. Open checks the five base files and, when needed,
 * first creates or mends the base under the update lock, then opens all five and reads the
 * counters. A message is composed in memory into a header and a buffer of text blocks;
 * AppendUnderLock then runs the measure, write, commit, count and roll-back steps defined here.
 * The counters live in the info file's leading record, which the lock rereads when taken and
 * writes back when released. Close gives back every lock level before closing the files, and the
 * destructor calls Close.
 */
#include "door/messages/hudson_area.h"

#include <algorithm>

#include "door/messages/text_helpers.h"

namespace zvk {
namespace dos = platform::dos;
using hudson::MessageHeader;
using platform::Access;
using platform::Disposition;

namespace {

// New files get the lower-case names Linux tossers and BBS packages use;
// existing ones are found in any case.
constexpr std::string_view kInfoName = "msginfo.bbs";
constexpr std::string_view kTextName = "msgtxt.bbs";
constexpr std::string_view kHeaderName = "msghdr.bbs";
constexpr std::string_view kToIndexName = "msgtoidx.bbs";
constexpr std::string_view kIndexName = "msgidx.bbs";
constexpr std::string_view kEchoExportName = "echomail.bbs";
constexpr std::string_view kNetExportName = "netmail.bbs";

constexpr std::size_t kMaxDirectory = 50;
// When the measured text file holds more blocks than this, the append is refused with
// kTextFileFull.
constexpr std::uint64_t kMaxTextBlocks = 0xFF00;
constexpr std::string_view kBlankName = "* Blank *";

constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kSoftReturn = '\x8D';

}  // namespace

HudsonArea::HudsonArea(const MessageBaseServices& services, std::string_view path)
    : services_(services) {
  const std::size_t digits = std::min<std::size_t>(3, path.size());
  board_ = TextToNumber(path.substr(0, digits));
  // At most kMaxDirectory characters of the directory are kept, and a trailing backslash is
  // ensured.
  directory_ = AddBackslash(std::string(path.substr(digits, 60).substr(0, kMaxDirectory)));
  BindFiles();
  StartNewMessage();
}

HudsonArea::~HudsonArea() {
  Close();
}

void HudsonArea::BindFiles() {
  info_.Bind(BasePath(kInfoName), hudson::kInfoSize);
  textFile_.Bind(BasePath(kTextName), hudson::kBlockSize);
  headers_.Bind(BasePath(kHeaderName), hudson::kHeaderSize);
  toIndex_.Bind(BasePath(kToIndexName), hudson::kToIndexSize);
  index_.Bind(BasePath(kIndexName), hudson::kIndexSize);
}

// Gives 0 for a whole base whose sizes agree, 1 when no base file exists, and 2 when some are
// missing or sizes disagree. Sizes agree when the info file is exactly one record and both index
// files hold as many records as the header file; the text file's size is not checked.
int HudsonArea::CheckBaseFiles() const {
  const auto& files = services_.files;
  const std::string_view names[] = {kInfoName, kHeaderName, kTextName, kIndexName, kToIndexName};
  const auto present = std::count_if(std::begin(names), std::end(names), [&](std::string_view n) {
    return BaseFileExists(files, BasePath(n));
  });
  if (present == 0) {
    return 1;
  }
  if (present != static_cast<std::ptrdiff_t>(std::size(names))) {
    return 2;
  }
  const auto records = [&](std::string_view name, std::size_t recordSize) {
    return FileSizeOf(files, BasePath(name)) / static_cast<std::int64_t>(recordSize);
  };
  const std::int64_t headers = records(kHeaderName, hudson::kHeaderSize);
  const bool sizesAgree =
      FileSizeOf(files, BasePath(kInfoName)) == static_cast<std::int64_t>(hudson::kInfoSize) &&
      records(kIndexName, hudson::kIndexSize) == headers &&
      records(kToIndexName, hudson::kToIndexSize) == headers;
  return sizesAgree ? 0 : 2;
}

DosError HudsonArea::Open() {
  if (!BoardInRange()) {
    return area_error::kInvalidParameter;
  }
  int state = CheckBaseFiles();
  if (state != 0) {
    // SettleUnderLock rechecks the state under the lock; anything but 0 afterwards means the base
    // could not be created or mended.
    const DosError settled = SettleUnderLock(state);
    if (settled != dos::kOk) {
      return settled;
    }
  }
  if (state != 0) {
    return area_error::kBaseInconsistent;
  }
  DosError result = OpenFiles();
  if (result == dos::kOk) {
    result = ReadInfo(info_);
  }
  open_ = result == dos::kOk;
  if (!open_) {
    CloseFiles();
  }
  return result;
}

DosError HudsonArea::OpenFiles() {
  const auto& files = services_.files;
  DosError result = dos::kOk;
  for (RecordFile* file : {&index_, &toIndex_, &textFile_, &headers_, &info_}) {
    // Every file is tried even after a failure, with FirstError keeping the earliest one, and
    // CloseFiles is then used on whatever opened.
    result = FirstError(result, ResetShared(files, *file, Access::kReadWrite));
  }
  return result;
}

void HudsonArea::CloseFiles() {
  for (RecordFile* file : {&index_, &toIndex_, &textFile_, &headers_, &info_}) {
    file->file.Close();
  }
}

DosError HudsonArea::ReadInfo(RecordFile& file) {
  return ReadLeadingRecord(file, counters_.Data()) == dos::kOk ? dos::kOk
                                                               : area_error::kInfoUnreadable;
}

void HudsonArea::Close() {
  if (!open_) {
    return;
  }
  // Lock levels still held across several appends are given back, writing changed counters, before
  // the files close.
  lock_.ReleaseAll();
  CloseFiles();
  open_ = false;
}

// Another node may be creating the base or appending to it right now, or may
// have died in the middle of either: the base is looked at again under the
// lock, a creation is finished and a broken append trimmed.
DosError HudsonArea::SettleUnderLock(int& state) {
  if (state == 2 && !BaseFileExists(services_.files, BasePath(kInfoName))) {
    // A partial base without an info file keeps state 2, and Open reports it as inconsistent.
    return dos::kOk;  // not a base of ours to finish or mend
  }
  RecordFile info;
  info.Bind(BasePath(kInfoName), hudson::kInfoSize);
  // A separate handle on the info file, created when missing, carries the lock, because the area's
  // own files are not open yet.
  DosError result =
      OpenShared(services_.files, info, Access::kReadWrite, Disposition::kOpenOrCreate);
  if (result != dos::kOk) {
    return result;
  }
  if (LockRegionRetry(info.file, hudson::kLockOffset, hudson::kLockLength, services_.clock,
                      services_.beforeWait) != dos::kOk) {
    return dos::kAccessDenied;
  }
  // Creation counts as unfinished only when the info file is empty and the other four are empty or
  // absent (size below 1).
  if (CreationUnfinished()) {
    result = InitialiseBase();
  }
  // Measured again under the lock, since another node may have finished or changed the base since
  // the first check.
  state = CheckBaseFiles();
  // Only state 2 is mended; a state still 1 after creation returns the creation's result.
  if (result == dos::kOk && state == 2) {
    result = MendBrokenAppend();
    state = CheckBaseFiles();
  }
  UnlockRegion(info.file, hudson::kLockOffset, hudson::kLockLength);
  return result;
}

bool HudsonArea::CreationUnfinished() const {
  const auto& files = services_.files;
  if (FileSizeOf(files, BasePath(kInfoName)) != 0) {
    return false;
  }
  return std::ranges::all_of(
      std::initializer_list<std::string_view>{kHeaderName, kTextName, kIndexName, kToIndexName},
      [&](std::string_view name) { return FileSizeOf(files, BasePath(name)) <= 0; });
}

DosError HudsonArea::InitialiseBase() {
  DosError result = dos::kOk;
  // The four data files are created empty when absent and closed again; the info file is written
  // last, so a non-empty info file marks a finished creation.
  for (RecordFile* file : {&index_, &toIndex_, &headers_, &textFile_}) {
    result = FirstError(
        result, OpenShared(services_.files, *file, Access::kReadWrite, Disposition::kOpenOrCreate));
    file->file.Close();
  }
  hudson::MessageInfo empty;
  empty.SetLowMsg(1);
  result = FirstError(
      result, OpenShared(services_.files, info_, Access::kReadWrite, Disposition::kOpenOrCreate));
  if (result == dos::kOk) {
    // LowMsg is set to 1 in this fresh record before it is written.
    result = WriteLeadingRecord(info_, empty.Data());
    if (result != dos::kOk) {
      // Half a counters record would pass for a finished base; an empty file
      // leaves the creation to be finished by the next try.
      info_.file.Truncate(0);
    }
  }
  info_.file.Close();
  return result;
}

DosError HudsonArea::MendBrokenAppend() {
  FileCounts counts;
  DosError result = OpenFiles();
  if (result != dos::kOk) {
    CloseFiles();
    // Mending needs all five files open; without them the base stays in state 2 for CheckBaseFiles
    // to report.
    return dos::kOk;  // files missing or locked away: nothing to mend here
  }
  result = CountRecords(counts);
  if (result == dos::kOk) {
    result = SettleCounts(counts);
  }
  CloseFiles();
  // A base that is not merely a broken append is left as it is; CheckBaseFiles
  // then reports it.
  return result == area_error::kBaseInconsistent ? dos::kOk : result;
}

DosError HudsonArea::CountRecords(FileCounts& counts) {
  DosError result = RecordCount(textFile_, counts.blocks);
  result = FirstError(result, RecordCount(headers_, counts.headers));
  result = FirstError(result, RecordCount(toIndex_, counts.toIndex));
  return FirstError(result, RecordCount(index_, counts.index));
}

// An append writes MSGTOIDX.BBS, MSGIDX.BBS and MSGHDR.BBS in that order, so a
// node that died in the middle left MSGTOIDX.BBS, and maybe MSGIDX.BBS, one
// record longer than MSGHDR.BBS. Those records belong to no message.
DosError HudsonArea::SettleCounts(FileCounts& counts) {
  // For example, 10 headers with 11 to-index records and 10 or 11 index records is a broken
  // append, so both index files are cut back to 10 records. Twelve to-index records, or an index
  // file longer than the to-index file, is inconsistent.
  const std::uint64_t headers = counts.headers;
  if (counts.toIndex == headers && counts.index == headers) {
    return dos::kOk;
  }
  const bool brokenAppend =
      counts.toIndex == headers + 1 && (counts.index == headers || counts.index == headers + 1);
  if (!brokenAppend) {
    return area_error::kBaseInconsistent;
  }
  DosError result = toIndex_.file.Truncate(headers * hudson::kToIndexSize);
  result = FirstError(result, index_.file.Truncate(headers * hudson::kIndexSize));
  // The counts follow the trimmed sizes, so the append writes at the new ends.
  counts.toIndex = counts.index = headers;
  return result;
}

// A node that died after writing its header but before the counters: the
// message is complete, so the counters take it in rather than reuse its number.
DosError HudsonArea::AdoptUnrecordedMessage(const FileCounts& counts) {
  // An empty header file has no last message to adopt.
  if (counts.headers == 0) {
    return dos::kOk;
  }
  MessageHeader last;
  std::size_t read = 0;
  DosError result = SeekRecord(headers_, counts.headers - 1);
  if (result == dos::kOk) {
    result = ReadShared(headers_, last.Data().data(), 1, read);
  }
  if (result != dos::kOk || read != 1) {
    return result != dos::kOk ? result : dos::kReadFault;
  }
  // Only a header numbered above HighMsg is unrecorded; otherwise the counters already include it.
  // A board outside 1 to kBoards gets no per-board count.
  if (last.MsgNum() > counters_.HighMsg()) {
    counters_.SetHighMsg(last.MsgNum());
    counters_.SetTotalMsgs(static_cast<std::uint16_t>(counters_.TotalMsgs() + 1));
    const int board = last.Board();
    if (board >= 1 && board <= hudson::kBoards) {
      counters_.SetTotalOnBoard(board,
                                static_cast<std::uint16_t>(counters_.TotalOnBoard(board) + 1));
    }
  }
  return dos::kOk;
}

void HudsonArea::StartNewMessage() {
  // Every message starts with blank names, a zero time and date, an empty text buffer and block 1
  // current.
  header_ = MessageHeader();
  header_.SetText(MessageHeader::kPostTime, MessageHeader::kTimeLength, "00:00");
  header_.SetText(MessageHeader::kPostDate, MessageHeader::kDateLength, "00-00-00");
  header_.SetText(MessageHeader::kWhoTo, MessageHeader::kNameLength, kBlankName);
  header_.SetText(MessageHeader::kWhoFrom, MessageHeader::kNameLength, kBlankName);
  header_.SetText(MessageHeader::kSubject, MessageHeader::kSubjectLength, kBlankName);
  text_.fill(0);
  currentBlock_ = 1;
  blockPosition_ = 0;
  echoed_ = false;
  // Starting true means an empty message with no kludges gets no carriage return added.
  lineEnded_ = true;
}

// Kludges are text lines here, ahead of the text; a last line without its CR
// gets one.
void HudsonArea::Compose(const Message& message) {
  StartNewMessage();
  if (message.from) {
    header_.SetText(MessageHeader::kWhoFrom, MessageHeader::kNameLength, *message.from);
  }
  if (message.to) {
    header_.SetText(MessageHeader::kWhoTo, MessageHeader::kNameLength, *message.to);
  }
  if (message.subject) {
    header_.SetText(MessageHeader::kSubject, MessageHeader::kSubjectLength, *message.subject);
  }
  if (!message.date.empty()) {
    SetDate(message.date);
  }
  if (!message.time.empty()) {
    SetTime(message.time);
  }
  SetAttribute(MessageHeader::kPrivate, message.isPrivate);
  SetAttribute(MessageHeader::kLocal, message.isLocal);
  mailType_ = message.mailType;
  echoed_ = message.echoed;
  // Each kludge becomes its own CR-ended line ahead of the text.
  for (const std::string& kludge : message.kludges) {
    WriteText(kludge);
    WriteChar(kCarriageReturn);
  }
  WriteText(message.text);
  if (!lineEnded_) {
    WriteChar(kCarriageReturn);
  }
  // Each block's byte 0 holds its text length: full blocks get kBlockText when the next one
  // starts, and the last block gets its fill here. For example, kBlockText + 1 characters leave
  // block 1 full and block 2 holding one character, so NumBlocks is 2.
  header_.SetNumBlocks(static_cast<std::uint16_t>(currentBlock_));
  Block(currentBlock_)[0] = static_cast<std::uint8_t>(blockPosition_);
  ApplyMailType();
  header_.SetBoard(static_cast<std::uint8_t>(board_));
}

void HudsonArea::SetDate(std::string_view date) {
  std::string text = PadLeft(date, '0', MessageHeader::kDateLength);
  // Positions 2 and 5 become dashes whatever stood there, so the text always takes the 00-00-00
  // shape of the default.
  text[2] = '-';
  text[5] = '-';
  header_.SetText(MessageHeader::kPostDate, MessageHeader::kDateLength, text);
}

void HudsonArea::SetTime(std::string_view time) {
  std::string text = PadLeft(time, '0', MessageHeader::kTimeLength);
  // Position 2 becomes a colon, matching the 00:00 shape of the default.
  text[2] = ':';
  header_.SetText(MessageHeader::kPostTime, MessageHeader::kTimeLength, text);
}

void HudsonArea::SetAttribute(std::uint8_t bit, bool on) {
  const std::uint8_t attributes = header_.MsgAttr();
  header_.SetMsgAttr(static_cast<std::uint8_t>(on ? attributes | bit : attributes & ~bit));
}

void HudsonArea::WriteText(std::string_view text) {
  for (const char c : text) {
    WriteChar(c);
  }
}

void HudsonArea::WriteChar(char c) {
  // A full block is closed by storing its length before moving on; once kTextBlocks blocks are
  // full, further characters are dropped, so a long text is cut rather than refused.
  if (blockPosition_ == hudson::kBlockText) {
    if (currentBlock_ == kTextBlocks) {
      return;  // the buffer is full: the rest of the text is cut off
    }
    Block(currentBlock_)[0] = static_cast<std::uint8_t>(hudson::kBlockText);
    ++currentBlock_;
    blockPosition_ = 0;
  }
  // LF and soft returns leave lineEnded_ unchanged, so a text ending in CR LF still counts as
  // ended and gets no extra CR.
  if (c == kCarriageReturn) {
    lineEnded_ = true;
  } else if (c != kLineFeed && c != kSoftReturn) {
    lineEnded_ = false;
  }
  // The position is advanced first because byte 0 holds the length, so text bytes occupy positions
  // 1 to kBlockText.
  ++blockPosition_;
  Block(currentBlock_)[blockPosition_] = static_cast<std::uint8_t>(c);
}

void HudsonArea::ApplyMailType() {
  std::uint8_t attributes = header_.MsgAttr();
  // Local mail clears all three export bits; echo mail clears the net bits and sets echo-pending
  // only when echoed_; net mail clears echo-pending, sets the netmail bit and sets net-pending
  // only when echoed_.
  switch (mailType_) {
    case MailType::kLocal:
      attributes &=
          ~(MessageHeader::kNetPending | MessageHeader::kNetMail | MessageHeader::kEchoPending);
      break;
    case MailType::kEcho:
      attributes &= ~(MessageHeader::kNetPending | MessageHeader::kNetMail);
      if (echoed_) {
        attributes |= MessageHeader::kEchoPending;
      }
      break;
    case MailType::kNet:
      attributes &= ~MessageHeader::kEchoPending;
      attributes |= MessageHeader::kNetMail;
      if (echoed_) {
        attributes |= MessageHeader::kNetPending;
      }
      break;
  }
  header_.SetMsgAttr(attributes);
}

DosError HudsonArea::AppendMessage(const Message& message) {
  Compose(message);
  // No finish step is given; the lock's depth decides whether the counters are saved now or at an
  // outer Release.
  const DosError result = AppendUnderLock<FileCounts>(
      lock_, {
                 .measure = [this](FileCounts& counts) { return MeasureEnds(counts); },
                 .write = [this](const FileCounts& counts) { return WriteParts(counts); },
                 .commit = [this] { return CommitParts(); },
                 .rollBack = [this](const FileCounts& counts) { RollBack(counts); },
                 .count = [this] { CountAppended(); },
             });
  return result;
}

DosError HudsonArea::MeasureEnds(FileCounts& counts) {
  DosError result = CountRecords(counts);
  if (result == dos::kOk) {
    result = SettleCounts(counts);
  }
  if (result == dos::kOk) {
    result = AdoptUnrecordedMessage(counts);
  }
  // Checked after mending, so an over-full text file refuses the message before anything is
  // written.
  if (result == dos::kOk && counts.blocks > kMaxTextBlocks) {
    result = area_error::kTextFileFull;
  }
  return result;
}

DosError HudsonArea::CommitParts() {
  DosError result = dos::kOk;
  for (RecordFile* file : {&textFile_, &headers_, &toIndex_, &index_}) {
    result = FirstError(result, CommitFile(file->file));
  }
  return result;
}

void HudsonArea::CountAppended() {
  // HighMsg takes the number WriteParts gave, one above the previous HighMsg; board_ was checked
  // by BoardInRange when the area opened.
  counters_.SetHighMsg(header_.MsgNum());
  counters_.SetTotalMsgs(static_cast<std::uint16_t>(counters_.TotalMsgs() + 1));
  counters_.SetTotalOnBoard(board_, static_cast<std::uint16_t>(counters_.TotalOnBoard(board_) + 1));
}

// The text first and the header last, so that a header never names text that
// is not there, and a node dying in between leaves what SettleCounts trims.
DosError HudsonArea::WriteParts(const FileCounts& counts) {
  // With 40 blocks in the text file and HighMsg 17, the header names start block 40 and message
  // 18.
  header_.SetStartBlock(static_cast<std::uint16_t>(counts.blocks));
  header_.SetMsgNum(static_cast<std::uint16_t>(counters_.HighMsg() + 1));
  headerPosition_ = counts.headers;
  // Cleared so that a roll-back trims only an export index this append actually wrote to.
  exportIndexName_.clear();
  DosError result = SeekRecord(textFile_, counts.blocks);
  if (result == dos::kOk) {
    result = WriteShared(textFile_, text_.data(), header_.NumBlocks());
  }
  if (result == dos::kOk) {
    result = SeekRecord(toIndex_, counts.toIndex);
  }
  if (result == dos::kOk) {
    // The to-index record is taken straight from the header's bytes starting at the WhoTo field.
    result = WriteShared(toIndex_, header_.Bytes(MessageHeader::kWhoTo, 36).data(), 1);
  }
  if (result == dos::kOk) {
    result = SeekRecord(index_, counts.index);
  }
  if (result == dos::kOk) {
    const hudson::IndexRecord record(header_.MsgNum(), header_.Board());
    result = WriteShared(index_, record.Data().data(), 1);
  }
  if (result == dos::kOk) {
    result = SeekRecord(headers_, counts.headers);
  }
  if (result == dos::kOk) {
    result = WriteShared(headers_, header_.Data().data(), 1);
  }
  // Only messages with echoed_ set enter an export index: echo mail the echo one, net mail the net
  // one.
  if (result == dos::kOk && echoed_ && mailType_ == MailType::kEcho) {
    result = AppendExportIndex(kEchoExportName);
  }
  if (result == dos::kOk && echoed_ && mailType_ == MailType::kNet) {
    result = AppendExportIndex(kNetExportName);
  }
  return result;
}

void HudsonArea::RollBack(const FileCounts& counts) {
  // Each file is cut back to its measured size; the append's own error is the one reported, not
  // the results of these truncates.
  textFile_.file.Truncate(counts.blocks * hudson::kBlockSize);
  toIndex_.file.Truncate(counts.toIndex * hudson::kToIndexSize);
  index_.file.Truncate(counts.index * hudson::kIndexSize);
  headers_.file.Truncate(counts.headers * hudson::kHeaderSize);
  if (!exportIndexName_.empty()) {
    TakeBackExportRecord();
  }
}

// A record left in the export index would name the header position the next
// message takes, and have the tosser export that one.
void HudsonArea::TakeBackExportRecord() {
  RecordFile exportIndex;
  exportIndex.Bind(exportIndexName_, hudson::kExportIndexSize);
  if (OpenShared(services_.files, exportIndex, Access::kReadWrite, Disposition::kOpenExisting) ==
      dos::kOk) {
    // The index is cut back to the record count it had before this append.
    exportIndex.file.Truncate(exportRecordsBefore_ * hudson::kExportIndexSize);
  }
}

DosError HudsonArea::AppendExportIndex(std::string_view name) {
  RecordFile exportIndex;
  exportIndex.Bind(BasePath(name), hudson::kExportIndexSize);
  DosError result =
      OpenShared(services_.files, exportIndex, Access::kReadWrite, Disposition::kOpenOrCreate);
  // A newly created export index holds no records, so the first record goes at position 0.
  std::uint64_t records = 0;
  if (result == dos::kOk) {
    result = RecordCount(exportIndex, records);
  }
  if (result == dos::kOk) {
    result = SeekRecord(exportIndex, records);
  }
  if (result == dos::kOk) {
    // Known before the write, so that a write that fails half-way is taken back.
    exportIndexName_ = exportIndex.name;
    exportRecordsBefore_ = records;
    // The record holds the header's position in the header file, not the message number.
    const hudson::ExportIndexRecord record(static_cast<std::uint16_t>(headerPosition_));
    result = WriteShared(exportIndex, record.Data().data(), 1);
  }
  return result;
}

}  // namespace zvk
