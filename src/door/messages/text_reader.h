// A buffered line reader for the DOS text files that become messages.
//
// Only CR ends a line; LF and Ctrl-Z are dropped wherever they stand, so CR LF
// files read naturally and a file with LF-only line ends reads as one long text.
// A line holds at most 255 characters: the rest of a longer physical line comes
// with the next call. A NUL byte is kept inside the file; past the end the text
// ends. The last line of a file needs no CR.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "door/messages/message_support.h"

namespace zvk {

class TextReader {
 public:
  static constexpr std::size_t kBufferSize = 1024;
  static constexpr std::size_t kMaxLine = 255;

 private:
  friend std::unique_ptr<TextReader> OpenTextReader(const platform::FileSystem& files,
                                                    std::string_view path);
  friend std::string ReadTextLine(TextReader& reader);
  friend bool TextLinePresent(const TextReader& reader);
  friend std::uint64_t TextLineStart(const TextReader& reader);

  void Fill();
  // The next byte of the file, 0 past its end.
  std::uint8_t Take();
  std::uint8_t Peek() const { return count_ > 0 ? buffer_[position_] : 0; }

  RecordFile file_;
  std::array<std::uint8_t, kBufferSize> buffer_{};
  std::size_t position_ = 0;  // index of the next byte in buffer_
  std::size_t count_ = 0;     // bytes held in buffer_; 0 at the end of the file
  std::uint64_t bufferStart_ = 0;
  std::uint64_t lineStart_ = 0;
  bool linePresent_ = false;
};

// Opens the file for reading; null when it cannot be opened.
std::unique_ptr<TextReader> OpenTextReader(const platform::FileSystem& files,
                                           std::string_view path);
// The next line; after the last one an empty text with TextLinePresent false.
std::string ReadTextLine(TextReader& reader);
// Whether the last ReadTextLine delivered a line (after opening: whether the
// file holds anything).
bool TextLinePresent(const TextReader& reader);
// The file position of the first byte of the line last read.
std::uint64_t TextLineStart(const TextReader& reader);
// Closes the file and releases the reader.
void CloseTextReader(std::unique_ptr<TextReader>& reader);

}  // namespace zvk
