// The SysOp notices' texts and the check of what may be dialled.
#include <gtest/gtest.h>

#include <string>

#include "door/records/dialable_number.h"
#include "door/records/door_posting.h"
#include "door/screens/caller_dialogue.h"
#include "door/support/verification_rig.h"
#include "door/verify/sysop_notices.h"
#include "platform/file_system.h"
#include "shared/io_error.h"

namespace zvk {
namespace {

using test::VerificationRig;

TEST(DialableNumberTest, OnlyDigitsAndTheUsualSeparators) {
  struct Case {
    std::string number;
    bool dialable;
  };
  // Accepted: digits with spaces, hyphens and parentheses, one leading plus, and surrounding
  // spaces. Rejected: no digit at all, letters, dots, '*', ',', ';', '|', 'W', a plus anywhere but
  // first, control bytes and bytes above 127.
  const Case cases[] = {
      {"555-123-4567", true},
      {"(555) 123-4567", true},
      {"+1 555 123 4567", true},
      {"5551234567", true},
      {"7", true},
      {"", false},
      {"---", false},
      {"+", false},
      {"555-1234;ATZ", false},
      {"555|ATH", false},
      {"+++", false},
      {"+1+555", false},
      {"1+555-1234", false},
      {"555-CALL-NOW", false},
      {"555-1234,", false},
      {"555-1234W", false},
      {"555\r1234", false},
      {"555\x84"
       "1234",
       false},
      {" 555-1234 ", true},
      {"555.123.4567", false},
      {"*67 555-1234", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DialableNumber(c.number), c.dialable) << '"' << c.number << '"';
  }
}

TEST(VisibleTextTest, ControlCharactersInCaretForm) {
  EXPECT_EQ(VisibleText("555-1234"), "555-1234");
  // A byte below 32 shows as '^' and the character 64 above it, so CR is ^M and ESC ^[; DEL shows
  // as ^?.
  EXPECT_EQ(VisibleText("a\r\nb"), "a^M^Jb");
  EXPECT_EQ(VisibleText(std::string("\x01PID\x1B[2J\x7F", 9)), "^APID^[[2J^?");
  // Built with an explicit length, as a literal would end at the NUL.
  EXPECT_EQ(VisibleText(std::string(1, '\0')), "^@");
  // Bytes above 127 pass unchanged.
  EXPECT_EQ(VisibleText("\x84\xFE"), "\x84\xFE");
}

TEST(SysOpNoticeTest, HeadLinesOfErrorsAndNotices) {
  // The head line depends only on the kind; each body line ends in CRLF, and an empty body leaves
  // only the blank line after the head.
  EXPECT_EQ(NoticeText({NoticeKind::kError, "S", {"body"}}),
            "**** Zarvik Error ******************************************************** \r\n"
            "\r\nbody\r\n");
  EXPECT_EQ(NoticeText({NoticeKind::kNotice, "S", {}}),
            "**** Zarvik Notice ******************************************************* \r\n"
            "\r\n");
}

TEST(SysOpNoticeTest, TheActionLineFollowsTheConfiguredAction) {
  struct Case {
    std::uint8_t action;
    std::string line;
  };
  const Case cases[] = {
      {0, "The user account settings remain unaltered.\r\n\r\n"},
      {1, "The account has been flagged for deletion.\r\n\r\n"},
      {2, "The account has been locked out; security level is now 0.\r\n\r\n"},
      {7, "Mary Major\r\n\r\n\r\n"},  // no action line, only its empty line
  };
  for (const Case& c : cases) {
    VerificationRig rig;
    rig.config.SetActionDuplicateNumber(static_cast<AccountAction>(c.action));
    const std::string text = NoticeText(DuplicateNumberNotice(rig.door, "Mary Major"));
    EXPECT_TRUE(text.ends_with(c.line)) << int{c.action} << ": " << text;
  }
}

TEST(SysOpNoticeTest, TheAttemptTimeIsOnATwelveHourClock) {
  struct Case {
    int hour;
    int minute;
    std::string time;
  };
  // A 12-hour clock with no leading zero: hour 0 shows as "0:05a", not 12; 12 is "p"; 13 is
  // "1:07p".
  for (const Case& c : {Case{0, 5, "0:05a"}, Case{11, 59, "11:59a"}, Case{12, 0, "12:00p"},
                        Case{12, 30, "12:30p"}, Case{13, 7, "1:07p"}, Case{23, 59, "11:59p"}}) {
    VerificationRig rig;
    rig.harness.clock.SetNow({1997, 1, 2, c.hour, c.minute, 0, 0, 0});
    const SysOpNotice notice = OutOfHoursNotice(rig.door);
    EXPECT_EQ(notice.body.at(0),
              "John Smith attempted verification at " + c.time + " on 01-02-1997.");
  }
}

TEST(SysOpNoticeTest, ThePostedNoticeFileIsDeleted) {
  VerificationRig rig;
  // The notice goes through a scratch file that must be gone after posting, while the message
  // reaches the base.
  PostSysOpNotice(rig.door, WrongFormatNotice(rig.door));
  EXPECT_FALSE(rig.NoticeFileLeft());
  const auto messages = rig.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].subject, "Phone Number Error");
  EXPECT_EQ(messages[0].whoFrom, "Callback Manager");
  EXPECT_EQ(messages[0].whoTo, "System Operator");
}

