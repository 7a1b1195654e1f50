#include <gtest/gtest.h>

#include <string>

#include "door/screens/intro_message.h"
#include "door/support/door_harness.h"
#include "messages/support/hudson_reader.h"
#include "platform/support/helper_programs.h"
#include "shared/crc32.h"
#include "shared/text_helpers.h"

namespace zvk {
namespace {

using test::DoorHarness;

constexpr char kPosted[] = "C:\\ZARVIK\\ZVKPOST.DAT";
constexpr char kMessage[] = "C:\\RA\\MSGTMP";

std::string CrcBytes(std::string_view name) {
  const std::uint32_t crc = TextCrc(UpperCase(name));
  return {static_cast<char>(crc), static_cast<char>(crc >> 8), static_cast<char>(crc >> 16),
          static_cast<char>(crc >> 24)};
}

// A board whose editor is the test editor, found along PATH.
class IntroBoard : public DoorHarness {
 public:
  explicit IntroBoard(const std::string& editorMode) {
    const std::string helper = test::HelperProgram("test_editor");
    environment.Set("PATH", helper.substr(0, helper.rfind('/')));
    environment.Set("ZVK_TEST_MSGTMP", HostPath(kMessage));
    door.SetUpValues().config.SetEditorCommand("test_editor " + editorMode);
  }
};

TEST(IntroMessageTest, ACallerWhoPostedBeforeSeesNothing) {
  IntroBoard board("save");
  // The checksum is of the upper-cased name: another letter case is the same caller.
  board.WriteFile(kPosted, CrcBytes("someone else") + CrcBytes("JOHN SMITH"));
  EXPECT_EQ(board.Run([&] { IntroMessage(board.door); }), std::nullopt);
  EXPECT_EQ(board.CallerPlainText(), "");
  EXPECT_EQ(board.ReadFile(kPosted).size(), 8u);
}

TEST(IntroMessageTest, NoOrEscapeSendsTheCallerBackWithoutChangingAFile) {
  for (const char* answer : {"n", "\x1b\x1b"}) {
    IntroBoard board("save");
    board.CallerAnswers("Are you ready to proceed?", answer);
    EXPECT_EQ(board.Run([&] { IntroMessage(board.door); }), 0);
    const std::string seen = board.CallerPlainText();
    EXPECT_NE(seen.find(" Thank you for calling Noname BBS!"), std::string::npos);
    EXPECT_NE(seen.find(" 4) Online doors/messages/files"), std::string::npos);
    EXPECT_NE(seen.find("Returning To The BBS ..."), std::string::npos);
    EXPECT_EQ(board.ReadFile(kPosted), "");
    EXPECT_EQ(board.ReadFile(kMessage), "");
  }
}

TEST(IntroMessageTest, AnEditorThatSavesNothingSendsTheCallerBack) {
  IntroBoard board("quit");
  board.CallerAnswers("Are you ready to proceed?", "y");
  EXPECT_EQ(board.Run([&] { IntroMessage(board.door); }), 0);
  EXPECT_NE(board.CallerPlainText().find(" Swapping Out For External Message Editor.. "),
            std::string::npos);
  EXPECT_EQ(board.ReadFile(kPosted), "");
}

// An editor that is missing or fails without a message: the caller is told,
// the log names the command as run and why, and the door ends as after an
// empty message, recording nobody.
TEST(IntroMessageTest, AMissingOrFailingEditorIsExplainedAndLogged) {
  struct Case {
    const char* command;
    const char* logged;
  };
  const Case cases[] = {
      {"KORVENT.EXE -N:*N", " - Message editor \"KORVENT.EXE -N:1\" not found."},
      {"test_editor fail 3", " - Message editor \"test_editor fail 3\" ended with exit status 3."},
      {"test_editor kill", " - Message editor \"test_editor kill\" ended by signal 9."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    IntroBoard board("save");
    board.door.SetUpValues().config.SetEditorCommand(c.command);
    board.CallerAnswers("Are you ready to proceed?", "y");
    board.CallerAnswers("Press a key to return to the BBS", "x");
    EXPECT_EQ(board.Run([&] { IntroMessage(board.door); }), 0);
    const std::string seen = board.CallerPlainText();
    const std::size_t sorry = seen.find(" Sorry, the message editor is not available.");
    EXPECT_NE(sorry, std::string::npos) << seen;
    EXPECT_NE(seen.find("Returning To The BBS ...", sorry), std::string::npos) << seen;
    EXPECT_NE(board.LogText().find(c.logged), std::string::npos) << board.LogText();
    EXPECT_EQ(board.ReadFile(kPosted), "");
  }
}

// The editor's exit status does not decide whether its message counts: a
// message it left is posted, and the failure is still logged.
TEST(IntroMessageTest, AMessageLeftByAFailingEditorIsPosted) {
  IntroBoard board("savefail");
  board.CallerAnswers("Are you ready to proceed?", "y");
  EXPECT_EQ(board.Run([&] { IntroMessage(board.door); }), std::nullopt);
  EXPECT_EQ(board.CallerPlainText().find("not available"), std::string::npos);
  EXPECT_EQ(board.ReadFile(kPosted), CrcBytes("John Smith"));
  EXPECT_NE(board.LogText().find(" - Message editor \"test_editor savefail\" ended with exit "
                                 "status 1."),
            std::string::npos)
      << board.LogText();
}

TEST(IntroMessageTest, TheSavedMessageIsPostedRemovedAndTheCallerRecorded) {
  IntroBoard board("save");
  board.WriteFile(kPosted, CrcBytes("someone else"));
  board.CallerAnswers("Are you ready to proceed?", "y");
  EXPECT_EQ(board.Run([&] { IntroMessage(board.door); }), std::nullopt);

  EXPECT_EQ(board.ReadFile(kPosted), CrcBytes("someone else") + CrcBytes("John Smith"));
  EXPECT_FALSE(board.files.Exists(kMessage));
  const zvk::testing::HudsonBaseContents base =
      zvk::testing::ReadHudsonBase(board.HostPath("C:\\RA\\MSGBASE"));
  ASSERT_EQ(base.messages.size(), 1u);
  EXPECT_EQ(base.messages[0].subject, "Newuser Introduction Message");
  EXPECT_EQ(base.messages[0].whoFrom, "John Smith");
  EXPECT_EQ(base.messages[0].whoTo, "System Operator");
  EXPECT_NE(base.messages[0].text.find("Hello SysOp, I like BBSes."), std::string::npos);
}

// A node that died in the middle of its record left part of it: the caller's
// record follows the whole ones, so every record is read back whole.
TEST(IntroMessageTest, TheCallersRecordFollowsTheWholeRecordsOfZvkpost) {
  IntroBoard board("save");
  board.WriteFile(kPosted, CrcBytes("someone else") + CrcBytes("torn").substr(0, 2));
  board.CallerAnswers("Are you ready to proceed?", "y");
  EXPECT_EQ(board.Run([&] { IntroMessage(board.door); }), std::nullopt);
  EXPECT_EQ(board.ReadFile(kPosted), CrcBytes("someone else") + CrcBytes("John Smith"));
}

}  // namespace
}  // namespace zvk
