/*
 * Implements the reader by refilling its 1024-byte buffer whenever Take uses its last byte, and by
 * scanning each line with Peek and Take. count_ 0 stands for the end of the file; Peek then gives
 * 0, which ReadTextLine checks together with count_ to tell the end from data.
 */
#include "door/messages/text_reader.h"

namespace zvk {
namespace {

constexpr std::uint8_t kLineFeed = 0x0A;
constexpr std::uint8_t kCarriageReturn = 0x0D;
constexpr std::uint8_t kEndOfFile = 0x1A;

}  // namespace

void TextReader::Fill() {
  // bufferStart_ takes the file's position before each read, so bufferStart_ + position_ is the
  // file offset of the next byte.
  if (file_.file.Position(bufferStart_) != platform::dos::kOk) {
    count_ = 0;
  } else if (ReadShared(file_, buffer_.data(), buffer_.size(), count_) != platform::dos::kOk) {
    count_ = 0;  // a read error ends the text here
  }
  position_ = 0;
}

std::uint8_t TextReader::Take() {
  const std::uint8_t byte = Peek();
  ++position_;
  // Refilling as soon as the last byte is taken keeps position_ valid for Peek and leaves count_ 0
  // once the file is exhausted.
  if (position_ >= count_) {
    Fill();
  }
  return byte;
}

std::unique_ptr<TextReader> OpenTextReader(const platform::FileSystem& files,
                                           std::string_view path) {
  auto reader = std::make_unique<TextReader>();
  reader->file_.Bind(std::string(path), 1);
  if (ResetShared(files, reader->file_, platform::Access::kRead) != platform::dos::kOk) {
    return nullptr;
  }
  reader->Fill();
  reader->linePresent_ = reader->count_ != 0;
  return reader;
}

std::string ReadTextLine(TextReader& reader) {
  // The LF of a CR LF pair belongs to the line before.
  if (reader.Peek() == kLineFeed) {
    reader.Take();
  }
  reader.lineStart_ = reader.bufferStart_ + reader.position_;
  reader.linePresent_ = false;
  std::string line;
  while (line.size() < TextReader::kMaxLine) {
    const std::uint8_t byte = reader.Take();
    // The loop stops when Take returned 0 and the buffer is empty afterwards, which is the end of
    // the file.
    if (byte == 0 && reader.count_ == 0) {
      break;
    }
    if (byte == kLineFeed || byte == kEndOfFile) {
      continue;
    }
    // A bare CR still marks a line present, so an empty line between two CRs is delivered with
    // TextLinePresent true.
    reader.linePresent_ = true;
    if (byte == kCarriageReturn) {
      break;
    }
    line += static_cast<char>(byte);
  }
  return line;
}

bool TextLinePresent(const TextReader& reader) {
  return reader.linePresent_;
}

std::uint64_t TextLineStart(const TextReader& reader) {
  return reader.lineStart_;
}

void CloseTextReader(std::unique_ptr<TextReader>& reader) {
  reader.reset();
}

}  // namespace zvk