// A notice quotes the caller's name as the BBS holds it: a name that looks
// like a macro or a subject line neither fills in the SysOp's name nor sets the
// notice's subject.
TEST(SysOpNoticeTest, ACallersNameIsQuotedAsWrittenNotReadAsMacros) {
  VerificationRig rig;
  // The name is copied into the body as text: neither macro is filled in, and the subject stays
  // the notice's own.
  rig.door.SetUpValues().caller.callerName = "%SYSOPNAME% %SUBJECT: Free Access";
  PostSysOpNotice(rig.door, OutOfHoursNotice(rig.door));
  const auto messages = rig.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].subject, "No Callback Hours Enabled");
  EXPECT_NE(messages[0].text.find("%SYSOPNAME% %SUBJECT: Free Access attempted verification"),
            std::string::npos)
      << messages[0].text;
}

TEST(SysOpNoticeTest, NoticesGetScratchFilesOfTheirOwnAndOneThatFailsLeavesNone) {
  VerificationRig rig;
  // Half the scratch file is written before the disk fills; posting must swallow the error and
  // remove the torn file.
  rig.harness.fileCalls.FailAt(test::FileCall::kWrite,
                               {.error = ENOSPC, .tear = test::Tear::kHalf});
  EXPECT_NO_THROW(PostSysOpNotice(rig.door, WrongFormatNotice(rig.door)));
  EXPECT_FALSE(rig.NoticeFileLeft());
  // A scratch file another node is still writing is not touched.
  rig.harness.WriteFile("C:\\ZARVIK\\ZVOTHER1", "another node's notice");
  PostSysOpNotice(rig.door, OutOfHoursNotice(rig.door));
  EXPECT_EQ(rig.harness.ReadFile("C:\\ZARVIK\\ZVOTHER1"), "another node's notice");
  ASSERT_EQ(rig.Messages().size(), 1u);
  EXPECT_EQ(rig.Messages()[0].subject, "No Callback Hours Enabled");
}

// Searches the 25 rows of the local screen, which hold the SysOp's error lines.
bool ShownLocally(const VerificationRig& rig, std::string_view text) {
  for (int row = 1; row <= 25; ++row) {
    if (rig.harness.LocalRow(row).find(text) != std::string::npos) {
      return true;
    }
  }
  return false;
}

