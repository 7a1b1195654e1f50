/*
 * Tests Hudson message bases, opened through OpenMessageArea with an "H" area id: a three-digit
 * board number followed by a scratch directory. Each test appends messages and then checks the
 * five base files, either byte for byte or through an independent reader and its consistency
 * check. The fixture sends every file call through FaultyFileCalls, so a test can make a chosen
 * write fail, and uses a FakeClock whose waited time shows how long lock retries lasted. Other
 * tests edit the files directly, or hold the lock from a helper process or a scheduled clock
 * callback, to act as other nodes or as a node that died in the middle of an append.
 */
#include "door/messages/area_factory.h"
#include "door/messages/message_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>

#include <unistd.h>

#include "messages/support/base_files.h"
#include "messages/support/helper_process.h"
#include "messages/support/hudson_reader.h"
#include "messages/support/scratch_directory.h"
#include "platform/support/faulty_file_calls.h"

namespace zvk {
namespace {

using platform::Access;
using platform::Disposition;
namespace dos = platform::dos;
using testing::HudsonBaseContents;
using testing::ReadBytes;
using testing::ReadHudsonBase;
using testing::ScratchDirectory;
using testing::WriteBytes;

// The files an opened base consists of, in the order the directory listing is compared against.
const char* const kBaseFiles[] = {"msghdr.bbs", "msgidx.bbs", "msginfo.bbs", "msgtoidx.bbs",
                                  "msgtxt.bbs"};

class HudsonTest : public ::testing::Test {
 protected:
  // Builds the id without its "H": the board padded to three digits, then the directory with a
  // trailing slash, so board 5 gives "005<dir>/".
  std::string AreaPath(int board) const {
    std::string number = std::to_string(board);
    // Adds 3 - size leading zeros: "5" gains two and "200" gains none; a number with more digits
    // is left as it is.
    number.insert(0, number.size() < 3 ? 3 - number.size() : 0, '0');
    return number + scratch.Path() + "/";
  }

  OpenedArea OpenBoard(int board) { return OpenMessageArea("H" + AreaPath(board), services); }

  // A failed open fails the test but still returns the handle, which may then be null.
  MessageAreaHandle Open(int board = 5) {
    OpenedArea opened = OpenBoard(board);
    EXPECT_EQ(opened.result, dos::kOk);
    return std::move(opened.area);
  }

  // A message as the poster composes it, with text.
  static Message Sample(const std::string& text, const std::string& to = "John Smith") {
    Message message;
    message.text = text;
    message.from = "Callback Manager";
    message.to = to;
    message.subject = "Phone Number Error";
    message.isPrivate = true;
    message.date = "03-14-96";
    message.time = "09:05:07";
    message.isLocal = true;
    message.echoed = true;
    return message;
  }

  DosError Post(MessageArea& area, const std::string& text, const std::string& to = "John Smith") {
    return area.AppendMessage(Sample(text, to));
  }

  HudsonBaseContents Read() const { return ReadHudsonBase(scratch.Path()); }

  void ExpectConsistent() const {
    EXPECT_EQ(testing::CheckHudsonBase(Read()), std::vector<std::string>{});
  }

  std::map<std::string, std::string> Snapshot() const { return testing::Snapshot(scratch.Path()); }

