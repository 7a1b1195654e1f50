/*
 * Reads a Hudson board or a JAM base back into MessageListing records without writing or locking
 * anything. Each file is read whole into a byte vector. ListHudsonBoard walks MSGHDR.BBS header by
 * header and gathers each message's text blocks from MSGTXT.BBS. ListJamBase walks the .JDX index,
 * and each entry's offset leads to a fixed header, its subfields and, when texts are wanted, a
 * span of the .JDT file. Damage found on the way is added to the listing's problems and reading
 * goes on; only an unreadable or unsigned main file makes the listing fail.
 */
#include "door/messages/message_listing.h"

#include <ctime>
#include <span>

#include "door/messages/hudson_records.h"
#include "door/messages/jam_records.h"
#include "shared/byte_record.h"
#include "shared/file_helpers.h"
#include "shared/io_error.h"

namespace zvk {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies the bytes one for one, with no code page conversion.
std::string Text(std::span<const std::uint8_t> bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// A field string[n] read from a byte image with its length byte clamped.
std::string Field(std::span<const std::uint8_t> image, std::size_t offset, std::size_t capacity) {
  return std::string(ConstByteView(image).Str(offset, capacity));
}

// Joins NumBlocks blocks from StartBlock on, each read as a length-prefixed string; StartBlock 10
// with 2 blocks reads the blocks starting at 10 and 11 times kBlockSize. A block past the file's
// end stops this message's text with one problem entry and keeps the blocks already read.
std::string HudsonText(const Bytes& text, const hudson::MessageHeader& header,
                       std::vector<std::string>& problems) {
  std::string result;
  for (std::size_t block = 0; block < header.NumBlocks(); ++block) {
    const std::size_t start = (header.StartBlock() + block) * hudson::kBlockSize;
    if (start + hudson::kBlockSize > text.size()) {
      problems.push_back("message " + std::to_string(header.MsgNum()) +
                         ": text blocks past the end of MSGTXT.BBS");
      break;
    }
    result += Field(text, start, hudson::kBlockText);
  }
  return result;
}

// strftime's form of JAM's time of writing, which is the local time stored as
// if it were UTC.
std::string UnixTimeText(std::uint32_t seconds, const char* form) {
  const std::time_t time = seconds;
  std::tm parts{};
  // gmtime_r rather than localtime, so the stored seconds come back unchanged, with no shift by
  // the machine's time zone.
  gmtime_r(&time, &parts);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, form, &parts);
  return buffer;
}

// The kludge line a JAM subfield stands for; nothing for the subfields that
// are not kludges.
std::optional<std::string> JamKludge(std::uint16_t id, const std::string& data) {
  // Sender, receiver and subject are taken before this is called; any other id, such as the
  // addresses, is dropped.
  switch (id) {
    case jam::subfield::kMsgId:
      return "\x01MSGID: " + data;
    case jam::subfield::kReplyId:
      return "\x01REPLY: " + data;
    case jam::subfield::kPid:
      return "\x01PID: " + data;
    case jam::subfield::kPath:
      return "\x01PATH: " + data;
    case jam::subfield::kFtsKludge:
      return "\x01" + data;
    default:
      return std::nullopt;
  }
}

// Each subfield is an 8-byte header (id at 0, data length at 4) followed by its data. A trailing
// piece shorter than a header is ignored.
void ReadJamSubfields(std::span<const std::uint8_t> fields, Message& message) {
  std::size_t at = 0;
  while (at + jam::kSubfieldHeaderSize <= fields.size()) {
    const ConstByteView header(fields.subspan(at, jam::kSubfieldHeaderSize));
    const std::uint16_t id = header.U16(0);
    const std::size_t length = header.U32(4);
    at += jam::kSubfieldHeaderSize;
    // Compared against the remaining bytes instead of adding, so a length near 2^32 cannot wrap
    // the sum; the walk then ends silently, keeping the subfields already read.
    if (length > fields.size() - at) {
      break;
    }
    const std::string data = Text(fields.subspan(at, length));
    // A repeated sender, receiver or subject overwrites the earlier one; repeated kludges are all
    // kept, in order.
    if (id == jam::subfield::kSenderName) {
      message.from = data;
    } else if (id == jam::subfield::kReceiverName) {
      message.to = data;
    } else if (id == jam::subfield::kSubject) {
      message.subject = data;
    } else if (const std::optional<std::string> kludge = JamKludge(id, data)) {
      message.kludges.push_back(*kludge);
    }
    at += length;
  }
}

// text is nothing when the texts are not wanted.
std::optional<ListedMessage> ReadJamMessage(const Bytes& headers, const Bytes* text,
                                            std::uint32_t offset,
                                            std::vector<std::string>& problems) {
  // A removed message is skipped without a problem entry.
  if (offset == jam::kNoHeader) {
    return std::nullopt;
  }
  // The first test guards the subtraction in the second.
  if (offset > headers.size() || headers.size() - offset < jam::kFixedHeaderSize) {
    problems.push_back("an index entry points past the end of the .JHR file");
    return std::nullopt;
  }
  const std::span<const std::uint8_t> all(headers);
  const ConstByteView fixed(all.subspan(offset, jam::kFixedHeaderSize));
  ListedMessage listed;
  listed.number = fixed.U32(jam::FixedHeader::kMessageNumber);
  const std::uint32_t written = fixed.U32(jam::FixedHeader::kDateWritten);
  listed.written = UnixTimeText(written, "%Y-%m-%d %H:%M:%S");
  const std::uint32_t attributes = fixed.U32(jam::FixedHeader::kAttribute);
  listed.deleted = (attributes & 0x80000000U) != 0;
  Message& message = listed.message;
  // The same seconds also fill the Hudson-style date and time, so 0 gives "01-01-70" and "00:00".
  message.date = UnixTimeText(written, "%m-%d-%y");
  message.time = UnixTimeText(written, "%H:%M");
  message.isPrivate = (attributes & jam::attribute::kPrivate) != 0;
  message.isLocal = (attributes & jam::attribute::kLocal) != 0;
  const std::size_t fieldsStart = offset + jam::kFixedHeaderSize;
  // Clamped to what the file holds, so a header near the end of a short file still yields the
  // subfields that are there; the check above keeps fieldsStart within the file.
  const std::size_t fieldsLength = std::min<std::size_t>(fixed.U32(jam::FixedHeader::kSubfieldLen),
                                                         headers.size() - fieldsStart);
  ReadJamSubfields(all.subspan(fieldsStart, fieldsLength), message);
  const std::size_t textOffset = fixed.U32(jam::FixedHeader::kTxtOffset);
  const std::size_t textLength = fixed.U32(jam::FixedHeader::kTxtLen);
  // A headers-only listing returns here, so the text offset and length go unchecked.
  if (text == nullptr) {
    return listed;
  }
  // A text outside .JDT leaves the text empty and adds a problem, but the message is still listed.
  if (textOffset > text->size() || text->size() - textOffset < textLength) {
    problems.push_back("message " + std::to_string(listed.number) +
                       ": text past the end of the .JDT file");
  } else {
    message.text = Text(std::span<const std::uint8_t>(*text).subspan(textOffset, textLength));
  }
  return listed;
}

}  // namespace

