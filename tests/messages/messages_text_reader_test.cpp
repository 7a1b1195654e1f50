/*
 * Writes small files into a scratch directory and reads them back through the text reader,
 * checking how CR ends a line, how LF and Ctrl-Z vanish, how long lines split into 255-character
 * pieces and how line start positions are counted across buffers. After each ReadTextLine call,
 * TextLinePresent says whether that call produced a line. A call at end of file returns an empty
 * text with present false.
 */
#include "door/messages/text_reader.h"

#include <gtest/gtest.h>

#include "messages/support/scratch_directory.h"

namespace zvk {
namespace {

using testing::ScratchDirectory;

// Holds one ReadTextLine result with its TextLinePresent flag. The defaulted equality lets whole
// vectors of results be compared at once.
struct Line {
  std::string text;
  bool present;
  bool operator==(const Line&) const = default;
};

// Lets gtest print a Line readably in failure messages.
void PrintTo(const Line& line, std::ostream* out) {
  *out << "{\"" << line.text << "\", " << (line.present ? "present" : "absent") << "}";
}

class TextReaderTest : public ::testing::Test {
 protected:
  // Every call of ReadTextLine up to and including the first without a line.
  std::vector<Line> ReadAll(const std::string& content) {
    testing::WriteBytes(scratch.File("TEXT.TXT"), content);
    auto reader = OpenTextReader(files, scratch.File("TEXT.TXT"));
    EXPECT_NE(reader, nullptr);
    std::vector<Line> lines;
    if (reader == nullptr) {
      return lines;
    }
    // The loop stops after the first absent line, or after 1000 calls, so a reader that never
    // reports its end cannot hang the test.
    do {
      std::string text = ReadTextLine(*reader);
      lines.push_back({text, TextLinePresent(*reader)});
    } while (lines.back().present && lines.size() < 1000);
    CloseTextReader(reader);
    // CloseTextReader must reset the pointer it was given to null.
    EXPECT_EQ(reader, nullptr);
    return lines;
  }

  ScratchDirectory scratch;
  platform::FileSystem files;
};

TEST_F(TextReaderTest, CrLfPairsAndAnUnendedLastLine) {
  EXPECT_EQ(ReadAll("A\r\n\r\nB"),
            (std::vector<Line>{{"A", true}, {"", true}, {"B", true}, {"", false}}));
}

TEST_F(TextReaderTest, LongLinesComeIn255CharacterPieces) {
  const std::string line(300, 'x');
  EXPECT_EQ(ReadAll(line + "\r\n"),
            (std::vector<Line>{
                {std::string(255, 'x'), true}, {std::string(45, 'x'), true}, {"", false}}));
}

TEST_F(TextReaderTest, ALineOfExactly255CharactersIsFollowedByAnEmptyOne) {
  // The line ends at its 255th character; its CR then ends an empty line.
  EXPECT_EQ(
      ReadAll(std::string(255, 'y') + "\r\nz\r\n"),
      (std::vector<Line>{{std::string(255, 'y'), true}, {"", true}, {"z", true}, {"", false}}));
}

TEST_F(TextReaderTest, CtrlZAndLineFeedsAreDroppedWhereverTheyStand) {
  EXPECT_EQ(ReadAll("last\r\n\x1A"), (std::vector<Line>{{"last", true}, {"", false}}));
  EXPECT_EQ(ReadAll("a\x1A"
                    "b\nc\r"),
            (std::vector<Line>{{"abc", true}, {"", false}}));
  // LF-only line ends make one long text.
  EXPECT_EQ(ReadAll("one\ntwo\n"), (std::vector<Line>{{"onetwo", true}, {"", false}}));
}

TEST_F(TextReaderTest, NulBytesInsideTheFileAreKept) {
  EXPECT_EQ(ReadAll(std::string("a\0b\r\n", 5)),
            (std::vector<Line>{{std::string("a\0b", 3), true}, {"", false}}));
}

TEST_F(TextReaderTest, EmptyFilesHoldNoLine) {
  testing::WriteBytes(scratch.File("EMPTY.TXT"), "");
  auto reader = OpenTextReader(files, scratch.File("EMPTY.TXT"));
  ASSERT_NE(reader, nullptr);
  // An empty file reports no line even before the first read.
  EXPECT_FALSE(TextLinePresent(*reader));
  EXPECT_EQ(ReadTextLine(*reader), "");
  EXPECT_FALSE(TextLinePresent(*reader));
}

TEST_F(TextReaderTest, LinesAcrossBufferBoundariesAndTheirStartPositions) {
  // Lines of 99 characters + CR LF, so lines straddle the 1,024-byte buffers.
  std::string content;
  for (int i = 0; i < 40; ++i) {
    content += std::string(99, static_cast<char>('A' + i % 26)) + "\r\n";
  }
  testing::WriteBytes(scratch.File("LONG.TXT"), content);
  // The file is opened by a lower-case name although it was written in capitals, so the open must
  // match names regardless of case.
  auto reader = OpenTextReader(files, scratch.File("long.txt"));
  ASSERT_NE(reader, nullptr);
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(ReadTextLine(*reader), std::string(99, static_cast<char>('A' + i % 26)));
    EXPECT_TRUE(TextLinePresent(*reader));
    EXPECT_EQ(TextLineStart(*reader), static_cast<std::uint64_t>(i) * 101);
  }
  // The call after the 40th line meets end of file.
  ReadTextLine(*reader);
  EXPECT_FALSE(TextLinePresent(*reader));
}

TEST_F(TextReaderTest, AMissingFileCannotBeOpened) {
  EXPECT_EQ(OpenTextReader(files, scratch.File("NONE.TXT")), nullptr);
}

}  // namespace
}  // namespace zvk
