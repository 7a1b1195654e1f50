// One JAM message base (.jhr headers, .jdt texts, .jdx index, .jlr last-read
// records). The text of a message is gathered in a 4,000-byte buffer; longer
// texts move on to a spill file in the scratch directory. Kludge lines become
// header subfields. AppendMessage appends text, index record and header while
// it holds the lock on the first byte of the .JHR file, then writes the base
// header back.
//
// A spill file that cannot be named, made or written makes AppendMessage
// refuse the message. A base that is missing altogether is created empty when
// it is opened.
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

struct OpenedArea;

class JamArea final : public MessageArea {
 public:
  static constexpr std::size_t kTextBuffer = 4000;
  static constexpr std::size_t kMaxSubfields = 4000;

  ~JamArea() override;

  DosError AppendMessage(const Message& message) override;

  const std::string& BasePath() const { return basePath_; }

 private:
  friend OpenedArea OpenMessageArea(std::string_view areaId, const MessageBaseServices& services);

  struct FileSizes {
    std::uint64_t headers = 0;
    std::uint64_t text = 0;
    std::uint64_t indexRecords = 0;
  };

  // The path text: the base's path and name without extension.
  JamArea(const MessageBaseServices& services, std::string_view path);
  // Opens the base files for shared reading and writing, first making an
  // empty base when the header file is missing; 0 = open.
  DosError Open();
  void Close();
  // The header, subfields and text of message, as they will be written.
  void Compose(const Message& message);
  void StartNewMessage();
  void WriteKludge(std::string_view line);
  void WriteText(std::string_view text);
  void WriteChar(char c);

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
