// One JAM message base (.jhr headers, .jdt texts, .jdx index, .jlr last-read
// records). The text of a
// message is gathered in a 4,000-byte buffer; longer texts move on to a spill
// file in the scratch directory. Kludge lines become header subfields.
// WriteMessage appends text, index record and header while it holds the lock
// on the first byte of the .JHR file, then writes the base header back.
//
// A spill file that cannot be named, made or written ends the text there and
// makes WriteMessage refuse the message. A base that is missing altogether is
// created empty when it is opened.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "door/messages/base_writer.h"
#include "door/messages/jam_records.h"
#include "door/messages/message_area.h"
#include "door/messages/message_support.h"
#include "door/messages/text_helpers.h"

namespace zvk {

class JamArea final : public MessageArea {
 public:
  static constexpr std::size_t kTextBuffer = 4000;
  static constexpr std::size_t kMaxSubfields = 4000;

  explicit JamArea(const MessageBaseServices& services);
  ~JamArea() override;

  void SetAreaPath(std::string_view path) override;
  DosError OpenArea() override;
  DosError CloseArea() override;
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
  bool IsFileRequest() const override;
  std::uint32_t GetHighMsgNumber() override;

  void WriteChar(char c) override;
  void WriteKludge(std::string_view line) override;
  DosError WriteMessage() override;

  const std::string& BasePath() const { return basePath_; }
  // The spill file's name while one is in use, else empty.
  const std::string& SpillName() const { return spill_.name; }

 private:
  struct FileSizes {
    std::uint64_t headers = 0;
    std::uint64_t text = 0;
    std::uint64_t indexRecords = 0;
  };

  void CloseFiles();
  void SetAttribute(std::uint32_t bit, bool on);
  bool SpillText();
  void DiscardSpill();
  void AddSubfield(std::vector<std::uint8_t>& subfields, std::uint16_t id,
                   std::string_view value) const;
  std::uint32_t DateWrittenSeconds() const;
  DosError CreateMissingBase();
  DosError ReadBaseHeader();
  DosError MeasureFiles(FileSizes& sizes);
  DosError MendBrokenAppend(FileSizes& sizes);
  DosError MeasureEnds(FileSizes& sizes);
  DosError WriteParts(const FileSizes& sizes);
  DosError WriteTextPart(const FileSizes& sizes);
  DosError CopySpillFile(const FileSizes& sizes);
  DosError WriteIndexAndHeader(const FileSizes& sizes);
  // The text, the index and the header reach the disk before the counters.
  DosError CommitParts();
  void RollBack(const FileSizes& sizes);

  MessageBaseServices services_;
  std::string basePath_;
  RecordFile headerFile_;
  RecordFile textFile_;
  RecordFile indexFile_;
  bool open_ = false;
  jam::BaseHeader baseHeader_;
  BaseUpdateLock lock_{services_, headerFile_, jam::kLockOffset, jam::kLockLength,
                       baseHeader_.Data()};
  jam::FixedHeader header_;
  std::vector<std::uint8_t> subfields_;
  NetAddress destination_;
  NetAddress origin_;
  std::string from_;
  std::string to_;
  std::string subject_;
  std::string date_;
  std::string time_;
  MailType mailType_ = MailType::kLocal;
  std::array<std::uint8_t, kTextBuffer + 1> text_{};
  std::uint32_t textLength_ = 0;
  std::uint32_t spillBase_ = 0;
  RecordFile spill_;
  DosError spillResult_ = platform::dos::kOk;
  bool lineOpen_ = false;
};

}  // namespace zvk
