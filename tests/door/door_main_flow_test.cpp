/*
 * Tests the main menu, the goodbye screen and RunToTheEnd through DoorHarness. DoorHarness scripts
 * the caller's keys against text cues on the screen and runs door code. Run returns std::nullopt
 * when the code returns by itself, or the exit code when the door ends the run. The checks read
 * the caller's plain text, EXITINFO.BBS, the line's DTR and carrier, and the log's closing line.
 */
#include <gtest/gtest.h>

#include <string>

#include "door/records/exit_info.h"
#include "door/screens/main_flow.h"
#include "door/screens/session_end.h"
#include "door/support/door_harness.h"

namespace zvk {
namespace {

using test::DoorHarness;

// The menu's last item, shown when it waits for a choice; the scripted answers are keyed to it.
constexpr char kMenuCue[] = "Quit Program";
const std::string kExitInfo = "C:\\RA\\EXITINFO.BBS";
// For menus that never reach the verification.
const Verification kNoVerification = [](Door&) {};

// The search goes on from at + 1, so overlapping matches count too: "aa" is found 3 times in
// "aaaa".
std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++count;
  }
  return count;
}

// With neither unverified toggle set, q leaves MainMenu without asking "Are you sure?" and without
// touching EXITINFO.BBS.
TEST(MainMenuTest, QuitWithoutTheUnverifiedTogglesReturnsAtOnce) {
  DoorHarness board;
  const std::string exitInfo = board.ReadFile(kExitInfo);
  board.CallerAnswers(kMenuCue, "q");
  EXPECT_EQ(board.Run([&] { MainMenu(board.door, kNoVerification); }), std::nullopt);
  EXPECT_EQ(board.CallerPlainText().find("Are you sure?"), std::string::npos);
  EXPECT_EQ(board.ReadFile(kExitInfo), exitInfo);
}

TEST(MainMenuTest, ConfirmedQuitLocksOutOnlyWithTheLockoutToggle) {
  struct Case {
    bool logoff;
    bool lockout;
    bool lockedOut;
  };
  // Each case is a logoff toggle, a lockout toggle and the expected lockout. The lockout toggle
  // alone zeroes the security; with logoff set the caller is never locked out, even when the
  // lockout toggle is set too.
  for (const Case c :
       {Case{false, true, true}, Case{true, false, false}, Case{true, true, false}}) {
    SCOPED_TRACE(testing::Message() << "logoff " << c.logoff << " lockout " << c.lockout);
    DoorHarness board;
    board.door.SetUpValues().config.SetLogoffUnverified(c.logoff);
    board.door.SetUpValues().config.SetLockoutUnverified(c.lockout);
    const std::string before = board.ReadFile(kExitInfo);
    board.CallerAnswers(kMenuCue, "q");
    board.CallerAnswers("Are you sure?", "y");

    EXPECT_EQ(board.Run([&] { MainMenu(board.door, kNoVerification); }), 0);
    std::string expected = before;
    if (c.lockedOut) {
      // Lockout zeroes both bytes of the security field inside the user record of the EXITINFO.BBS
      // image. All other bytes must stay as they were.
      expected[ExitInfo::kUserOffset + user_field::kSecurity] = 0;
      expected[ExitInfo::kUserOffset + user_field::kSecurity + 1] = 0;
    }
    EXPECT_EQ(board.ReadFile(kExitInfo), expected);
    // The hang-up shows as DTR dropped or carrier lost; either one is enough.
    EXPECT_FALSE(board.line.Dtr() && board.line.Carrier()) << "the caller is hung up";
  }
}

TEST(MainMenuTest, NoToTheQuitQuestionAndEscapesShowTheMenuAgain) {
  DoorHarness board;
  board.door.SetUpValues().config.SetLockoutUnverified(true);
  const std::string before = board.ReadFile(kExitInfo);
  board.CallerAnswers(kMenuCue, "\x1b\x1b");  // escape in the menu
  board.CallerAnswers(kMenuCue, "q");
  board.CallerAnswers("Are you sure?", "n");
  board.CallerAnswers(kMenuCue, "q");
  board.CallerAnswers("Are you sure?", "\x1b\x1b");
  // After the last redraw the caller drops, which ends the run with 0. EXITINFO.BBS must stay
  // unchanged, even with lockout on.
  board.CallerHangsUpAfter(kMenuCue);

  EXPECT_EQ(board.Run([&] { MainMenu(board.door, kNoVerification); }),
            0);  // ended by the lost carrier
  // The escape in the menu redraws only the items; the two answers to the
  // quit question start over from the page header.
  EXPECT_EQ(Count(board.CallerPlainText(), "Main Menu - Make A Choice"), 3u);
  EXPECT_EQ(board.ReadFile(kExitInfo), before);
}