std::optional<Bytes> ReadFileBytes(const platform::FileSystem& fileSystem, std::string_view path) {
  try {
    const std::string content = ReadWholeFile(fileSystem, path);
    return Bytes(content.begin(), content.end());
  } catch (const IoError&) {
    return std::nullopt;
  }
}

std::optional<MessageListing> ListHudsonBoard(const platform::FileSystem& fileSystem,
                                              const std::string& directory, int board,
                                              ListedParts parts) {
  const std::optional<Bytes> info = ReadFileBytes(fileSystem, directory + "MSGINFO.BBS");
  const std::optional<Bytes> headers = ReadFileBytes(fileSystem, directory + "MSGHDR.BBS");
  if (!info || !headers || info->size() < hudson::kInfoSize) {
    return std::nullopt;
  }
  const bool withText = parts == ListedParts::kHeadersAndTexts;
  const Bytes text =
      withText ? ReadFileBytes(fileSystem, directory + "MSGTXT.BBS").value_or(Bytes{}) : Bytes{};
  MessageListing listing;
  listing.kind = "Hudson";
  listing.location = directory;
  const auto counts = hudson::MessageInfo::CopyOf<hudson::MessageInfo>(
      std::span<const std::uint8_t>(*info).first(hudson::kInfoSize));
  // The count comes from MSGINFO.BBS (the total for board 0), not from the headers listed below.
  listing.activeMessages = board == 0 ? counts.TotalMsgs() : counts.TotalOnBoard(board);
  if (headers->size() % hudson::kHeaderSize != 0) {
    listing.problems.push_back("MSGHDR.BBS ends in a partial header");
  }
  // The loop bound skips a partial last header; deleted headers are listed too, with deleted set.
  for (std::size_t at = 0; at + hudson::kHeaderSize <= headers->size(); at += hudson::kHeaderSize) {
    const auto header = hudson::MessageHeader::CopyOf<hudson::MessageHeader>(
        std::span<const std::uint8_t>(*headers).subspan(at, hudson::kHeaderSize));
    if (board != 0 && header.Board() != board) {
      continue;
    }
    const auto image = header.Data();
    using H = hudson::MessageHeader;
    Message message;
    message.from = Field(image, H::kWhoFrom, H::kNameLength);
    message.to = Field(image, H::kWhoTo, H::kNameLength);
    message.subject = Field(image, H::kSubject, H::kSubjectLength);
    message.date = Field(image, H::kPostDate, H::kDateLength);
    message.time = Field(image, H::kPostTime, H::kTimeLength);
    message.isPrivate = (header.MsgAttr() & H::kPrivate) != 0;
    message.isLocal = (header.MsgAttr() & H::kLocal) != 0;
    if (withText) {
      message.text = HudsonText(text, header, listing.problems);
    }
    // written is built before message is moved, since designated initializers are evaluated in
    // order.
    listing.messages.push_back({
        .number = header.MsgNum(),
        .board = header.Board(),
        .written = message.date + " " + message.time,
        .deleted = (header.MsgAttr() & H::kDeleted) != 0,
        .message = std::move(message),
    });
  }
  return listing;
}

