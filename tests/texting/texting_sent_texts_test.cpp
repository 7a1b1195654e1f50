// TEXTED.DAT, the record of the texts sent, and the limits read from it: a
// table of files and new texts, the file's damage it survives, a failing
// disk, and sixteen processes sending at the same moment against the daily
// limit.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/support/faulty_file_calls.h"
#include "platform/support/scratch_dir.h"
#include "shared/io_error.h"
#include "texting/sent_texts.h"

namespace zvk::texting {
namespace {

constexpr char kFile[] = "C:\\TEXTED.DAT";
// The date and time fields match the "2026-12-13 16:30:00" that SentTextLine writes for a text
// made with kNow.
constexpr platform::LocalTime kNow{2026, 12, 13, 16, 30, 0, 0, 0};

SentText Text(std::string number, std::string name, platform::LocalTime time = kNow, int node = 1) {
  return SentText{time, node, std::move(number), std::move(name)};
}

// Each line ends with CR LF, the line end the record file uses.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line + "\r\n";
  }
  return text;
}

TEST(SentTextsTest, OneLinePerTextWithoutTheCode) {
  // A line is date, time, node, number and name, separated by single spaces; the code itself is
  // not stored. In the next case CR and LF in a name come out as ^M and ^J, so the forged second
  // record stays inside one line.
  EXPECT_EQ(SentTextLine(Text("15551234567", "John Smith", kNow, 12)),
            "2026-12-13 16:30:00 12 15551234567 John Smith");
  // A name cannot end the line early or start one of its own.
  EXPECT_EQ(SentTextLine(Text("15551234567", "Eve\r\n2026-12-13 16:30:00 1 1 X")),
            "2026-12-13 16:30:00 1 15551234567 Eve^M^J2026-12-13 16:30:00 1 1 X");
  // Everything after the number is the name, double space included.
  const std::optional<SentText> read =
      ParseSentTextLine("2026-12-13 16:30:00 12 15551234567 John  Smith");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->time.hour, 16);
  EXPECT_EQ(read->node, 12);
  EXPECT_EQ(read->number, "15551234567");
  EXPECT_EQ(read->callerName, "John  Smith");
  // Each torn line lacks a needed field or holds a bad one: no number and name, no seconds, month
  // 13, a non-numeric node, or no date at all.
  for (const std::string_view torn :
       {"2026-12-13 16:30:00 12", "2026-12-13 16:30", "2026-13-13 16:30:00 1 1 X",
        "2026-12-13 16:30:00 x 1 X", "garbage"}) {
    EXPECT_FALSE(ParseSentTextLine(torn)) << torn;
  }
}