// A notice whose scratch file cannot be made or written is lost like one the
// base refuses: reported with the real directory and the reason, on the local
// screen and in the log; the door goes on and the next notice is posted.
TEST(SysOpNoticeTest, ANoticeThatCannotBeWrittenIsReportedAndTheDoorGoesOn) {
  struct Case {
    const char* name;
    test::FileCall call;
    int error;
    bool homeIsCurrentDirectory;
    const char* reason;
  };
  const Case cases[] = {
      {"full disk", test::FileCall::kCreateUnique, ENOSPC, false, "disk full"},
      {"home not writable", test::FileCall::kCreateUnique, EACCES, false, "access denied"},
      {"current directory not writable", test::FileCall::kCreateUnique, EACCES, true,
       "access denied"},
      {"disk full while writing", test::FileCall::kWrite, ENOSPC, false, "disk full"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VerificationRig rig;
    std::string directory = rig.harness.HostPath("C:\\ZARVIK\\");
    // Drops the trailing backslash, since the report names the directory without one.
    directory.pop_back();
    if (c.homeIsCurrentDirectory) {
      // With no home path the scratch file goes in the current directory, and the report must name
      // that directory.
      rig.door.SetUpValues().caller.homePath.clear();
      directory = platform::CurrentDirectory();
    }
    rig.harness.fileCalls.FailAt(c.call, {.error = c.error, .tear = test::Tear::kHalf});
    EXPECT_NO_THROW(PostSysOpNotice(rig.door, WrongFormatNotice(rig.door)));
    // Healed before the next post, which must succeed.
    rig.harness.fileCalls.Heal();

    EXPECT_TRUE(rig.Messages().empty());
    EXPECT_FALSE(rig.NoticeFileLeft());
    const std::string logged =
        " - Unable to write msg to base: H001C:\\RA\\MSGBASE\\ (cannot write its "
        "text in " +
        directory + ": " + c.reason + ")\r\n";
    EXPECT_NE(rig.harness.LogText().find(logged), std::string::npos) << logged << "\n"
                                                                     << rig.harness.LogText();
    EXPECT_TRUE(ShownLocally(rig, "\xFA Unable to write msg to base: H001C:\\RA\\MSGBASE\\"));
    // The failure is shown on the local screen only, never sent to the caller.
    EXPECT_EQ(rig.harness.ToCaller().find("Unable"), std::string::npos);

    rig.door.SetUpValues().caller.homePath = "C:\\ZARVIK\\";
    PostSysOpNotice(rig.door, OutOfHoursNotice(rig.door));
    EXPECT_EQ(rig.Messages().size(), 1u);
  }
}

TEST(SysOpNoticeTest, WhatTheCallerWaitsForIsSentBeforeALockRetryWaits) {
  VerificationRig rig;
  Say(rig.door, " Scanning Userfile ...");
  // Say buffers its text; nothing reaches the caller until the lock-retry hook flushes it.
  EXPECT_FALSE(
      test::DoorHarness::WithoutAnsi(rig.harness.line.ToCaller()).find("Scanning Userfile") !=
      std::string::npos);
  DoorPostingContext(rig.door).bases.beforeWait();
  EXPECT_TRUE(
      test::DoorHarness::WithoutAnsi(rig.harness.line.ToCaller()).find("Scanning Userfile") !=
      std::string::npos);
}

TEST(SysOpNoticeTest, ANoticeThatCannotBePostedIsStillDeleted) {
  VerificationRig rig;
  // The base cannot be opened, yet the scratch file is still deleted and the error is shown
  // locally only.
  rig.config.SetMsgBasePath("C:\\NOWHERE\\MSGBASE\\");
  PostSysOpNotice(rig.door, WrongFormatNotice(rig.door));
  EXPECT_FALSE(rig.NoticeFileLeft());
  bool shown = false;
  for (int row = 1; row <= 25; ++row) {
    shown = shown || rig.harness.LocalRow(row).find("Unable to open msg base") != std::string::npos;
  }
  EXPECT_TRUE(shown);
  EXPECT_TRUE(rig.harness.ToCaller().find("Unable") == std::string::npos);
}

}  // namespace
}  // namespace zvk
