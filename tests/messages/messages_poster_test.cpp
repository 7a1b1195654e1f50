/*
 * Posts template files through PostMessageFile and reads back the stored messages, checking their
 * text, header fields and the lines shown locally on failure. PosterTest gives every test a Hudson
 * base directory, fixed settings, the caller John Smith and a fake clock; showLocal collects the
 * shown lines in screen. PostTemplate writes one template, posts it to board 5, checks the base's
 * consistency and returns the last stored message. MessageAreaId is tested on its own for the area
 * strings that the failure lines contain.
 */
#include "door/messages/message_poster.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "messages/support/helper_process.h"
#include "messages/support/hudson_reader.h"
#include "messages/support/jam_reader.h"
#include "messages/support/scratch_directory.h"

namespace zvk {
namespace {

using testing::ScratchDirectory;
using testing::WriteBytes;

// Every stored Hudson text starts with this kludge line and ends with this tear line, and the
// lines between are separated by CR alone.
constexpr char kPid[] = "\x01PID: Zarvik 0.50\r";
constexpr char kTear[] = "--- [qRX/96] Zarvik 0.50\r";

class PosterTest : public ::testing::Test {
 protected:
  // The base directory must exist before any post. The second settings field is false, so posts go
  // to the Hudson base at base. showLocal appends each shown line to screen, so tests can compare
  // what would appear on the local screen.
  PosterTest() {
    mkdir(base.c_str(), 0755);
    context.settings = {base, false, "Sam Sysop", "Test BBS", "Springfield, USA", "Welcome Bot"};
    context.callerName = "John Smith";
    context.showLocal = [this](std::string_view line) { screen.emplace_back(line); };
  }

  // Posts one template to board 5 and reads back the last message.
  testing::HudsonStoredMessage PostTemplate(const std::string& content,
                                            const std::string& subject = "Welcome!") {
    WriteBytes(scratch.File("WELCOME.0"), content);
    PostMessageFile(context, scratch.File("WELCOME.0"), subject, "welcome bot", "JOHN SMITH", 5);
    const auto stored = testing::ReadHudsonBase(base);
    EXPECT_EQ(testing::CheckHudsonBase(stored), std::vector<std::string>{});
    // Returns an empty message when nothing was stored, so the comparisons that follow fail
    // instead of reading past the end.
    return stored.messages.empty() ? testing::HudsonStoredMessage{} : stored.messages.back();
  }