// Each entry returns to the menu with its header. c runs the verification once, and p shows the
// program information until Enter. With the first drawing, that gives three headers.
TEST(MainMenuTest, EntriesRunTheirScreensAndComeBack) {
  DoorHarness board;
  int verifications = 0;
  const Verification countVerifications = [&](Door&) { ++verifications; };
  board.CallerAnswers(kMenuCue, "c");
  board.CallerAnswers(kMenuCue, "p");
  board.CallerAnswers("Press Enter To Continue", "\r");
  board.CallerAnswers(kMenuCue, "q");
  EXPECT_EQ(board.Run([&] { MainMenu(board.door, countVerifications); }), std::nullopt);
  EXPECT_EQ(verifications, 1);
  const std::string seen = board.CallerPlainText();
  EXPECT_NE(seen.find("Released: Saturday, January 20th, '96"), std::string::npos);
  EXPECT_EQ(Count(seen, "Main Menu - Make A Choice"), 3u);
}

TEST(GoodbyeScreenTest, ThanksTheCallerAndClearsTheLocalScreen) {
  DoorHarness board;
  EXPECT_EQ(board.Run([&] { GoodbyeScreen(board.door); }), std::nullopt);
  const std::string seen = board.CallerPlainText();
  EXPECT_NE(seen.find("Thank You For Using Zarvik v0.50 "), std::string::npos);
  EXPECT_NE(seen.find("For RemoteAccess v2.0x/ProBoard v2.xx"), std::string::npos);
  // Row 10 of the local screen is empty once the goodbye screen has cleared it.
  EXPECT_EQ(board.LocalRow(10), "");
}

}  // namespace
}  // namespace zvk

namespace zvk {
namespace {

// The text after the last "- Run ended: " of the log, up to its line end.
std::string ClosingOf(const std::string& log) {
  const std::size_t at = log.rfind(" - Run ended: ");
  // rfind picks the last closing in the log. If the line has no CR LF, find returns npos and npos
  // - at keeps the rest of the text.
  return at == std::string::npos ? std::string() : log.substr(at, log.find("\r\n", at) - at);
}

// The ends the console decides at a key wait reach the log's closing line
// through the door's way out, with the step the run was at.
TEST(RunToTheEndTest, TheConsolesEndsBecomeTheClosingLine) {
  struct Case {
    const char* name;
    int minutesLeft;
    std::function<void(DoorHarness&)> arrange;
    std::string closing;
  };
  // Only the lost carrier names the step, main menu, because the hang-up happens at 1000 ms while
  // the menu waits. Two minutes left with zero inactivity minutes ends on the time limit. A silent
  // caller with 60 minutes ends on the inactivity time-out. q ends through RecordEnding with
  // kQuit.
  const Case cases[] = {
      {"caller gone", 60, [](DoorHarness& board) { board.CallerHangsUpAt(1000); },
       " - Run ended: lost carrier; at: main menu; caller: \"John Smith\""},
      {"time used up", 2,
       [](DoorHarness& board) { board.door.SetUpValues().caller.inactivityMinutes = 0; },
       " - Run ended: time limit reached; caller: \"John Smith\""},
      {"caller silent", 60, [](DoorHarness&) {},
       " - Run ended: inactivity time-out; caller: \"John Smith\""},
      {"caller quits", 60, [](DoorHarness& board) { board.CallerAnswers(kMenuCue, "q"); },
       " - Run ended: caller quit; caller: \"John Smith\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::DoorHarnessOptions options;
    options.minutesLeft = c.minutesLeft;
    DoorHarness board(options);
    c.arrange(board);
    EXPECT_EQ(board.Run([&] {
      RunToTheEnd(board.door, [&] {
        MainMenu(board.door, kNoVerification);
        RecordEnding(board.door, RunOutcome::Simple(RunEnd::kQuit));
        ExitWithGoodbye(board.door);
      });
    }),
              0);
    const std::string log = board.LogText();
    EXPECT_EQ(ClosingOf(log), c.closing) << log;
    EXPECT_EQ(Count(log, " - Run ended: "), 1u) << log;
    // The closing line ends with the caller's quoted name. The empty line after it shows that the
    // run's log was closed.
    EXPECT_TRUE(log.ends_with("\"\r\n\r\n")) << log;
  }
}

}  // namespace
}  // namespace zvk
