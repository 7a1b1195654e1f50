/*
 * Drives the online tutorial with a scripted caller. DoorHarness types each queued answer when its
 * prompt text appears. Run returns nullopt when the door code returned, and 0 when the caller hung
 * up. The tests check the exact screen text, the acceptance of ATA in any case, where the hint
 * appears, the log line, and the TUTOR1 and TUTOR2 files that replace the built-in screens.
 * ThroughTheDirections and RunTutorial hold the setup that the cases share.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "door/screens/main_flow.h"
#include "door/screens/tutorial.h"
#include "door/support/door_harness.h"

namespace zvk {
namespace {

using test::DoorHarness;

// Prompt texts the harness waits for before it types the next queued answer; each must match what
// the tutorial prints.
constexpr char kFirstPrompt[] = "Press a key to continue .. ";
constexpr char kSecondPrompt[] = "Let's practise now .. ";
constexpr char kDirectedCue[] = "Type in ATA and press ENTER ...";
constexpr char kDirectedRetry[] =
    " Sorry, that's not correct. Let's try it again. Press a key ... ";
constexpr char kUndirected[] = "Let's try that again without directions.";
// The undirected practice shows two RING lines with a blank line between them, and then waits for
// input.
constexpr char kRings[] = "RING\r\n\r\nRING";
constexpr char kPressAKey[] = " Press a key ... ";
constexpr char kHint[] = " Big Hint: ATA";

// Each search resumes one character after the previous match, so overlapping matches count: "aaa"
// holds "aa" twice.
std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// The caller reads both screens and gets the directed practice right at once.
void ThroughTheDirections(DoorHarness& harness) {
  // The answers are queued in the order the screens come; the directed practice is answered right
  // the first time.
  harness.CallerAnswers(kFirstPrompt, "x");
  harness.CallerAnswers(kSecondPrompt, "x");
  harness.CallerAnswers(kDirectedCue, "ATA\r");
  harness.CallerAnswers(kUndirected, "x");
}

// Runs the tutorial; end keeps what the caller chose when it returns.
std::optional<int> RunTutorial(DoorHarness& harness, TutorialEnd* end = nullptr) {
  // end is written only when the tutorial returns. When the caller hangs up, end keeps the value
  // the test put there.
  return harness.Run([&] {
    const TutorialEnd chosen = OnlineTutorial(harness.door);
    if (end != nullptr) {
      *end = chosen;
    }
  });
}

// The script answers "ata1" wrong once in the directed practice, then "AtA" right. In the
// undirected practice it answers "ATH" three times and then "ata".
TEST(OnlineTutorialTest, WalksThroughBothPracticesAndReturnsToTheMenu) {
  DoorHarness harness;
  TutorialEnd end = TutorialEnd::kBeginVerification;
  harness.CallerAnswers(kFirstPrompt, "x");
  harness.CallerAnswers(kSecondPrompt, "x");
  harness.CallerAnswers(kDirectedCue, "ata1\r");
  harness.CallerAnswers(kDirectedRetry, "x");
  harness.CallerAnswers(kDirectedCue, "AtA\r");
  harness.CallerAnswers(kUndirected, "x");
  for (int wrong = 1; wrong <= 3; ++wrong) {
    harness.CallerAnswers(kRings, "ATH\r");
    harness.CallerAnswers(kPressAKey, "x");
  }
  harness.CallerAnswers(kRings, "ata\r");
  harness.CallerAnswers("(Return To Menu)", "r");

  EXPECT_EQ(RunTutorial(harness, &end), std::nullopt);

  EXPECT_EQ(end, TutorialEnd::kReturnToMenu);
  const std::string shown = harness.CallerPlainText();
  // Once with directions, twice without (the same words, without the hint).
  EXPECT_EQ(Count(shown, kDirectedRetry), 3u);
  EXPECT_EQ(Count(shown, " Sorry, that's not correct. Let's try it again."), 4u);
  // The hint comes with the third wrong answer, not before.
  EXPECT_EQ(Count(shown, kHint), 1u);
  const std::string sorry = " Sorry, that's not correct. Let's try it again.";
  const std::size_t thirdWrong = shown.rfind(sorry);
  // Searching backwards from just before the last apology finds the one for the second undirected
  // mistake.
  const std::size_t secondWrong = shown.rfind(sorry, thirdWrong - 1);
  // 17 is the length of kPressAKey, so the second mistake shows the apology followed directly by
  // the prompt.
  EXPECT_EQ(shown.substr(secondWrong, sorry.size() + 17), sorry + kPressAKey);
  // 37 = 2 + 14 (kHint) + 4 + 17 (kPressAKey): the third mistake puts the hint on its own line,
  // followed by a blank line, before the prompt.
  EXPECT_EQ(shown.substr(thirdWrong, sorry.size() + 37),
            sorry + "\r\n" + kHint + "\r\n\r\n" + kPressAKey);
  EXPECT_NE(shown.find(" You're now ready to attempt the actual verification!\r\n"
                       " Would you like to: "),
            std::string::npos);
  // The tutorial's log line is the last thing in the log once it has run through.
  EXPECT_TRUE(harness.LogText().ends_with(" - User ran online tutorial\r\n"));
}

TEST(OnlineTutorialTest, BeginsTheVerificationWhenAsked) {
  // Both "b" and a bare Enter at the closing question begin the verification.
  for (const std::string choice : {"b", "\r"}) {
    DoorHarness harness;
    TutorialEnd end = TutorialEnd::kReturnToMenu;
    ThroughTheDirections(harness);
    harness.CallerAnswers(kRings, "ATA\r");
    harness.CallerAnswers(" Would you like to: ", choice);

    EXPECT_EQ(RunTutorial(harness, &end), std::nullopt);
    EXPECT_EQ(end, TutorialEnd::kBeginVerification);
  }
}

// At the main menu "o" opens the tutorial, and the same menu then comes back and takes "q". The
// injected Verification counts how often the menu runs it: once after "b", never after "r".
TEST(OnlineTutorialTest, TheMainMenuRunsTheVerificationOnlyWhenTheCallerBegins) {
  struct Case {
    const char* choice;
    int verifications;
  };
  for (const Case c : {Case{"b", 1}, Case{"r", 0}}) {
    SCOPED_TRACE(c.choice);
    DoorHarness harness;
    int verifications = 0;
    const Verification countVerifications = [&](Door&) { ++verifications; };
    harness.CallerAnswers("Quit Program", "o");
    ThroughTheDirections(harness);
    harness.CallerAnswers(kRings, "ATA\r");
    harness.CallerAnswers(" Would you like to: ", c.choice);
    harness.CallerAnswers("Quit Program", "q");

    EXPECT_EQ(harness.Run([&] { MainMenu(harness.door, countVerifications); }), std::nullopt);
    EXPECT_EQ(verifications, c.verifications);
  }
}

TEST(OnlineTutorialTest, ReturnsToTheMenuOnEscape) {
  DoorHarness harness;
  TutorialEnd end = TutorialEnd::kBeginVerification;
  ThroughTheDirections(harness);
  harness.CallerAnswers(kRings, "ATA\r");
  // Escape at the closing question counts as a return to the menu.
  harness.CallerAnswers(" Would you like to: ", "\x1B\x1B");

  EXPECT_EQ(RunTutorial(harness, &end), std::nullopt);
  EXPECT_EQ(end, TutorialEnd::kReturnToMenu);
}

struct AnswerCase {
  std::string typed;
  bool accepted;
};

// Found by argument-dependent lookup, so each case shows its typed text quoted, control bytes
// included.
void PrintTo(const AnswerCase& c, std::ostream* out) {
  *out << testing::PrintToString(c.typed);
}

class TutorialAnswerTest : public testing::TestWithParam<AnswerCase> {};

TEST_P(TutorialAnswerTest, AcceptsAtaInAnyCaseAndNothingElse) {
  DoorHarness harness;
  harness.CallerAnswers(kFirstPrompt, "x");
  harness.CallerAnswers(kSecondPrompt, "x");
  harness.CallerAnswers(kDirectedCue, GetParam().typed + "\r");
  // The harness hangs up after whichever screen should come next, so every case ends with exit 0
  // and only the shown text tells the cases apart.
  harness.CallerHangsUpAfter(GetParam().accepted ? kUndirected : kDirectedRetry);

  EXPECT_EQ(RunTutorial(harness), 0);

  const std::string shown = harness.CallerPlainText();
  EXPECT_EQ(shown.find(kDirectedRetry) != std::string::npos, !GetParam().accepted);
  EXPECT_EQ(shown.find(kUndirected) != std::string::npos, GetParam().accepted);
}

// The answer is not trimmed: a leading space or an extra character fails. Backspace edits the
// line: "ATA\b" leaves AT and fails, and "ATX\bA" leaves ATA and passes.
INSTANTIATE_TEST_SUITE_P(Answers, TutorialAnswerTest,
                         testing::Values(AnswerCase{"ata", true}, AnswerCase{"AtA", true},
                                         AnswerCase{"ATA", true}, AnswerCase{" ATA", false},
                                         AnswerCase{"ATA1", false}, AnswerCase{"", false},
                                         AnswerCase{"ATA\b", false}, AnswerCase{"ATX\bA", true}));

// The caller drops at the very first prompt, yet the log line is there, so it is written before
// the first screen.
TEST(OnlineTutorialTest, WritesItsLogLineFirstEvenWhenTheCallerDrops) {
  DoorHarness harness;
  harness.CallerHangsUpAfter(kFirstPrompt);

  EXPECT_EQ(RunTutorial(harness), 0);

  EXPECT_NE(harness.LogText().find(" - User ran online tutorial\r\n"), std::string::npos);
}

// 79 copies of byte 0xC4, then CR LF, the line above and below the header.
std::string Rule() {
  return std::string(79, '\xC4') + "\r\n";
}

// The version line is padded with 25 spaces between the two rules.
std::string Header() {
  return Rule() + " Zarvik v0.50 " + std::string(25, ' ') + "\r\n" + Rule();
}

TEST(OnlineTutorialTest, ShowsTheBuiltInScreensWordForWord) {
  DoorHarness harness;
  harness.CallerAnswers(kFirstPrompt, "x");
  harness.CallerHangsUpAfter(kSecondPrompt);

  // The hang-up's exit code is not checked; only the text shown is.
  RunTutorial(harness);

  const std::string first =
      "     Before you become a validated user on this BBS, we require that\r\n"
      "     at least one of your phone numbers supplied to us, is a valid number.\r\n"
      "     This is a way to guarantee there were no typing errors, or\r\n"
      "     misunderstandings, when you entered your number. This is what Zarvik\r\n"
      "     is designed to do.\r\n"
      "\r\n"
      "     To ensure we have your correct number, Zarvik is going to call\r\n"
      "     your computer back at one of the supplied numbers. You will have a\r\n"
      "     choice of which number later in this program. Not to worry though,\r\n"
      "     this procedure is quite simple and quick, so no significant time\r\n"
      "     losses will be incurred.\r\n"
      "\r\n"
      "     We are now going to walk you through the entire process so that\r\n"
      "     you know what to expect and what is expected of you.\r\n"
      "\r\n"
      "     Remember, this is not a true verification! In order to actually be\r\n"
      "     verified, you must return to the main menu and select\r\n"
      "     \"Call Back Verification\".  Press a key to continue .. ";
  const std::string second =
      "   When you begin the true verification process, You will be asked which\r\n"
      "   of the numbers you supplied, is to be used by Zarvik. Highlight the\r\n"
      "   number you wish to be called back on, and press ENTER.\r\n"
      "   In the next step, Zarvik will check to see whether or not this number\r\n"
      "   is a local call from here or not. Some systems will automatically upgrade\r\n"
      "   a long distance caller. Once Zarvik has verified it can return your call,\r\n"
      "   you will see a screen that will ask you if the number you chose to be \r\n"
      "   called back on looks correct.\r\n"
      "\r\n"
      "   In the next step, Zarvik will give you a quick description of how to\r\n"
      "   answer the call with your computer when the BBS calls back. It will ask\r\n"
      "   if you understand the procedure, and ask you if you wish to continue.\r\n"
      "   Zarvik will then disconnect, and you will see a \"NO CARRIER\" appear on\r\n"
      "   your screen. After a few seconds, a \"RING\" should appear.\r\n"
      "\r\n"
      "   Once you see this, type in ATA and press ENTER. Some will not see what they\r\n"
      "   type, but this shouldn't be a problem for most. Once the ATA command has\r\n"
      "   been sent (Which will instruct your modem to answer), an attempt will be\r\n"
      "   made to connect the two systems. Let's practise now .. ";
  // The plain text is compared from its first byte: header, blank line, first screen, then the
  // same header again before the second screen.
  EXPECT_EQ(harness.CallerPlainText(), Header() + "\r\n" + first + Header() + "\r\n" + second);
}

TEST(OnlineTutorialTest, ShowsThePracticeScreensWordForWord) {
  DoorHarness harness;
  harness.CallerAnswers(kFirstPrompt, "x");
  harness.CallerAnswers(kSecondPrompt, "x");
  harness.CallerAnswers(kDirectedCue, "ATA\r");
  harness.CallerAnswers(kUndirected, "x");
  harness.CallerAnswers(kRings, "no\r");
  harness.CallerHangsUpAfter(kPressAKey);

  RunTutorial(harness);

  const std::string shown = harness.CallerPlainText();
  // The directed practice echoes the caller's ATA between blank lines before it praises the
  // answer.
  const std::string directed =
      Header() + "\r\n" +
      " When Zarvik terminates the connection, you should see this:\r\n\r\n"
      "NO CARRIER\r\n\r\n"
      " After a few seconds have passed, Zarvik will call you, and this will appear:\r\n\r\n"
      "RING\r\n\r\n"
      "RING\r\n\r\n"
      " When you see this, type in ATA and press ENTER once ONLY.\r\n"
      " Please do this now. Type in ATA and press ENTER ...\r\n\r\n"
      "ATA\r\n\r\n"
      " That's all there is to it.  Let's try that again without directions.\r\n"
      " Press a key ... ";
  // The undirected practice repeats the screen without the explanations and echoes the wrong "no"
  // before the apology.
  const std::string undirected = Header() +
                                 "\r\n\r\n"
                                 "NO CARRIER\r\n\r\n"
                                 "RING\r\n\r\n"
                                 "RING\r\n\r\n"
                                 "no\r\n\r\n"
                                 " Sorry, that's not correct. Let's try it again. Press a key ... ";
  // The comparison starts at the directed practice's header, which the built-in screens before it
  // do not contain.
  const std::size_t start = shown.find(Header() + "\r\n When Zarvik");
  ASSERT_NE(start, std::string::npos);
  EXPECT_EQ(shown.substr(start), directed + undirected);
}

// Both files exist. For the harness's default caller the .ANS one is shown, and its colour code
// drops out of the plain text. The built-in "Press a key" prompt goes with the built-in text, so
// nothing stands between the file's text and the next header.
TEST(OnlineTutorialTest, AFirstScreenFileReplacesTheTextAndItsPrompt) {
  DoorHarness harness;
  harness.WriteFile("C:\\ZARVIK\\TUTOR1.ANS", "\x1B[1;32mMy own first screen\r\n");
  harness.WriteFile("C:\\ZARVIK\\TUTOR1.ASC", "Plain first screen\r\n");
  harness.CallerHangsUpAfter(kSecondPrompt);

  EXPECT_EQ(RunTutorial(harness), 0);

  const std::string shown = harness.CallerPlainText();
  EXPECT_EQ(shown.substr(0, shown.find("   When you begin")),
            Header() + "\r\nMy own first screen\r\n" + Header() + "\r\n");
}

// A caller without ANSI gets the .ASC file. The text is compared up to the directed practice,
// whose cue line starts with " When Zarvik".
TEST(OnlineTutorialTest, ASecondScreenFileReplacesTheTextAndItsPrompt) {
  DoorHarness harness({.ansiCaller = false});
  harness.WriteFile("C:\\ZARVIK\\TUTOR2.ASC", "Plain second screen\r\n");
  harness.CallerAnswers(kFirstPrompt, "x");
  harness.CallerHangsUpAfter(kDirectedCue);

  EXPECT_EQ(RunTutorial(harness), 0);

  const std::string shown = harness.CallerPlainText();
  // sizeof counts the terminating NUL, hence the - 1.
  const std::string afterFirst = shown.substr(shown.find(kFirstPrompt) + sizeof kFirstPrompt - 1);
  EXPECT_EQ(afterFirst.substr(0, afterFirst.find(" When Zarvik")),
            Header() + "\r\nPlain second screen\r\n" + Header() + "\r\n");
}

}  // namespace
}  // namespace zvk