  ScratchDirectory scratch;
  // The order of these members matters: files takes calls and services takes files and clock, and
  // members are built in the order they are declared.
  test::FaultyFileCalls calls;
  platform::FileSystem files{{}, calls};
  platform::FakeClock clock;
  MessageBaseServices services{files, clock};
};

TEST_F(HudsonTest, OpeningAnEmptyDirectoryCreatesTheBaseAndTheFirstMessageIsNumberOne) {
  auto area = Open(5);
  EXPECT_EQ(testing::ListNames(scratch.Path()),
            std::vector<std::string>(std::begin(kBaseFiles), std::end(kBaseFiles)));
  HudsonBaseContents base = Read();
  EXPECT_EQ(base.info.lowMsg, 1);
  EXPECT_EQ(base.info.highMsg, 0);
  EXPECT_EQ(base.info.totalMsgs, 0);
  // A fresh info file is 406 bytes: a 1 in the first byte, then zeros, which the reader shows as
  // lowMsg 1.
  EXPECT_EQ(ReadBytes(scratch.File("msginfo.bbs")),
            std::string("\x01", 1) + std::string(405, '\0'));

  ASSERT_EQ(Post(*area, "Hello\r"), dos::kOk);
  area.reset();
  base = Read();
  ASSERT_EQ(base.messages.size(), 1u);
  EXPECT_EQ(base.messages[0].msgNum, 1);
  EXPECT_EQ(base.info.highMsg, 1);
  EXPECT_EQ(base.info.totalMsgs, 1);
  // Boards are counted from zero in totalOnBoard, so board 5 is entry 4.
  EXPECT_EQ(base.info.totalOnBoard[4], 1);
  ExpectConsistent();
}

TEST_F(HudsonTest, AMessageOfTheSystemIsStoredByteForByte) {
  auto area = Open(7);
  ASSERT_EQ(Post(*area, "\x01PID: Zarvik 0.50\rLine one\r\r--- [qRX/96] Zarvik 0.50\r"), dos::kOk);
  area.reset();

  // Builds the expected 187-byte header record. Each string field is a length byte followed by its
  // text, for example 5 and then "09:05".
  std::string header(187, '\0');
  header[0] = 1;      // MsgNum
  header[10] = 1;     // NumBlocks
  header[24] = 0x48;  // private, local
  header[26] = 7;     // board
  header.replace(27, 6,
                 std::string("\x05"
                             "09:05",
                             6));
  header.replace(33, 9,
                 std::string("\x08"
                             "03-14-96",
                             9));
  header.replace(42, 11,
                 std::string("\x0A"
                             "John Smith",
                             11));
  header.replace(78, 17,
                 std::string("\x10"
                             "Callback Manager",
                             17));
  header.replace(114, 19,
                 std::string("\x12"
                             "Phone Number Error",
                             19));
  EXPECT_EQ(ReadBytes(scratch.File("msghdr.bbs")), header);
  EXPECT_EQ(ReadBytes(scratch.File("msgidx.bbs")), std::string("\x01\x00\x07", 3));
  // The to-index record is the 36 bytes at offset 42 of the header: the receiver field together
  // with its padding.
  EXPECT_EQ(ReadBytes(scratch.File("msgtoidx.bbs")), header.substr(42, 36));

  const std::string text = "\x01PID: Zarvik 0.50\rLine one\r\r--- [qRX/96] Zarvik 0.50\r";
  // One text block is 256 bytes: a length byte, then up to 255 characters, padded with zeros.
  std::string block(256, '\0');
  block[0] = static_cast<char>(text.size());
  block.replace(1, text.size(), text);
  EXPECT_EQ(ReadBytes(scratch.File("msgtxt.bbs")), block);

  const std::string info = ReadBytes(scratch.File("msginfo.bbs"));
  EXPECT_EQ(info.substr(0, 6), std::string("\x01\x00\x01\x00\x01\x00", 6));
  // Three 16-bit counters fill the first six bytes, then one 16-bit count per board follows, so
  // board 7 is entry 6, at offset 18.
  EXPECT_EQ(testing::Le16(info, 6 + 2 * 6), 1);  // TotalOnBoard[7]
  // Sample leaves mailType at its default, so the message is local and no export index is made.
  EXPECT_FALSE(testing::FindIgnoringCase(scratch.Path(), "echomail.bbs"));
  EXPECT_FALSE(testing::FindIgnoringCase(scratch.Path(), "LASTREAD.BBS"));
}

// All cases go to one board in turn, and each is checked as the newest message. For example, 510
// characters fill two blocks of 255, and the added CR takes a third block of length 1.
TEST_F(HudsonTest, TextBlocksFillTo255CharactersAndEndWithOneCr) {
  const struct {
    std::string text;
    std::vector<std::uint8_t> blockLengths;
    std::string stored;
  } cases[] = {
      {std::string(255, 'a') + "\r", {255, 1}, std::string(255, 'a') + "\r"},
      {"", {0}, ""},                           // no text: one empty block
      {"no line end", {12}, "no line end\r"},  // WriteMessage ends the line
      {"ends\r", {5}, "ends\r"},               // no second CR
      {"lf\r\n", {4}, "lf\r\n"},               // LF is stored and keeps the line ended
      {"soft\r\x8D", {6}, "soft\r\x8D"},       // so does the soft CR
      {"cr\rx\n", {6}, "cr\rx\n\r"},
      {std::string(510, 'b'), {255, 255, 1}, std::string(510, 'b') + "\r"},
  };
  auto area = Open(1);
  for (const auto& c : cases) {
    // A trailing LF counts as a line end only after a CR, so "cr\rx\n" still gets a CR.
    ASSERT_EQ(Post(*area, c.text), dos::kOk);
    const auto base = Read();
    EXPECT_EQ(base.messages.back().blockLengths, c.blockLengths) << c.text.substr(0, 20);
    EXPECT_EQ(base.messages.back().text, c.stored) << c.text.substr(0, 20);
    EXPECT_EQ(base.messages.back().numBlocks, c.blockLengths.size());
  }
  ExpectConsistent();
}

// 70 * 255 = 17,850 characters, but only 64 * 255 = 16,320 are kept, and no CR is added after the
// cut.
TEST_F(HudsonTest, TextBeyondSixtyFourBlocksIsCutAtTheBuffersEnd) {
  auto area = Open(1);
  std::string text;
  for (int i = 0; i < 70 * 255; ++i) {
    text += static_cast<char>('a' + i % 26);
  }
  ASSERT_EQ(Post(*area, text), dos::kOk);
  const auto base = Read();
  EXPECT_EQ(base.messages[0].numBlocks, 64);
  EXPECT_EQ(base.textBlocks, 64u);
  EXPECT_EQ(base.messages[0].text, text.substr(0, 64 * 255));
  ExpectConsistent();
}

// Board 3's 300 characters plus a CR need 255 + 46, that is blocks 0 and 1, so the second message
// starts at block 2 and the third at block 3.
TEST_F(HudsonTest, MessagesFollowEachOtherAndCountPerBoard) {
  {
    auto board3 = Open(3);
    ASSERT_EQ(Post(*board3, std::string(300, 'x')), dos::kOk);
  }
  // Board 200 is counted at entry 199, and board 3 collects two messages made through separate
  // opens.
  auto board200 = Open(200);
  ASSERT_EQ(Post(*board200, "second\r", "Mary-Ann O'Neil"), dos::kOk);
  board200.reset();
  {
    auto board3 = Open(3);
    ASSERT_EQ(Post(*board3, "third\r"), dos::kOk);
  }
  const auto base = Read();
  ASSERT_EQ(base.messages.size(), 3u);
  EXPECT_EQ(base.messages[1].startBlock, 2);
  EXPECT_EQ(base.messages[2].startBlock, 3);
  EXPECT_EQ(base.messages[2].msgNum, 3);
  EXPECT_EQ(base.toIndex[1], "Mary-Ann O'Neil");
  EXPECT_EQ(base.info.totalOnBoard[2], 2);
  EXPECT_EQ(base.info.totalOnBoard[199], 1);
  ExpectConsistent();
}

// From and to are cut to 35 characters and the subject to 72, and one-digit date and time parts
// get a leading zero.
TEST_F(HudsonTest, FieldsAreCutToTheirWidthsAndDateAndTimeArePadded) {
  auto area = Open(1);
  Message wide;
  wide.from = std::string(40, 'f');
  wide.to = std::string(40, 't');
  wide.subject = std::string(80, 's');
  wide.date = "3-14-96";
  wide.time = "9:05";
  ASSERT_EQ(area->AppendMessage(wide), dos::kOk);
  auto message = Read().messages[0];
  EXPECT_EQ(message.whoFrom, std::string(35, 'f'));
  EXPECT_EQ(message.whoTo, std::string(35, 't'));
  EXPECT_EQ(message.subject, std::string(72, 's'));
  EXPECT_EQ(message.postDate, "03-14-96");
  EXPECT_EQ(message.postTime, "09:05");

  // An empty Message is stored with "* Blank *" names, a zero date and time, and no attribute
  // bits.
  ASSERT_EQ(area->AppendMessage(Message()), dos::kOk);  // defaults
  message = Read().messages[1];
  EXPECT_EQ(message.whoFrom, "* Blank *");
  EXPECT_EQ(message.subject, "* Blank *");
  EXPECT_EQ(message.postDate, "00-00-00");
  EXPECT_EQ(message.postTime, "00:00");
  EXPECT_EQ(message.msgAttr, 0);
}

// Only the echo and net messages made from Sample are exported, one two-byte record each. The net
// message built from nothing is not echoed, so it adds no record.
TEST_F(HudsonTest, EchoAndNetMailGoToTheirExportIndexOnlyWhenEchoed) {
  auto area = Open(2);
  ASSERT_EQ(Post(*area, "local\r"), dos::kOk);  // echoed, but local mail
  EXPECT_FALSE(testing::FindIgnoringCase(scratch.Path(), "echomail.bbs"));

  Message echo = Sample("echo\r");
  echo.mailType = MailType::kEcho;
  ASSERT_EQ(area->AppendMessage(echo), dos::kOk);
  Message net = Sample("net\r");
  net.mailType = MailType::kNet;
  ASSERT_EQ(area->AppendMessage(net), dos::kOk);
  Message notEchoed;
  notEchoed.mailType = MailType::kNet;
  ASSERT_EQ(area->AppendMessage(notEchoed), dos::kOk);

  EXPECT_EQ(ReadBytes(scratch.File("echomail.bbs")), std::string("\x01\x00", 2));
  EXPECT_EQ(ReadBytes(scratch.File("netmail.bbs")), std::string("\x02\x00", 2));
  const auto base = Read();
  EXPECT_EQ(base.messages[0].msgAttr, 0x48);
  EXPECT_EQ(base.messages[1].msgAttr, 0x48 | 0x20);
  EXPECT_EQ(base.messages[2].msgAttr, 0x48 | 0x04 | 0x02);
  EXPECT_EQ(base.messages[3].msgAttr, 0x04);
}

// A zero, a board past 200, a non-number and a negative number are all refused before any file is
// made.
TEST_F(HudsonTest, BoardsOutsideOneToTwoHundredAreRefusedBeforeAnythingIsWritten) {
  for (const std::string path : {"000", "201", "abc", "-1"}) {
    const OpenedArea opened = OpenMessageArea("H" + path + scratch.Path() + "/", services);
    EXPECT_EQ(opened.result, area_error::kInvalidParameter) << path;
    EXPECT_EQ(opened.area, nullptr);
  }
  EXPECT_TRUE(testing::ListNames(scratch.Path()).empty());
}

// Ten headers against nine index records do not match, so the open is refused and nothing is
// changed.
TEST_F(HudsonTest, InconsistentBasesAreRefusedAndLeftAsTheyAre) {
  Open(1).reset();
  WriteBytes(scratch.File("msghdr.bbs"), std::string(187 * 10, '\0'));
  WriteBytes(scratch.File("msgidx.bbs"), std::string(3 * 9, '\0'));
  WriteBytes(scratch.File("msgtoidx.bbs"), std::string(36 * 10, '\0'));
  const auto before = Snapshot();
  EXPECT_EQ(OpenBoard(1).result, area_error::kBaseInconsistent);
  EXPECT_EQ(Snapshot(), before);

  // With one file gone and the others empty, the base is still refused, and the missing file is
  // not created again.
  std::remove(scratch.File("msgidx.bbs").c_str());  // one file missing
  WriteBytes(scratch.File("msghdr.bbs"), "");
  WriteBytes(scratch.File("msgtoidx.bbs"), "");
  EXPECT_EQ(OpenBoard(1).result, area_error::kBaseInconsistent);
  EXPECT_FALSE(testing::FindIgnoringCase(scratch.Path(), "msgidx.bbs"));
}

// The info file must be exactly 406 bytes long.
TEST_F(HudsonTest, AnInfoFileOfTheWrongSizeIsRefused) {
  Open(1).reset();
  WriteBytes(scratch.File("msginfo.bbs"), std::string(405, '\0'));
  EXPECT_EQ(OpenBoard(1).result, area_error::kBaseInconsistent);
}

// Renamed to capitals, the files are found and kept under those names, with no lower-case copies
// beside them.
TEST_F(HudsonTest, BaseFilesAreFoundWhateverTheCaseOfTheirNames) {
  Open(1).reset();
  // A base a DOS tosser made, in capitals.
  for (const char* name : kBaseFiles) {
    std::string upper = name;
    for (char& c : upper) {
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    std::rename(scratch.File(name).c_str(), scratch.File(upper).c_str());
  }
  auto area = Open(1);
  ASSERT_EQ(Post(*area, "upper\r"), dos::kOk);
  area.reset();
  EXPECT_EQ(testing::ListNames(scratch.Path()),
            (std::vector<std::string>{"MSGHDR.BBS", "MSGIDX.BBS", "MSGINFO.BBS", "MSGTOIDX.BBS",
                                      "MSGTXT.BBS"}));
  EXPECT_EQ(Read().messages.size(), 1u);
}

TEST_F(HudsonTest, TheTextFileLimitRefusesTheMessageAndReleasesTheLock) {
  Open(1).reset();
  // A sparse MSGTXT.BBS just past 65,280 blocks.
  ASSERT_EQ(truncate(scratch.File("msgtxt.bbs").c_str(), 65281L * 256), 0);
  auto area = Open(1);
  const std::string before = ReadBytes(scratch.File("msghdr.bbs"));
  EXPECT_EQ(Post(*area, "too late\r"), area_error::kTextFileFull);
  EXPECT_EQ(ReadBytes(scratch.File("msghdr.bbs")), before);
  EXPECT_EQ(testing::FileSize(scratch.File("msgtxt.bbs")), 65281L * 256);

  platform::File other;
  ASSERT_EQ(files.Open(scratch.File("msginfo.bbs"), Access::kReadWrite, Disposition::kOpenExisting,
                       other),
            dos::kOk);
  // Taking bytes 406 and 407 from a second handle shows the refused append has let go of the lock.
  EXPECT_EQ(LockRegion(other, 406, 2), dos::kOk);
}

TEST_F(HudsonTest, ALockHeldElsewhereMakesWriteMessageGiveUpWithFiveAndWriteNothing) {
  Open(1).reset();
  // A helper process locks one byte of the info file, each time a different byte of the two the
  // lock covers.
  for (const char* range : {"406", "407"}) {  // RemoteAccess's byte and GoldED's
    testing::HelperProcess holder(testing::HelperPath("messages_lock_holder"),
                                  {scratch.File("msginfo.bbs"), range, "1"});
    ASSERT_EQ(holder.ReadLine(), "locked");
    auto area = Open(1);
    const auto before = Snapshot();
    const platform::Millis waited = clock.TimeWaited();
    // The append retries for 15,000 ms on the fake clock, then gives up with kAccessDenied and
    // changes nothing.
    EXPECT_EQ(Post(*area, "blocked\r"), dos::kAccessDenied) << range;
    EXPECT_EQ(clock.TimeWaited() - waited, 15'000);
    EXPECT_EQ(Snapshot(), before);
    holder.CloseInput();
    EXPECT_EQ(holder.Wait(), 0);
    // Once the helper's input is closed and it has exited with status 0, the same handle appends
    // again.
    EXPECT_EQ(Post(*area, "now\r"), dos::kOk);
  }
}

// Two handles are open at the same time. The first one picks up the second one's append, so its
// next message is number 3 and starts at block 2, after the two one-block messages.
TEST_F(HudsonTest, AnotherNodesAppendsSinceOpeningAreCounted) {
  auto first = Open(1);
  auto second = Open(2);
  ASSERT_EQ(Post(*first, "a\r"), dos::kOk);
  ASSERT_EQ(Post(*second, "b\r"), dos::kOk);
  ASSERT_EQ(Post(*first, "c\r"), dos::kOk);
  const auto base = Read();
  EXPECT_EQ(base.messages[2].msgNum, 3);
  EXPECT_EQ(base.messages[2].startBlock, 2);
  ExpectConsistent();
}

TEST_F(HudsonTest, AFailedWriteTakesTheAppendBackAndReleasesTheLock) {
  auto area = Open(1);
  ASSERT_EQ(Post(*area, "kept\r"), dos::kOk);
  const auto before = Snapshot();

  // The disk fills up during the second text block.
  calls.FailAt(test::FileCall::kWrite, {.nth = 2, .error = ENOSPC, .tear = test::Tear::kHalf});
  const DosError result = Post(*area, std::string(600, 'x'));
  calls.Heal();

  EXPECT_NE(result, dos::kOk);
  // The torn block and everything else written for the failed append are gone again.
  EXPECT_EQ(Snapshot(), before);
  platform::File other;
  ASSERT_EQ(files.Open(scratch.File("msginfo.bbs"), Access::kReadWrite, Disposition::kOpenExisting,
                       other),
            dos::kOk);
  EXPECT_EQ(LockRegion(other, 406, 2), dos::kOk);
  // Frees the region again so this test's next append is not blocked by the second handle.
  UnlockRegion(other, 406, 2);
  EXPECT_EQ(Post(*area, "after\r"), dos::kOk);
  // The failed append used up no message number.
  EXPECT_EQ(Read().messages.back().msgNum, 2);
  ExpectConsistent();
}

// What a node that died in the middle of an append leaves behind.
TEST_F(HudsonTest, AppendsCutShortByADeadNodeAreMendedUnderTheLock) {
  const struct {
    const char* name;
    std::size_t extraToIndex;  // records of the dead node's message
    std::size_t extraIndex;
    std::size_t partialHeaderBytes;
  } cases[] = {
      {"to-index written", 1, 0, 0},
      {"both indexes written", 1, 1, 0},
      {"header half written", 1, 1, 100},
  };
  for (const auto& c : cases) {
    ScratchDirectory base;
    // Services of its own over the fixture's files and clock, for the per-case directory.
    MessageBaseServices here{files, clock};
    MessageAreaHandle area = OpenMessageArea("H001" + base.Path() + "/", here).area;
    ASSERT_NE(area, nullptr);
    ASSERT_EQ(Post(*area, "before\r"), dos::kOk);
    area.reset();
    // Adds bytes to the end of a file by reading it and writing it back whole.
    auto append = [&](const char* name, const std::string& bytes) {
      WriteBytes(base.File(name), ReadBytes(base.File(name)) + bytes);
    };
    // A 256-byte text block of the dead node, then some of its index records and part of its
    // header, as each case says.
    append("msgtxt.bbs", std::string(256, 'd'));
    append("msgtoidx.bbs", std::string(36 * c.extraToIndex, 'd'));
    append("msgidx.bbs", std::string(3 * c.extraIndex, 'd'));
    append("msghdr.bbs", std::string(c.partialHeaderBytes, 'd'));

    area = OpenMessageArea("H001" + base.Path() + "/", here).area;
    ASSERT_NE(area, nullptr) << c.name;
    ASSERT_EQ(Post(*area, "after\r"), dos::kOk) << c.name;
    area.reset();
    const auto contents = ReadHudsonBase(base.Path());
    EXPECT_EQ(testing::CheckHudsonBase(contents), std::vector<std::string>{}) << c.name;
    ASSERT_EQ(contents.messages.size(), 2u) << c.name;
    EXPECT_EQ(contents.messages[1].msgNum, 2);
    EXPECT_EQ(contents.messages[1].text, "after\r");
    EXPECT_EQ(contents.messages[1].startBlock, 2);  // past the dead node's text
  }
}

TEST_F(HudsonTest, AMessageWhoseCountersWereNeverWrittenIsTakenIn) {
  auto area = Open(6);
  ASSERT_EQ(Post(*area, "one\r"), dos::kOk);
  // The counters as they were after the first message.
  const std::string counters = ReadBytes(scratch.File("msginfo.bbs"));
  ASSERT_EQ(Post(*area, "two\r"), dos::kOk);
  area.reset();
  WriteBytes(scratch.File("msginfo.bbs"), counters);  // as if the node died before them

  area = Open(6);
  ASSERT_EQ(Post(*area, "three\r"), dos::kOk);
  area.reset();
  const auto base = Read();
  ASSERT_EQ(base.messages.size(), 3u);
  EXPECT_EQ(base.messages[2].msgNum, 3);
  // The reopen counts the second message from the header file, so board 6 (entry 5) reaches 3.
  EXPECT_EQ(base.info.totalOnBoard[5], 3);
  ExpectConsistent();
}

TEST_F(HudsonTest, OpeningWaitsOutAnAppendInProgressElsewhere) {
  Open(1).reset();
  // Another node holds the lock and has written its to-index record only.
  platform::File node;
  ASSERT_EQ(
      files.Open(scratch.File("msginfo.bbs"), Access::kReadWrite, Disposition::kOpenExisting, node),
      dos::kOk);
  ASSERT_EQ(LockRegion(node, 406, 2), dos::kOk);
  // The other node's to-index record alone makes the record counts disagree, as they do in the
  // middle of an append.
  WriteBytes(scratch.File("msgtoidx.bbs"), std::string(36, 'n'));
  // After 300 ms on the fake clock, the other node finishes its message and lets go of the lock.
  clock.Schedule(300, [&] {
    WriteBytes(scratch.File("msgidx.bbs"), std::string("\x01\x00\x01", 3));
    std::string header(187, '\0');
    header[0] = 1;
    header[10] = 1;
    header[26] = 1;
    WriteBytes(scratch.File("msghdr.bbs"), header);
    WriteBytes(scratch.File("msgtxt.bbs"), std::string(256, '\0'));
    std::string info(406, '\0');
    info[0] = info[2] = info[4] = info[6] = 1;
    WriteBytes(scratch.File("msginfo.bbs"), info);
    UnlockRegion(node, 406, 2);
  });
  auto area = Open(1);
  // The open waits for the lock instead of mending or refusing the half-written base, and returns
  // once it is free.
  EXPECT_EQ(clock.TimeWaited(), 300);
  ASSERT_EQ(Post(*area, "mine\r"), dos::kOk);
  area.reset();
  EXPECT_EQ(Read().messages.size(), 2u);
}

}  // namespace
}  // namespace zvk
