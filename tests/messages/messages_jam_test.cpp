/*
 * Tests JAM bases, opened through OpenMessageArea with "J" followed by a base path without an
 * extension. Before each test the fixture makes an empty base named NEWUSERS in a scratch
 * directory. Its services use a FakeClock set to a fixed time and a separate directory for spill
 * files. Tests compare the header, text and index files byte for byte, or read them back through
 * an independent reader and its consistency check. Others make writes fail through
 * FaultyFileCalls, lock the header file from a helper process, or add the leftovers of an append
 * that was cut short.
 */
#include "door/messages/area_factory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>

#include "messages/support/helper_process.h"
#include "messages/support/jam_reader.h"
#include "messages/support/scratch_directory.h"
#include "platform/support/faulty_file_calls.h"

namespace zvk {
namespace {

namespace dos = platform::dos;
using testing::JamBaseContents;
using testing::JamSubfieldData;
using testing::ReadBytes;
using testing::ScratchDirectory;
using testing::WriteBytes;

class JamTest : public ::testing::Test {
 protected:
  // scratch is already built when the body runs, because members are set up before the constructor
  // body.
  JamTest() { testing::CreateEmptyJamBase(BasePath()); }

  // The base name without an extension; each file's extension is added to it.
  std::string BasePath() const { return scratch.File("NEWUSERS"); }

  // A failed open fails the test but still returns the handle, which may be null.
  MessageAreaHandle Open(const std::string& path, const MessageBaseServices& with) {
    OpenedArea opened = OpenMessageArea("J" + path, with);
    EXPECT_EQ(opened.result, dos::kOk) << path;
    return std::move(opened.area);
  }
  MessageAreaHandle Open() { return Open(BasePath(), services); }

  // A message as the poster composes it.
  DosError Post(MessageArea& area, const std::string& text, const std::string& to = "John Smith") {
    Message message;
    // A kludge line marked with \x01; its PID becomes a subfield rather than text.
    message.kludges.push_back("\x01PID: Zarvik 0.50");
    message.text = text;
    message.from = "Callback Manager";
    message.to = to;
    message.subject = "Welcome to Test BBS!";
    message.isPrivate = true;
    message.date = "03-14-96";
    message.time = "09:05:07";
    message.isLocal = true;
    message.echoed = true;
    return area.AppendMessage(message);
  }

  static Message WithText(const std::string& text) {
    Message message;
    message.text = text;
    return message;
  }

  JamBaseContents Read() const { return testing::ReadJamBase(BasePath()); }

  void ExpectConsistent() const {
    EXPECT_EQ(testing::CheckJamBase(Read()), std::vector<std::string>{});
  }

  std::map<std::string, std::string> Snapshot() const { return testing::Snapshot(scratch.Path()); }

