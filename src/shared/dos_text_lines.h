// Reading the door's small text files (PHONENUM.CTL, DIALED.DAT) line by line
// the way a DOS program read them into a string of fixed capacity: each line
// is cut to that capacity and the rest of it is skipped. Lines end in CR LF,
// LF or CR, so files written on DOS and on Linux read alike; a last line needs
// no line end. Ctrl-Z at the very end of the file is a DOS end-of-file mark and
// is dropped; a Ctrl-Z anywhere else is an ordinary character of its line, so
// one stray byte never hides the lines after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace zvk {

// Called with each line; returns true to stop the reading there.
using LineVisitor = std::function<bool(std::string_view line)>;

// Splits text handed over in blocks of any size into lines.
class DosLineSplitter {
 public:
  explicit DosLineSplitter(std::size_t capacity);

  // Delivers the lines the block completes. Returns true when the visitor
  // stopped: no more input is wanted.
  bool Feed(std::span<const std::uint8_t> block, const LineVisitor& visitor);
  // Delivers a last line that has no line end, without the Ctrl-Z marks that
  // end the text. Returns true when the visitor stopped.
  bool Finish(const LineVisitor& visitor);

 private:
  bool EndLine(const LineVisitor& visitor);

  std::size_t capacity_;
  std::string line_;
  bool lineStarted_ = false;  // bytes of an unfinished line have been seen
  bool afterCr_ = false;      // the last byte was a CR, so an LF now ends nothing
  bool ended_ = false;        // the visitor stopped
};

// Reads the file at dosPath in large blocks and hands each line (cut to
// capacity) to visitor until it returns true or the text ends. A file that
// cannot be opened or read throws IoError.
void ReadDosTextLines(const platform::FileSystem& fileSystem, std::string_view dosPath,
                      std::size_t capacity, const LineVisitor& visitor);

}  // namespace zvk
