#include "shared/dos_text_lines.h"

#include <algorithm>
#include <vector>

#include "platform/file.h"
#include "shared/file_helpers.h"
#include "shared/io_error.h"

namespace zvk {

namespace {

constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kLf = 0x0A;
constexpr std::uint8_t kEndOfText = 0x1A;  // Ctrl-Z
constexpr std::size_t kBlockSize = 64 * 1024;

// The first CR or LF in [from, end), or end. Every byte above CR is
// ordinary, which keeps the common path one comparison per byte.
const std::uint8_t* NextSpecial(const std::uint8_t* from, const std::uint8_t* end) {
  for (; from != end; ++from) {
    const std::uint8_t byte = *from;
    if (byte <= kCr && (byte == kLf || byte == kCr)) {
      return from;
    }
  }
  return end;
}

}  // namespace

DosLineSplitter::DosLineSplitter(std::size_t capacity) : capacity_(capacity) {
  line_.reserve(capacity);
}

bool DosLineSplitter::Feed(std::span<const std::uint8_t> block, const LineVisitor& visitor) {
  const std::uint8_t* at = block.data();
  const std::uint8_t* const end = at + block.size();
  while (!ended_ && at != end) {
    const std::uint8_t* const special = NextSpecial(at, end);
    if (special != at) {
      const std::size_t room = capacity_ - line_.size();
      const auto kept = std::min<std::size_t>(room, static_cast<std::size_t>(special - at));
      line_.append(reinterpret_cast<const char*>(at), kept);
      lineStarted_ = true;
      afterCr_ = false;
      at = special;
      continue;
    }
    const std::uint8_t byte = *at++;
    if (byte == kLf && afterCr_) {
      afterCr_ = false;
    } else {
      afterCr_ = byte == kCr;
      EndLine(visitor);
    }
  }
  return ended_;
}

bool DosLineSplitter::Finish(const LineVisitor& visitor) {
  if (ended_ || !lineStarted_) {
    return ended_;
  }
  // A line cut at capacity may have lost its marks already; they are dropped
  // either way.
  const std::size_t text = line_.find_last_not_of(static_cast<char>(kEndOfText));
  if (text == std::string::npos) {
    return false;  // only the end-of-file mark was left
  }
  line_.resize(text + 1);
  return EndLine(visitor);
}

void DosLineSplitter::SkipWholeLines(std::span<const std::uint8_t> run) {
  if (!run.empty()) {
    line_.clear();
    lineStarted_ = false;
    afterCr_ = run.back() == kCr;
  }
}

bool DosLineSplitter::EndLine(const LineVisitor& visitor) {
  const bool stop = visitor(line_);
  line_.clear();
  lineStarted_ = false;
  ended_ = ended_ || stop;
  return stop;
}

namespace {

bool IsLineEnd(std::uint8_t byte) {
  return byte == kCr || byte == kLf;
}

// Hands a block to the splitter; with a filter, the whole lines between the
// block's first and last line ends go to it as one run first. The first line
// may have begun in an earlier block and the last one may go on in the next,
// so both always go through the splitter.
bool FeedBlock(DosLineSplitter& splitter, std::span<const std::uint8_t> block,
               const LineVisitor& visitor, const RunFilter& mayConcern) {
  if (!mayConcern) {
    return splitter.Feed(block, visitor);
  }
  const auto firstEnd = std::find_if(block.begin(), block.end(), IsLineEnd);
  const auto lastEnd = std::find_if(block.rbegin(), block.rend(), IsLineEnd).base();
  if (firstEnd == block.end() || firstEnd + 1 >= lastEnd) {
    return splitter.Feed(block, visitor);
  }
  const std::size_t head = static_cast<std::size_t>(firstEnd - block.begin()) + 1;
  const std::size_t wholeEnd = static_cast<std::size_t>(lastEnd - block.begin());
  if (splitter.Feed(block.first(head), visitor)) {
    return true;
  }
  const std::span<const std::uint8_t> run = block.subspan(head, wholeEnd - head);
  if (mayConcern(std::string_view(reinterpret_cast<const char*>(run.data()), run.size()))) {
    if (splitter.Feed(run, visitor)) {
      return true;
    }
  } else {
    splitter.SkipWholeLines(run);
  }
  return splitter.Feed(block.subspan(wholeEnd), visitor);
}

}  // namespace

void ReadDosTextLines(const platform::FileSystem& fileSystem, std::string_view dosPath,
                      std::size_t capacity, const LineVisitor& visitor,
                      const RunFilter& mayConcern) {
  const std::string name(dosPath);
  platform::File file;
  const platform::DosError opened =
      fileSystem.Open(name, platform::Access::kRead, platform::Disposition::kOpenExisting, file);
  if (opened != platform::dos::kOk) {
    ThrowIoError(RealPath(fileSystem, name), opened, runtime_error::kDiskReadError, "cannot open");
  }
  DosLineSplitter splitter(capacity);
  std::vector<std::uint8_t> block(kBlockSize);
  for (;;) {
    std::size_t got = 0;
    const platform::DosError read = file.Read(block.data(), block.size(), got);
    if (read != platform::dos::kOk) {
      ThrowIoError(RealPath(fileSystem, name), read, runtime_error::kDiskReadError, "cannot read");
    }
    if (got == 0) {
      splitter.Finish(visitor);
      return;
    }
    if (FeedBlock(splitter, std::span(block).first(got), visitor, mayConcern)) {
      return;
    }
  }
}

}  // namespace zvk