std::optional<MessageListing> ListJamBase(const platform::FileSystem& fileSystem,
                                          const std::string& basePath, ListedParts parts) {
  const std::optional<Bytes> headers = ReadFileBytes(fileSystem, basePath + ".JHR");
  if (!headers || headers->size() < jam::kBaseHeaderSize ||
      Text(std::span<const std::uint8_t>(*headers).first(4)) != std::string("JAM\0", 4)) {
    return std::nullopt;
  }
  // An unreadable .JDT gives nothing here, so the messages are listed as headers only, with no
  // problem entry.
  const std::optional<Bytes> text = parts == ListedParts::kHeadersAndTexts
                                        ? ReadFileBytes(fileSystem, basePath + ".JDT")
                                        : std::nullopt;
  // A missing .JDX lists no messages but still gives the header's active count.
  const Bytes index = ReadFileBytes(fileSystem, basePath + ".JDX").value_or(Bytes{});
  MessageListing listing;
  listing.kind = "JAM";
  listing.location = basePath;
  // Byte 12 of the base header, the field BaseHeader::ActiveMsgs reads.
  listing.activeMessages = ConstByteView(std::span<const std::uint8_t>(*headers)).U32(12);
  // Each 8-byte index record holds the header offset in its second four bytes; messages come out
  // in index order, and a trailing partial record is ignored.
  for (std::size_t at = 0; at + jam::kIndexSize <= index.size(); at += jam::kIndexSize) {
    const std::uint32_t offset = ConstByteView(std::span<const std::uint8_t>(index)).U32(at + 4);
    if (std::optional<ListedMessage> message =
            ReadJamMessage(*headers, text ? &*text : nullptr, offset, listing.problems)) {
      listing.messages.push_back(std::move(*message));
    }
  }
  return listing;
}

}  // namespace zvk