// From these cases: a number may get three texts and a name three texts in 24 hours, the name
// compared in any case, and all texts together up to dailyLimit. A line exactly 24 hours old is
// out while one 23 hours 59 minutes old counts. When both the number and name limits are reached,
// kNumber is returned. A line dated after now still counts, and unparsable lines count for
// nothing.
TEST(SentTextsTest, EachLimitCountsTheLast24Hours) {
  const std::string earlier = "2026-12-13 09:00:00 ";
  const std::string dayBefore = "2026-12-12 16:30:00 ";  // exactly 24 hours ago: out
  const std::string aMinuteLater = "2026-12-12 16:31:00 ";
  const struct {
    const char* name;
    std::string file;
    SentText text;
    int dailyLimit;
    TextLimit limit;
  } cases[] = {
      {"no file yet", "", Text("15551234567", "John Smith"), 50, TextLimit::kNone},
      {"third text to the number",
       Lines({earlier + "1 15551234567 A", earlier + "2 15551234567 B"}),
       Text("15551234567", "John Smith"), 50, TextLimit::kNone},
      {"fourth text to the number",
       Lines({earlier + "1 15551234567 A", earlier + "2 15551234567 B",
              aMinuteLater + "3 15551234567 C"}),
       Text("15551234567", "John Smith"), 50, TextLimit::kNumber},
      {"one of three is a day old",
       Lines({dayBefore + "1 15551234567 A", earlier + "2 15551234567 B",
              earlier + "3 15551234567 C"}),
       Text("15551234567", "John Smith"), 50, TextLimit::kNone},
      {"fourth text for the name, in any case",
       Lines({earlier + "1 15550000001 JOHN SMITH", earlier + "1 15550000002 john smith",
              earlier + "1 15550000003 John Smith"}),
       Text("15551234567", "John Smith"), 50, TextLimit::kCaller},
      {"the number's limit is named before the name's",
       Lines({earlier + "1 15551234567 John Smith", earlier + "1 15551234567 John Smith",
              earlier + "1 15551234567 John Smith"}),
       Text("15551234567", "John Smith"), 50, TextLimit::kNumber},
      {"the daily limit",
       Lines(
           {earlier + "1 15550000001 A", earlier + "2 15550000002 B", earlier + "3 15550000003 C"}),
       Text("15551234567", "John Smith"), 3, TextLimit::kDaily},
      {"a day-old text leaves room in the daily limit",
       Lines({dayBefore + "1 15550000001 A", earlier + "2 15550000002 B",
              earlier + "3 15550000003 C"}),
       Text("15551234567", "John Smith"), 3, TextLimit::kNone},
      {"a text from after now (the clock was put back) counts",
       Lines({"2026-12-13 17:10:00 1 15551234567 A", earlier + "2 15551234567 B",
              earlier + "3 15551234567 C"}),
       Text("15551234567", "John Smith"), 50, TextLimit::kNumber},
      {"torn and foreign lines count for nothing",
       Lines({"2026-12-13 16:2", "# the SysOp's note", earlier + "1 15551234567 A"}),
       Text("15551234567", "John Smith"), 2, TextLimit::kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScratchDir scratch;
    // An empty file string means no file is created, so the first record must create it.
    if (!c.file.empty()) {
      scratch.Write("TEXTED.DAT", c.file);
    }
    const platform::FileSystem files({{'C', scratch.Path()}});
    EXPECT_EQ(RecordSentText(files, kFile, c.text, c.dailyLimit), c.limit);
    // An accepted text is appended with CR LF; a refused one leaves the file byte for byte as it
    // was.
    const std::string expected =
        c.limit == TextLimit::kNone ? c.file + SentTextLine(c.text) + "\r\n" : c.file;
    EXPECT_EQ(scratch.Read("TEXTED.DAT"), expected);
  }
}

// The file lacks its final CR LF, so the first record must end that line before appending. With a
// daily limit of 2, the second call then sees two texts and is refused without writing.
TEST(SentTextsTest, ALastLineWithoutItsEndIsEndedFirst) {
  test::ScratchDir scratch;
  scratch.Write("TEXTED.DAT", "2026-12-13 09:00:00 1 15550000001 A");
  const platform::FileSystem files({{'C', scratch.Path()}});
  ASSERT_EQ(RecordSentText(files, kFile, Text("15551234567", "B"), 2), TextLimit::kNone);
  EXPECT_EQ(RecordSentText(files, kFile, Text("15551234568", "C"), 2), TextLimit::kDaily);
  EXPECT_EQ(scratch.Read("TEXTED.DAT"),
            "2026-12-13 09:00:00 1 15550000001 A\r\n"
            "2026-12-13 16:30:00 1 15551234567 B\r\n");
}

TEST(SentTextsTest, AFailingDiskLeavesTheFileAsItWasAndNamesIt) {
  // Each disk fault from kDiskFaults is injected into one call; the record must throw an IoError
  // naming the host path of TEXTED.DAT and leave the file unchanged.
  for (const test::CallFault& fault : test::kDiskFaults) {
    if (fault.call == test::FileCall::kSync) {
      continue;  // the record is not synced: a lost line after a crash costs no money
    }
    SCOPED_TRACE(fault.name);
    test::ScratchDir scratch;
    const std::string before = Lines({"2026-12-13 09:00:00 1 15550000001 A"});
    scratch.Write("TEXTED.DAT", before);
    test::FaultyFileCalls calls;
    calls.FailAt(fault.call, fault.At(1));
    const platform::FileSystem files({{'C', scratch.Path()}}, calls);
    try {
      RecordSentText(files, kFile, Text("15551234567", "B"), 50);
      ADD_FAILURE() << "no error";
    } catch (const IoError& error) {
      EXPECT_NE(std::string(error.what()).find(scratch.Path() + "/TEXTED.DAT"), std::string::npos)
          << error.what();
    }
    EXPECT_EQ(scratch.Read("TEXTED.DAT"), before);
  }
}

// Sixteen nodes send at the same moment, each as its own process on the same
// file, with room for ten texts: exactly ten go, none is lost.
TEST(SentTextsTest, SixteenNodesAtOnceNeverPassTheDailyLimit) {
  // Numbers and names differ per node, so only the daily limit can refuse a text.
  constexpr int kNodes = 16;
  constexpr int kDailyLimit = 10;
  test::ScratchDir scratch;
  int start[2];
  // The children block on this pipe; when the parent closes both its ends, every child's read
  // returns end of file together.
  ASSERT_EQ(::pipe(start), 0);
  std::vector<pid_t> children;
  for (int node = 1; node <= kNodes; ++node) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(start[1]);
      // The child has already closed its copy of the write end; otherwise that copy would keep the
      // pipe open and the read would never end.
      char go = 0;
      static_cast<void>(::read(start[0], &go, 1));  // all start when the pipe closes
      const platform::FileSystem files({{'C', scratch.Path()}});
      const SentText text = Text("1555000" + std::to_string(1000 + node),
                                 "Caller " + std::to_string(node), kNow, node);
      const TextLimit limit = RecordSentText(files, kFile, text, kDailyLimit);
      ::_exit(limit == TextLimit::kNone ? 0 : limit == TextLimit::kDaily ? 1 : 2);
    }
    children.push_back(child);
  }
  ::close(start[0]);
  ::close(start[1]);
  int sent = 0;
  int refused = 0;
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // An exit status of 2 counts as neither, so it would leave both sums short of their expected
    // values.
    sent += WEXITSTATUS(status) == 0 ? 1 : 0;
    refused += WEXITSTATUS(status) == 1 ? 1 : 0;
  }
  EXPECT_EQ(sent, kDailyLimit);
  EXPECT_EQ(refused, kNodes - kDailyLimit);
  const std::string file = scratch.Read("TEXTED.DAT");
  std::vector<std::string> lines;
  // Splits on CR LF; each piece must parse, so no two processes' writes interleaved within a line,
  // and ten lines means no accepted text was lost.
  for (std::size_t at = 0, end; (end = file.find("\r\n", at)) != std::string::npos; at = end + 2) {
    lines.push_back(file.substr(at, end - at));
    EXPECT_TRUE(ParseSentTextLine(lines.back())) << lines.back();
  }
  EXPECT_EQ(lines.size(), static_cast<std::size_t>(kDailyLimit));
}

}  // namespace
}  // namespace zvk::texting
