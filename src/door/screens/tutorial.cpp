/*
 * Runs the call-back tutorial as a fixed sequence: two explanation screens, a practice round with
 * directions, one without, and then a two-item menu. Each explanation screen is replaced whole by
 * the SysOp's display file when that file exists. Both practice loops repeat until the caller's
 * answer is ATA, and each read checks the carrier first. The caller's menu choice becomes the
 * TutorialEnd the main menu acts on.
 */
#include "door/screens/tutorial.h"

#include <string>
#include <string_view>

#include "console/console.h"
#include "door/screens/caller_dialogue.h"
#include "door/screens/display_file.h"
#include "door/screens/page_header.h"
#include "door/screens/prompts.h"
#include "door/screens/screens.h"
#include "shared/text_helpers.h"

namespace zvk {
namespace {

// Longest answer ConsoleReadLine accepts.
constexpr int kLongestAnswer = 10;
constexpr int kFirstPageLength = 24;
// The hint shows after the third and every later failed try, not after the first two.
constexpr int kHintFromAttempt = 3;
// Attribute 7, light grey on black, for the caller's typed answer.
constexpr std::uint16_t kAnswerColour = 7;
const std::string kName = kProgramName;

void Header(Door& door) {
  PageHeader(door);
  EmptyLines(door);
}

void Wait(Door& door, int seconds) {
  door.io.console.WaitSeconds(seconds);
}

void FirstScreen(Door& door) {
  Header(door);
  const std::string screen = DisplayFileName(door, door.config.Tutor1Screen());
  // A display file replaces the whole built-in text, including its closing key prompt, so the
  // function returns straight after it.
  if (DisplayFileExists(door, screen)) {
    DisplayFile(door, screen, kFirstPageLength);
    return;
  }
  Say(door, "     Before you become a validated user on this BBS, we require that");
  Say(door, "     at least one of your phone numbers supplied to us, is a valid number.");
  Say(door, "     This is a way to guarantee there were no typing errors, or");
  Say(door, "     misunderstandings, when you entered your number. This is what " + kName);
  SayPlus(door, "     is designed to do.");
  Say(door, "     To ensure we have your correct number, " + kName + " is going to call");
  Say(door, "     your computer back at one of the supplied numbers. You will have a");
  Say(door, "     choice of which number later in this program. Not to worry though,");
  Say(door, "     this procedure is quite simple and quick, so no significant time");
  SayPlus(door, "     losses will be incurred.");
  Say(door, "     We are now going to walk you through the entire process so that");
  SayPlus(door, "     you know what to expect and what is expected of you.");
  Say(door, "     Remember, this is not a true verification! In order to actually be");
  Say(door, "     verified, you must return to the main menu and select");
  PromptKey(door, "     \"Call Back Verification\".  Press a key to continue .. ");
}

void SecondScreen(Door& door) {
  Header(door);
  const std::string screen = DisplayFileName(door, door.config.Tutor2Screen());
  // As on the first screen, the file, when present, is all that is shown.
  if (DisplayFileExists(door, screen)) {
    DisplayFile(door, screen, 0);
    return;
  }
  Say(door, "   When you begin the true verification process, You will be asked which");
  Say(door, "   of the numbers you supplied, is to be used by " + kName + ". Highlight the");
  Say(door, "   number you wish to be called back on, and press ENTER.");
  Say(door, "   In the next step, " + kName + " will check to see whether or not this number");
  Say(door, "   is a local call from here or not. Some systems will automatically upgrade");
  Say(door, "   a long distance caller. Once " + kName + " has verified it can return your call,");
  Say(door, "   you will see a screen that will ask you if the number you chose to be ");
  SayPlus(door, "   called back on looks correct.");
  Say(door, "   In the next step, " + kName + " will give you a quick description of how to");
  Say(door, "   answer the call with your computer when the BBS calls back. It will ask");
  Say(door, "   if you understand the procedure, and ask you if you wish to continue.");
  Say(door, "   " + kName + " will then disconnect, and you will see a \"NO CARRIER\" appear on");
  SayPlus(door, "   your screen. After a few seconds, a \"RING\" should appear.");
  Say(door, "   Once you see this, type in ATA and press ENTER. Some will not see what they");
  Say(door, "   type, but this shouldn't be a problem for most. Once the ATA command has");
  Say(door, "   been sent (Which will instruct your modem to answer), an attempt will be");
  PromptKey(door, "   made to connect the two systems. Let's practise now .. ");
}

// Two RINGs two seconds apart, four seconds in all.
void ShowRings(Door& door) {
  SayPlus(door, "RING");
  Wait(door, 2);
  SayPlus(door, "RING");
  Wait(door, 2);
}

// The caller's answer, followed by two empty lines; true when it is ATA in
// any case, with nothing before or after it.
bool AnswerIsAta(Door& door) {
  // The colour is set before the read so the caller's echo shows in it.
  SetColour(door, kAnswerColour);
  EndIfCarrierLost(door);
  const std::string answer = door.io.console.ConsoleReadLine(kLongestAnswer, false);
  Gap(door);
  // Only case is forgiven: ata and AtA pass, and any other text fails.
  return UpperCase(answer) == "ATA";
}

// No try limit; each wrong answer shows the whole directed sequence again under a fresh header.
void PracticeWithDirections(Door& door) {
  while (true) {
    Header(door);
    SayPlus(door, " When " + kName + " terminates the connection, you should see this:");
    Wait(door, 2);
    SayPlus(door, "NO CARRIER");
    SayPlus(door,
            " After a few seconds have passed, " + kName + " will call you, and this will appear:");
    Wait(door, 3);
    ShowRings(door);
    Say(door, " When you see this, type in ATA and press ENTER once ONLY.");
    SayPlus(door, " Please do this now. Type in ATA and press ENTER ...");
    if (AnswerIsAta(door)) {
      return;
    }
    PromptKey(door, " Sorry, that's not correct. Let's try it again. Press a key ... ");
  }
}

void PracticeWithoutDirections(Door& door) {
  for (int attempt = 1;; ++attempt) {
    // Only the page header and one gap here, not Header's empty lines, before the same NO CARRIER
    // and RING sequence.
    PageHeader(door);
    Gap(door);
    Wait(door, 2);
    SayPlus(door, "NO CARRIER");
    Wait(door, 3);
    ShowRings(door);
    if (AnswerIsAta(door)) {
      return;
    }
    Ask(door, " Sorry, that's not correct. Let's try it again.");
    if (attempt >= kHintFromAttempt) {
      EmptyLines(door);
      SayPlus(door, " Big Hint: ATA");
    }
    PromptKey(door, " Press a key ... ");
  }
}

bool WantsToBegin(Door& door) {
  Say(door, " You're now ready to attempt the actual verification!");
  Ask(door, " Would you like to: ");
  // The items are stored before ChoiceMenu reads them; the hot keys B and R pick them directly.
  SetMenuItem(door, 1, "Begin Verification", 'B');
  SetMenuItem(door, 2, "Return To Menu", 'R');
  // Esc returns 0, which counts as not beginning, the same as choosing item 2.
  return ChoiceMenu(door, 2, false) == 1;
}

}  // namespace

TutorialEnd OnlineTutorial(Door& door) {
  // Logged before anything is shown, so a run that ends during the tutorial is still logged.
  door.log.LogLine(" - User ran online tutorial");
  FirstScreen(door);
  SecondScreen(door);
  PracticeWithDirections(door);
  Say(door, " That's all there is to it.  Let's try that again without directions.");
  PromptKey(door, " Press a key ... ");
  PracticeWithoutDirections(door);
  return WantsToBegin(door) ? TutorialEnd::kBeginVerification : TutorialEnd::kReturnToMenu;
}

}  // namespace zvk