  ScratchDirectory scratch;
  ScratchDirectory spillDirectory;
  test::FaultyFileCalls calls;
  platform::FileSystem files{{}, calls};
  platform::FakeClock clock{{1996, 3, 14, 9, 5, 7, 0, 4}};
  MessageBaseServices services{files, clock, spillDirectory.Path()};
};

TEST_F(JamTest, AMessageOfTheSystemIsStoredByteForByte) {
  auto area = Open();
  ASSERT_EQ(Post(*area, "Line one\r\r--- [qRX/96] Zarvik 0.50\r"), dos::kOk);
  area.reset();

  // Subfields in stored order: PID, receiver, sender, subject. Each is an eight-byte prefix
  // followed by its text, and the "\x01PID: " mark is not stored.
  const std::string subfields =
      std::string("\x07\x00\x00\x00\x0B\x00\x00\x00", 8) + "Zarvik 0.50" +
      std::string("\x03\x00\x00\x00\x0A\x00\x00\x00", 8) + "John Smith" +
      std::string("\x02\x00\x00\x00\x10\x00\x00\x00", 8) + "Callback Manager" +
      std::string("\x06\x00\x00\x00\x14\x00\x00\x00", 8) + "Welcome to Test BBS!";
  // The 76-byte fixed part of the message header, starting with the signature.
  std::string fixed(76, '\0');
  fixed.replace(0, 6, std::string("JAM\0\x01\x00", 6));
  // Writes value little-endian at offset.
  auto put32 = [&](std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
      fixed[offset + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
    }
  };
  put32(8, static_cast<std::uint32_t>(subfields.size()));
  put32(16, 0xFFFFFFFF);  // MSGIDcrc
  put32(20, 0xFFFFFFFF);  // REPLYcrc
  put32(36, 826794300);   // DateWritten: 1996-03-14 09:05:00
  put32(44, 826794306);   // DateProcessed: now, in 2-second steps
  put32(48, 1);           // MessageNumber
  put32(52, 0x00800005);  // local, private, type local
  put32(60, 0);           // TxtOffset
  // The text already ends with a CR, so its 35 characters are stored with no CR LF added.
  put32(64, 35);          // TxtLen
  put32(68, 0xFFFFFFFF);  // PasswordCRC
  const std::string headers = ReadBytes(BasePath() + ".JHR");
  // The base header fills the first 1024 bytes; the first message header follows it directly.
  EXPECT_EQ(headers.substr(1024), fixed + subfields);
  EXPECT_EQ(ReadBytes(BasePath() + ".JDT"), "Line one\r\r--- [qRX/96] Zarvik 0.50\r");

  // The index record is eight bytes: the checksum of the lower-cased receiver, then the header
  // offset.
  std::string index(8, '\0');
  const std::uint32_t toCrc = testing::ReferenceJamCrc("john smith");
  for (int i = 0; i < 4; ++i) {
    index[static_cast<std::size_t>(i)] = static_cast<char>(toCrc >> (8 * i));
  }
  // Byte 5 set to 4 makes the offset 4 * 256 = 1024.
  index[5] = 4;  // HdrOffset 1024
  EXPECT_EQ(ReadBytes(BasePath() + ".JDX"), index);

  const JamBaseContents base = Read();
  EXPECT_EQ(base.modCounter, 1u);
  EXPECT_EQ(base.activeMsgs, 1u);
  EXPECT_EQ(base.dateCreated, 826794307u);  // the rest of the base header as it was
  EXPECT_TRUE(testing::ListNames(spillDirectory.Path()).empty());
  ExpectConsistent();
}

TEST_F(JamTest, MessageNumbersCountFromTheBasesFirstNumber) {
  ScratchDirectory other;
  testing::CreateEmptyJamBase(other.File("AREA"), 100);
  MessageAreaHandle area = Open(other.File("AREA"), services);
  ASSERT_EQ(Post(*area, "a\r"), dos::kOk);
  ASSERT_EQ(Post(*area, "b\r"), dos::kOk);
  area.reset();
  const auto base = testing::ReadJamBase(other.File("AREA"));
  EXPECT_EQ(base.messages[0].messageNumber, 100u);
  EXPECT_EQ(base.messages[1].messageNumber, 101u);
  // The second text follows "a\r", so its offset is 2.
  EXPECT_EQ(base.messages[1].txtOffset, 2u);
  EXPECT_EQ(testing::CheckJamBase(base), std::vector<std::string>{});
}

// Unlike the Hudson base, an unended line gets CR LF here. "x\ry\n" ends in a bare LF, so CR LF is
// added as well.
TEST_F(JamTest, LineEndsAndEmptyTexts) {
  const struct {
    std::string written;
    std::string stored;
  } cases[] = {
      {"", ""},                        // no CR LF for an empty text
      {"open line", "open line\r\n"},  // an unended line gets CR LF
      {"ended\r", "ended\r"},
      {"ended\r\n", "ended\r\n"},
      {"x\ry\n", "x\ry\n\r\n"},
  };
  auto area = Open();
  for (const auto& c : cases) {
    ASSERT_EQ(Post(*area, c.written), dos::kOk);
    EXPECT_EQ(Read().messages.back().text, c.stored) << c.written;
    EXPECT_EQ(Read().messages.back().txtLen, c.stored.size());
  }
  ExpectConsistent();
}

TEST_F(JamTest, LongTextsSpillToAScratchFileFromTheFourThousandAndFirstByte) {
  auto area = Open();
  ScratchDirectory elsewhere;
  // A second base, created because it does not exist yet, whose spill directory is missing.
  auto nowhere = Open(elsewhere.File("AREA"), {files, clock, scratch.File("missing")});
  const struct {
    std::size_t length;
    bool spills;
  } cases[] = {{4000, false}, {4001, true}, {10000, true}, {12001, true}};
  for (const auto& c : cases) {
    std::string text;
    // length - 1 letters and a CR make exactly length characters, already ended, so nothing is
    // added.
    for (std::size_t i = 0; i < c.length - 1; ++i) {
      text += static_cast<char>('a' + i % 23);
    }
    text += '\r';
    // With nowhere to spill to, a text that spills is refused.
    EXPECT_EQ(nowhere->AppendMessage(WithText(text)), c.spills ? dos::kPathNotFound : dos::kOk)
        << c.length;
    ASSERT_EQ(area->AppendMessage(WithText(text)), dos::kOk);
    EXPECT_EQ(Read().messages.back().text, text) << c.length;
    // No spill file is left behind after an append.
    EXPECT_TRUE(testing::ListNames(spillDirectory.Path()).empty());
  }
  ExpectConsistent();
}

TEST_F(JamTest, ASpillFileThatCannotBeMadeRefusesTheMessage) {
  // The spill directory does not exist, so a 20,000-byte text cannot be written.
  MessageAreaHandle area = Open(BasePath(), {files, clock, scratch.File("missing")});
  const auto before = Snapshot();
  EXPECT_EQ(area->AppendMessage(WithText(std::string(20000, 'z'))), dos::kPathNotFound);
  EXPECT_EQ(Snapshot(), before);
  // The next message is not affected.
  ASSERT_EQ(Post(*area, "short\r"), dos::kOk);
  area.reset();
  EXPECT_EQ(Read().messages.size(), 1u);
}

TEST_F(JamTest, KludgesBecomeSubfields) {
  // PID is cut to 40 characters; MSGID, REPLY and PATH get their own ids; INTL, TOPT and FMPT are
  // dropped; any other line gets id 2000 without its mark and without the trailing space. "\x01"
  // "FMPT 3" is split because \x01F would be read as a single hex escape.
  const struct {
    std::string line;
    std::vector<JamSubfieldData> subfields;
  } cases[] = {
      {"\x01PID: Zarvik 0.50", {{7, "Zarvik 0.50"}}},
      {"\x01PID:" + std::string(60, 'p'), {{7, std::string(40, 'p')}}},
      {"\x01MSGID: 1:234/5 12345678", {{4, "1:234/5 12345678"}}},
      {"\x01REPLY: 1:234/6 abcdef01", {{5, "1:234/6 abcdef01"}}},
      {"\x01PATH: 234/5 6", {{2002, "234/5 6"}}},
      {"\x01INTL 1:234/5 1:234/6", {}},
      {"\x01TOPT 2", {}},
      {"\x01"
       "FMPT 3",
       {}},
      {"\x01TZUTC: 0100 ", {{2000, "TZUTC: 0100"}}},
      {"\x01pid: lower case", {{2000, "pid: lower case"}}},  // tests are case-sensitive
      {"no mark", {{2000, "no mark"}}},
  };
  auto area = Open();
  for (const auto& c : cases) {
    Message kludge;
    kludge.kludges.push_back(c.line);
    ASSERT_EQ(area->AppendMessage(kludge), dos::kOk);
    const auto message = Read().messages.back();
    EXPECT_EQ(message.subfields, c.subfields) << c.line;
    EXPECT_EQ(message.text, "") << c.line;  // nothing goes into the text
  }
  const auto base = Read();
  // messages[2] is the MSGID case and messages[3] the REPLY case. A checksum without its kludge is
  // 0xFFFFFFFF.
  EXPECT_EQ(base.messages[2].msgIdCrc, testing::ReferenceJamCrc("1:234/5 12345678"));
  EXPECT_EQ(base.messages[2].replyCrc, 0xFFFFFFFFu);
  EXPECT_EQ(base.messages[3].replyCrc, testing::ReferenceJamCrc("1:234/6 abcdef01"));
  EXPECT_EQ(base.messages[0].msgIdCrc, 0xFFFFFFFFu);
}

// Each kludge is a bare \x01 mark followed by 200 letters, so it is stored with id 2000 as 200
// bytes plus its eight-byte prefix.
TEST_F(JamTest, SubfieldsThatDoNotFitAreLeftOut) {
  auto area = Open();
  Message message;
  for (int i = 0; i < 20; ++i) {
    message.kludges.push_back("\x01" +
                              std::string(200, static_cast<char>('A' + i)));  // 208 bytes each
  }
  const std::string receiver(40, 'r');  // 48 bytes as a subfield
  message.to = receiver;
  message.from = "S";  // 9 bytes
  ASSERT_EQ(area->AppendMessage(message), dos::kOk);
  const auto stored = Read().messages.back();
  // 19 kludges take 3,952 bytes; the 20th would pass 4,000, the receiver reach it.
  EXPECT_EQ(stored.subfields.size(), 20u);
  // 3,952 for the kludges plus 9 for the sender is 3,961, still under the limit; the receiver's 48
  // would have made 4,000.
  EXPECT_EQ(stored.subfieldLen, 19u * 208 + 9);
  EXPECT_FALSE(stored.Subfield(3));
  EXPECT_EQ(stored.Subfield(2), "S");
  // The receiver's checksum is set even though its subfield was left out.
  EXPECT_EQ(stored.toCrc, testing::ReferenceJamCrc(receiver));
}

// Both receivers give one checksum, while the stored subfield keeps its capitals.
TEST_F(JamTest, ReceiverChecksumsIgnoreLetterCase) {
  auto area = Open();
  ASSERT_EQ(Post(*area, "a\r", "JOHN SMITH"), dos::kOk);
  ASSERT_EQ(Post(*area, "b\r", "john smith"), dos::kOk);
  const auto base = Read();
  EXPECT_EQ(base.messages[0].toCrc, base.messages[1].toCrc);
  EXPECT_EQ(base.messages[0].Subfield(3), "JOHN SMITH");
}

// Seconds since 1970: two-digit years below 80 are read as 20xx, 80 and above as 19xx.
TEST_F(JamTest, TwoDigitYearsBelowEightyAreThisCentury) {
  const struct {
    std::string date;
    std::string time;
    std::uint32_t seconds;
  } cases[] = {
      {"12-31-79", "23:59", 3471292740u},  // 2079-12-31 23:59
      {"01-01-80", "00:00", 315532800u},   // 1980-01-01
      {"03-14-96", "09:05", 826794300u},
  };
  auto area = Open();
  for (const auto& c : cases) {
    Message message;
    message.date = c.date;
    message.time = c.time;
    ASSERT_EQ(area->AppendMessage(message), dos::kOk);
    EXPECT_EQ(Read().messages.back().dateWritten, c.seconds) << c.date;
  }
}

// With no date, the clock's 09:05:07 is used, cut to the minute. With empty names no subfields are
// made, and the attribute has only the bits the first test's 0x00800005 shares, without local and
// private.
TEST_F(JamTest, NewMessagesTakeTheClocksDateAndTime) {
  auto area = Open();
  ASSERT_EQ(area->AppendMessage(Message()), dos::kOk);
  const auto message = Read().messages.back();
  EXPECT_EQ(message.dateWritten, 826794300u);
  EXPECT_TRUE(message.subfields.empty());
  EXPECT_EQ(message.attribute, 0x00800000u);
}

// The base is created in lower-case file names, along with a .jlr file.
TEST_F(JamTest, AMissingBaseIsCreatedEmptyUnderTheNamesJamToolsOpen) {
  ScratchDirectory empty;
  MessageAreaHandle area = Open(empty.File("Verified"), services);
  EXPECT_EQ(
      testing::ListNames(empty.Path()),
      (std::vector<std::string>{"Verified.jdt", "Verified.jdx", "Verified.jhr", "Verified.jlr"}));
  const auto base = testing::ReadJamBase(empty.File("Verified"));
  EXPECT_EQ(base.signature, std::string("JAM\0", 4));
  EXPECT_EQ(base.baseMsgNum, 1u);
  EXPECT_EQ(base.activeMsgs, 0u);
  EXPECT_EQ(base.rawBaseHeader.substr(16, 4), "\xFF\xFF\xFF\xFF");  // no password
  EXPECT_EQ(base.headerFileSize, 1024u);
  area.reset();

  // When the directory is missing, the open fails with kPathNotFound and no base is made.
  const OpenedArea nowhere = OpenMessageArea("J" + empty.File("NODIR/NONE"), services);
  EXPECT_EQ(nowhere.result, dos::kPathNotFound);
  EXPECT_EQ(nowhere.area, nullptr);
}

// A text file without a header file gets kFileNotFound, and no header file is made in its place.
TEST_F(JamTest, ABaseWithTextButNoHeaderFileIsLeftAlone) {
  ScratchDirectory damaged;
  WriteBytes(damaged.File("AREA.JDT"), "text of messages whose headers are lost");
  EXPECT_EQ(OpenMessageArea("J" + damaged.File("AREA"), services).result, dos::kFileNotFound);
  for (const std::string& name : testing::ListNames(damaged.Path())) {
    EXPECT_FALSE(name.ends_with(".jhr")) << name;
  }
}

// Only the three main files are renamed. The .JLR keeps its name, and none of the files is created
// again under another case.
TEST_F(JamTest, BaseFilesAreFoundWhateverTheCaseOfTheirNames) {
  for (const char* extension : {".JHR", ".JDT", ".JDX"}) {
    std::rename((BasePath() + extension).c_str(), (scratch.File("newusers") + extension).c_str());
  }
  auto area = Open();
  ASSERT_EQ(Post(*area, "x\r"), dos::kOk);
  area.reset();
  EXPECT_EQ(
      testing::ListNames(scratch.Path()),
      (std::vector<std::string>{"NEWUSERS.JLR", "newusers.JDT", "newusers.JDX", "newusers.JHR"}));
}

TEST_F(JamTest, ALockHeldElsewhereMakesWriteMessageGiveUpWithFive) {
  // The helper locks byte 0 of the header file, the byte an append needs.
  testing::HelperProcess holder(testing::HelperPath("messages_lock_holder"),
                                {BasePath() + ".JHR", "0", "1"});
  ASSERT_EQ(holder.ReadLine(), "locked");
  auto area = Open();
  const auto before = Snapshot();
  EXPECT_EQ(Post(*area, "blocked\r"), dos::kAccessDenied);
  // The append retries for 15,000 ms on the fake clock before it gives up.
  EXPECT_EQ(clock.TimeWaited(), 15'000);
  EXPECT_EQ(Snapshot(), before);
  holder.CloseInput();
  EXPECT_EQ(holder.Wait(), 0);
  EXPECT_EQ(Post(*area, "now\r"), dos::kOk);  // the lock depth stayed 0
  EXPECT_EQ(Read().messages.size(), 1u);
}

TEST_F(JamTest, AFailedWriteTakesTheAppendBackAndReleasesTheLock) {
  auto area = Open();
  ASSERT_EQ(Post(*area, "kept\r"), dos::kOk);
  const auto before = Snapshot();
  // The disk fills up during the header, after the text.
  calls.FailAt(test::FileCall::kWrite, {.nth = 2, .error = ENOSPC, .tear = test::Tear::kHalf});
  const DosError result = Post(*area, std::string(100, 'x'));
  calls.Heal();
  EXPECT_NE(result, dos::kOk);
  // The text that was already written is gone again as well.
  EXPECT_EQ(Snapshot(), before);
  testing::HelperProcess other(testing::HelperPath("messages_lock_holder"),
                               {BasePath() + ".JHR", "0", "1"});
  // The helper can take byte 0, so the failed append let go of the lock.
  EXPECT_EQ(other.ReadLine(), "locked");
}

// What a node that died in the middle of an append leaves behind.
TEST_F(JamTest, AppendsCutShortByADeadNodeAreMended) {
  const struct {
    const char* name;
    std::size_t headerBytes;  // of the dead node's header
    std::size_t indexBytes;   // of its index record
  } cases[] = {
      {"text only", 0, 0},         {"index half written", 0, 5},   {"index without header", 0, 8},
      {"header cut short", 50, 8}, {"subfields cut short", 90, 8},
  };
  for (const auto& c : cases) {
    ScratchDirectory base;
    const std::string path = base.File("AREA");
    testing::CreateEmptyJamBase(path);
    MessageAreaHandle area = Open(path, services);
    ASSERT_EQ(Post(*area, "before\r"), dos::kOk);
    // The dead node's message: the first one again, cut where the case says.
    const std::string headers = ReadBytes(path + ".JHR");
    const std::string deadHeader = headers.substr(1024);
    std::string deadIndex = ReadBytes(path + ".JDX");
    // Bytes 4 and 5 of the index record get the header's offset: the current end of the header
    // file.
    deadIndex[4] = static_cast<char>(headers.size() & 0xFF);
    deadIndex[5] = static_cast<char>(headers.size() >> 8);
    WriteBytes(path + ".JDT", ReadBytes(path + ".JDT") + "dead text\r");
    WriteBytes(path + ".JDX", ReadBytes(path + ".JDX") + deadIndex.substr(0, c.indexBytes));
    WriteBytes(path + ".JHR", headers + deadHeader.substr(0, c.headerBytes));

    ASSERT_EQ(Post(*area, "after\r"), dos::kOk) << c.name;
    area.reset();
    const auto contents = testing::ReadJamBase(path);
    EXPECT_EQ(testing::CheckJamBase(contents), std::vector<std::string>{}) << c.name;
    ASSERT_EQ(contents.messages.size(), 2u) << c.name;
    EXPECT_EQ(contents.messages[1].text, "after\r") << c.name;
    EXPECT_EQ(contents.messages[1].messageNumber, 2u) << c.name;
  }
}

}  // namespace
}  // namespace zvk
