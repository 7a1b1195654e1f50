/*
 * Tests DosLineSplitter, which is fed bytes in blocks of any size and hands each complete line to
 * a visitor, and ReadDosTextLines, which drives it from a file. A visitor returns true to stop.
 * Feed reports whether splitting has stopped, and Finish passes on a last line that has no ending.
 * Lines end at CR, LF or CR LF, are cut to a capacity, and trailing end-of-file marks are dropped.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/support/scratch_dir.h"
#include "shared/dos_text_lines.h"
#include "shared/io_error.h"

namespace zvk {
namespace {

using Lines = std::vector<std::string>;

std::span<const std::uint8_t> Bytes(std::string_view text) {
  // Views the string's bytes without copying, so the text must outlive the span.
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Splits text fed in blocks of blockSize bytes.
Lines Split(std::string_view text, std::size_t capacity, std::size_t blockSize) {
  Lines lines;
  const LineVisitor collect = [&](std::string_view line) {
    lines.emplace_back(line);
    // Returning false keeps the splitter going.
    return false;
  };
  DosLineSplitter splitter(capacity);
  bool ended = false;
  for (std::size_t at = 0; at < text.size() && !ended; at += blockSize) {
    // Feeding stops once the splitter reports a stop; Finish still runs so that a line without an
    // ending is passed on.
    ended = splitter.Feed(Bytes(text.substr(at, blockSize)), collect);
  }
  splitter.Finish(collect);
  return lines;
}

struct SplitCase {
  std::string name;
  std::string text;
  Lines lines;
};

// Test names and messages show the case by its name, not its bytes.
void PrintTo(const SplitCase& c, std::ostream* out) {
  *out << c.name;
}

class DosLineSplitterTest : public ::testing::TestWithParam<SplitCase> {};

// Every way of cutting the text into blocks gives the same lines, so a CR LF
// that straddles two reads is one line end.
TEST_P(DosLineSplitterTest, GivesTheSameLinesForEveryBlockSize) {
  const SplitCase& c = GetParam();
  // Block sizes run from 1 to one past the text length, so the whole text also arrives as a single
  // block. The capacity of 10 is what the long-line case relies on.
  for (std::size_t blockSize = 1; blockSize <= c.text.size() + 1; ++blockSize) {
    EXPECT_EQ(Split(c.text, 10, blockSize), c.lines) << "blocks of " << blockSize;
  }
}

// The cases cover each line ending, empty lines, a line cut at capacity 10 with its rest skipped,
// and where a Ctrl-Z counts as data. The last argument names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Texts, DosLineSplitterTest,
    ::testing::Values(
        SplitCase{"Empty", "", {}}, SplitCase{"CrLf", "ab\r\ncd\r\n", {"ab", "cd"}},
        SplitCase{"LfOnly", "ab\ncd\n", {"ab", "cd"}},
        SplitCase{"CrOnly", "ab\rcd\r", {"ab", "cd"}},
        SplitCase{"EmptyLinesKept", "\r\n\n\r\rx", {"", "", "", "", "x"}},
        SplitCase{"LastLineWithoutEnd", "ab\r\ncd", {"ab", "cd"}},
        SplitCase{"LongLineCutAndRestSkipped", "0123456789ABCDEF\r\nnext", {"0123456789", "next"}},
        // Only a Ctrl-Z at the very end marks the end of the file; one
        // anywhere else is a character of its line and hides nothing.
        SplitCase{"InnerCtrlZIsData",
                  "ab\r\ncd\x1A"
                  "ef\r\ngh\r\n",
                  {"ab",
                   "cd\x1A"
                   "ef",
                   "gh"}},
        SplitCase{"CtrlZAfterLineEnd", "ab\r\n\x1A\r\nmore", {"ab", "\x1A", "more"}},
        SplitCase{"FinalCtrlZDropped", "ab\r\n\x1A", {"ab"}},
        SplitCase{"FinalCtrlZAfterText", "ab\r\ncd\x1A\x1A", {"ab", "cd"}},
        SplitCase{"NulKept", std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
        SplitCase{"LfCrIsTwoEnds", "a\n\rb", {"a", "", "b"}}),
    [](const auto& paramInfo) { return paramInfo.param.name; });

TEST(DosLineSplitterStopTest, StopsAtTheLineTheVisitorAsksFor) {
  Lines seen;
  DosLineSplitter splitter(100);
  const LineVisitor stopAtB = [&](std::string_view line) {
    seen.emplace_back(line);
    return line == "b";
  };
  // The visitor saw "b" and asked to stop, so this Feed returns true and "c" is never visited.
  EXPECT_TRUE(splitter.Feed(Bytes("a\r\nb\r\nc\r\n"), stopAtB));
  // Once stopped, later Feed and Finish calls return true without visiting anything more.
  EXPECT_TRUE(splitter.Feed(Bytes("d\r\n"), stopAtB));
  EXPECT_TRUE(splitter.Finish(stopAtB));
  EXPECT_EQ(seen, (Lines{"a", "b"}));
}

TEST(ReadDosTextLinesTest, ReadsAFileLargerThanOneBlockAndReportsMissingFiles) {
  test::ScratchDir scratch;
  platform::FileSystem fileSystem;
  std::string text;
  // 20000 lines make a file far larger than a single read block.
  for (int i = 0; i < 20000; ++i) {
    text += "line " + std::to_string(i) + "\r\n";
  }
  scratch.Write("big.txt", text);
  int count = 0;
  std::string last;
  // The file was written as big.txt and is found under BIG.TXT.
  ReadDosTextLines(fileSystem, scratch / "BIG.TXT", 100, [&](std::string_view line) {
    ++count;
    last = line;
    return false;
  });
  EXPECT_EQ(count, 20000);
  EXPECT_EQ(last, "line 19999");

  try {
    ReadDosTextLines(fileSystem, scratch / "NONE.TXT", 100, [](std::string_view) { return false; });
    FAIL() << "a missing file was read";
  } catch (const IoError& error) {
    // A missing file throws an IoError carrying error number 2.
    EXPECT_EQ(error.Number(), 2);
  }
}

}  // namespace
}  // namespace zvk