  ScratchDirectory scratch;
  std::string base = scratch.File("msgbase");
  platform::FileSystem files;
  platform::FakeClock clock{{1996, 3, 14, 9, 5, 7, 0, 4}};
  PostingContext context{MessageBaseServices{files, clock}};
  std::vector<std::string> screen;
};

TEST_F(PosterTest, AWelcomeMessageGetsItsKludgeMacrosTearLineAndHeader) {
  // Macros match whatever their case, and each CRLF in the template becomes a single CR in the
  // stored text.
  const auto message = PostTemplate("Hello %firstname%,\r\nwelcome to %BBSNAME%.\r\n");
  EXPECT_EQ(message.text, std::string(kPid) + "Hello John,\rwelcome to Test BBS.\r" + kTear);
  EXPECT_EQ(message.whoFrom, "Welcome Bot");
  EXPECT_EQ(message.whoTo, "John Smith");
  EXPECT_EQ(message.subject, "Welcome!");
  // The header date has a two-digit year, 03-14-96, while %DATE% fills in 03-14-1996.
  EXPECT_EQ(message.postDate, "03-14-96");
  EXPECT_EQ(message.postTime, "09:05");
  EXPECT_EQ(message.msgAttr, 0x48);
  EXPECT_EQ(message.board, 5);
  EXPECT_TRUE(screen.empty());
  // The text file stays.
  EXPECT_TRUE(testing::PathExists(scratch.File("WELCOME.0")));
}

// %FIRSTNAME% and the other *FIRST macros keep the part before the first space, so "Mary-Ann
// O'Neil" gives "Mary-Ann". An unknown macro and a lone percent sign stay as written.
TEST_F(PosterTest, EveryMacroIsFilledInWhateverItsCase) {
  context.callerName = "Mary-Ann O'Neil";
  const struct {
    std::string line;
    std::string filled;
  } cases[] = {
      {"%DATE%", "03-14-1996"},
      {"%SysOpName%", "Sam Sysop"},
      {"%LOCATION%", "Springfield, USA"},
      {"%bbsname%", "Test BBS"},
      {"%FROMNAME%", "Welcome Bot"},
      {"%USERNAME%", "Mary-Ann O'Neil"},
      {"%FIRSTNAME%", "Mary-Ann"},
      {"%SYSOPFIRST%", "Sam"},
      {"%FROMFIRST%", "Welcome"},
      {"%USERNAME% and %username%!", "Mary-Ann O'Neil and Mary-Ann O'Neil!"},
      {"100% sure, %NOMACRO%", "100% sure, %NOMACRO%"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PostTemplate(c.line).text, std::string(kPid) + c.filled + "\r" + kTear) << c.line;
  }
}

// Everything after "%Subject:", including the leading space, becomes the subject with macros
// filled in, and the line itself is not stored.
TEST_F(PosterTest, ASubjectLineSetsTheSubjectAndIsLeftOut) {
  const auto message = PostTemplate("%Subject: Hi %USERNAME%, welcome\r\nBody\r\n");
  EXPECT_EQ(message.subject, " Hi John Smith, welcome");
  EXPECT_EQ(message.text, std::string(kPid) + "Body\r" + kTear);
}

// An empty file and a file holding only the 0x1A end-of-file byte both store just the kludge and
// tear lines. Blank lines survive as bare CRs, and a last line without CRLF still gets its CR.
TEST_F(PosterTest, EmptyTemplatesAndBlankLines) {
  EXPECT_EQ(PostTemplate("").text, std::string(kPid) + kTear);
  EXPECT_EQ(PostTemplate("\x1A").text, std::string(kPid) + kTear);
  EXPECT_EQ(PostTemplate("one\r\n\r\n\r\ntwo").text, std::string(kPid) + "one\r\r\rtwo\r" + kTear);
}

// Filled-in values are not scanned again: a caller name containing macro names stays literal, and
// a SysOp name that looks like a subject line leaves the subject unchanged.
TEST_F(PosterTest, InsertedValuesAreNeverReplacedAgain) {
  context.callerName = "%USERNAME% %DATE%";
  context.settings.sysOpName = "%SUBJECT: taken over";
  const auto message = PostTemplate("Hi %USERNAME%! Sysop: %SYSOPNAME%\r\n");
  EXPECT_EQ(message.text,
            std::string(kPid) + "Hi %USERNAME% %DATE%! Sysop: %SUBJECT: taken over\r" + kTear);
  EXPECT_EQ(message.subject, "Welcome!");
}

// Two 200-character names plus a space make 401 characters, cut to 255: 200 + 1 + 54.
TEST_F(PosterTest, FilledLinesAreCutTo255Characters) {
  context.callerName = std::string(200, 'n');
  const auto message = PostTemplate("%USERNAME% %USERNAME%\r\n");
  EXPECT_EQ(message.text,
            std::string(kPid) + std::string(200, 'n') + " " + std::string(54, 'n') + "\r" + kTear);
}

TEST_F(PosterTest, EveryMatchingFileBecomesAMessageAndTheSubjectCarriesOn) {
  WriteBytes(scratch.File("NOTE.1"), "%SUBJECT:Changed\r\nfirst\r\n");
  WriteBytes(scratch.File("NOTE.2"), "second\r\n");
  WriteBytes(scratch.File("OTHER.1"), "not this\r\n");
  PostMessageFile(context, scratch.File("NOTE.*"), "Original", "Callback Manager", "Sam Sysop", 1);
  const auto stored = testing::ReadHudsonBase(base);
  ASSERT_EQ(stored.messages.size(), 2u);
  EXPECT_EQ(stored.messages[0].text, std::string(kPid) + "first\r" + kTear);
  EXPECT_EQ(stored.messages[1].text, std::string(kPid) + "second\r" + kTear);
  EXPECT_EQ(stored.messages[0].subject, "Changed");
  EXPECT_EQ(stored.messages[1].subject, "Changed");
}

TEST_F(PosterTest, NoMatchingFilePostsNothingAndShowsNothing) {
  PostMessageFile(context, scratch.File("NOTHING.*"), "s", "f", "t", 1);
  EXPECT_TRUE(screen.empty());
  // Nothing at all is created in the base directory.
  EXPECT_TRUE(testing::ListNames(base).empty());
}

// The JAM base lies in a missing directory, so each of the two matching files gives its own
// failure line, naming the area as "J" plus the path.
TEST_F(PosterTest, AnAreaThatCannotBeOpenedIsShownLocallyAndTheNextFileFollows) {
  context.settings.useJamBase = true;
  context.settings.msgBasePath = scratch.File("NODIR/NOBASE");
  WriteBytes(scratch.File("NOTE.1"), "x");
  WriteBytes(scratch.File("NOTE.2"), "y");
  PostMessageFile(context, scratch.File("NOTE.?"), "s", "f", "t", 1);
  const std::string line = "\xFA Unable to open msg base: J" + scratch.File("NODIR/NOBASE");
  EXPECT_EQ(screen, (std::vector<std::string>{line, line}));
}

TEST_F(PosterTest, AFailedWriteIsShownLocally) {
  PostTemplate("first");
  // The helper, another process, locks msginfo.bbs at offset 406 for 1 byte, the range
  // LockRegion's test also uses, so the second post cannot write.
  testing::HelperProcess holder(testing::HelperPath("messages_lock_holder"),
                                {base + "/msginfo.bbs", "406", "1"});
  ASSERT_EQ(holder.ReadLine(), "locked");
  PostTemplate("second");
  // The failure names area H005 with the base path and an added "/"; only the first message stays
  // stored.
  EXPECT_EQ(screen,
            std::vector<std::string>{"\xFA Unable to write msg to base: H005" + base + "/"});
  EXPECT_EQ(testing::ReadHudsonBase(base).messages.size(), 1u);
}

// Board numbers are padded to three digits, and wider ones are kept whole. A Hudson id gets a
// trailing separator only if the path lacks one, while a JAM id drops it. A 200-character path is
// cut so the id is 128 characters long.
TEST_F(PosterTest, AreaIdsNameTheBoardInThreeDigitsOrTheJamBase) {
  PostingSettings settings;
  settings.msgBasePath = "C:\\RA\\MSGBASE";
  EXPECT_EQ(MessageAreaId(settings, 5), "H005C:\\RA\\MSGBASE\\");
  EXPECT_EQ(MessageAreaId(settings, 123), "H123C:\\RA\\MSGBASE\\");
  EXPECT_EQ(MessageAreaId(settings, 1234), "H1234C:\\RA\\MSGBASE\\");
  settings.msgBasePath = "C:\\RA\\MSGBASE\\";
  EXPECT_EQ(MessageAreaId(settings, 42), "H042C:\\RA\\MSGBASE\\");
  settings.useJamBase = true;
  settings.msgBasePath = "D:\\JAM\\NEWUSER\\";
  EXPECT_EQ(MessageAreaId(settings, 5), "JD:\\JAM\\NEWUSER");
  settings.msgBasePath = std::string(200, 'p');
  EXPECT_EQ(MessageAreaId(settings, 5).size(), 128u);
}

// The area id is what the failure lines show: a path reads as the SysOp
// wrote it, a separator added in its own style.
TEST_F(PosterTest, AreaIdsKeepTheStyleOfTheConfiguredPath) {
  struct Case {
    const char* path;
    bool jam;
    const char* id;
  };
  // A path with '/' but no backslash gets '/', while any other path gets a backslash;
  // "C:\RA/MSGBASE" contains a backslash, so it gets '\'. An empty path gets no separator. JAM ids
  // drop every trailing separator, even a doubled one.
  const Case cases[] = {
      {"/srv/bbs/msg/", false, "H001/srv/bbs/msg/"},
      {"/srv/bbs/msg", false, "H001/srv/bbs/msg/"},
      {"msg", false, "H001msg\\"},
      {"C:\\RA/MSGBASE", false, "H001C:\\RA/MSGBASE\\"},
      {"", false, "H001"},
      {"/srv/bbs/jam/newuser", true, "J/srv/bbs/jam/newuser"},
      {"/srv/bbs/jam/newuser/", true, "J/srv/bbs/jam/newuser"},
      {"D:\\JAM\\NEWUSER\\\\", true, "JD:\\JAM\\NEWUSER"},
  };
  for (const Case& c : cases) {
    PostingSettings settings;
    settings.msgBasePath = c.path;
    settings.useJamBase = c.jam;
    EXPECT_EQ(MessageAreaId(settings, 1), c.id) << c.path;
  }
}

TEST_F(PosterTest, AJamBaseOnAMappedDriveGetsTheMessageWithItsSubfields) {
  mkdir(scratch.File("JAM").c_str(), 0755);
  testing::CreateEmptyJamBase(scratch.File("JAM/NEWUSER"));
  // Drive D maps to the scratch directory, so the DOS-style paths below resolve inside it.
  platform::FileSystem drives({{'D', scratch.Path()}});
  PostingContext jam{MessageBaseServices{drives, clock}, context.settings, "John Smith"};
  jam.settings.useJamBase = true;
  jam.settings.msgBasePath = "D:\\JAM\\NEWUSER\\";
  jam.showLocal = context.showLocal;
  WriteBytes(scratch.File("MSGTMP"), "Hello all,\r\nI am new here.\r\n");
  PostMessageFile(jam, "D:\\MSGTMP.", "Newuser Introduction Message", "john smith",
                  std::string(60, 's'), 7);
  EXPECT_TRUE(screen.empty());
  const auto stored = testing::ReadJamBase(scratch.File("JAM/NEWUSER"));
  EXPECT_EQ(testing::CheckJamBase(stored), std::vector<std::string>{});
  ASSERT_EQ(stored.messages.size(), 1u);
  const auto& message = stored.messages[0];
  // A JAM text has no PID kludge line; the PID is stored as subfield 7 instead.
  EXPECT_EQ(message.text, "Hello all,\rI am new here.\r" + std::string(kTear));
  // Sender and receiver names are capitalised ("john smith" becomes "John Smith"), and the
  // 60-character receiver name is cut to 50.
  EXPECT_EQ(message.subfields,
            (std::vector<testing::JamSubfieldData>{{7, "Zarvik 0.50"},
                                                   {3, "S" + std::string(49, 's')},
                                                   {2, "John Smith"},
                                                   {6, "Newuser Introduction Message"}}));
  EXPECT_EQ(message.attribute, 0x00800005u);
  // 826794300 seconds is 1996-03-14 09:05:00 UTC, the fake clock with its seconds dropped.
  EXPECT_EQ(message.dateWritten, 826794300u);
}

}  // namespace
}  // namespace zvk
