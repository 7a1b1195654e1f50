/*
 * Walks a caller through what a call-back looks like on their own terminal and has them practise
 * answering it. OnlineTutorial logs the run, shows two explanation screens, each from a configured
 * display file when it exists or else from built-in text, then runs two practice loops that return
 * only once the caller types ATA, and finally asks whether to begin the real verification. Output
 * goes through small helpers that print styled text within 80 columns and add the empty lines
 * between lines.
 */
#include "door/tutorial.h"

#include <string>
#include <string_view>

#include "door/display_file.h"
#include "door/page_header.h"
#include "door/prompts.h"
#include "door/screens.h"
#include "shared/text_helpers.h"

namespace zvk {
namespace {

constexpr int kTextWidth = 80;
// Answers are read up to ten characters.
constexpr int kLongestAnswer = 10;
// The first screen's display file is shown with a page length of 24; the second is passed 0.
constexpr int kFirstPageLength = 24;
// In the practice without directions, the hint appears from the third wrong answer on.
constexpr int kHintFromAttempt = 3;
constexpr std::uint16_t kAnswerColour = 7;
const std::string kName = kProgramName;

void EmptyLine(Door& door) {
  PrintLine(door, "");
}

// StyledPrint writes the text within 80 columns and the empty print after it ends the line, so
// each Line is one screen line.
void Line(Door& door, std::string_view text) {
  StyledPrint(door, text, kTextWidth);
  EmptyLine(door);
}

// A line and an empty line after it.
void LinePlus(Door& door, std::string_view text) {
  Line(door, text);
  EmptyLine(door);
}

void Header(Door& door) {
  PageHeader(door);
  EmptyLine(door);
}

void Wait(Door& door, int seconds) {
  door.io.console.WaitSeconds(seconds);
}

void FirstScreen(Door& door) {
  Header(door);
  const std::string screen = DisplayFileName(door, door.config.Tutor1Screen());
  // A display file named by Tutor1Screen replaces the whole built-in text below, including its
  // closing key prompt.
  if (DisplayFileExists(door, screen)) {
    DisplayFile(door, screen, kFirstPageLength);
    return;
  }
  Line(door, "     Before you become a validated user on this BBS, we require that");
  Line(door, "     at least one of your phone numbers supplied to us, is a valid number.");
  Line(door, "     This is a way to guarantee there were no typing errors, or");
  Line(door, "     misunderstandings, when you entered your number. This is what " + kName);
  LinePlus(door, "     is designed to do.");
  Line(door, "     To ensure we have your correct number, " + kName + " is going to call");
  Line(door, "     your computer back at one of the supplied numbers. You will have a");
  Line(door, "     choice of which number later in this program. Not to worry though,");
  Line(door, "     this procedure is quite simple and quick, so no significant time");
  LinePlus(door, "     losses will be incurred.");
  Line(door, "     We are now going to walk you through the entire process so that");
  LinePlus(door, "     you know what to expect and what is expected of you.");
  Line(door, "     Remember, this is not a true verification! In order to actually be");
  Line(door, "     verified, you must return to the main menu and select");
  PromptKey(door, "     \"Call Back Verification\".  Press a key to continue .. ");
}

void SecondScreen(Door& door) {
  Header(door);
  const std::string screen = DisplayFileName(door, door.config.Tutor2Screen());
  // As on the first screen, an existing display file replaces the built-in text and its key
  // prompt.
  if (DisplayFileExists(door, screen)) {
    DisplayFile(door, screen, 0);
    return;
  }
  Line(door, "   When you begin the true verification process, You will be asked which");
  Line(door, "   of the numbers you supplied, is to be used by " + kName + ". Highlight the");
  Line(door, "   number you wish to be called back on, and press ENTER.");
  Line(door, "   In the next step, " + kName + " will check to see whether or not this number");
  Line(door, "   is a local call from here or not. Some systems will automatically upgrade");
  Line(door, "   a long distance caller. Once " + kName + " has verified it can return your call,");
  Line(door, "   you will see a screen that will ask you if the number you chose to be ");
  LinePlus(door, "   called back on looks correct.");
  Line(door, "   In the next step, " + kName + " will give you a quick description of how to");
  Line(door, "   answer the call with your computer when the BBS calls back. It will ask");
  Line(door, "   if you understand the procedure, and ask you if you wish to continue.");
  Line(door, "   " + kName + " will then disconnect, and you will see a \"NO CARRIER\" appear on");
  LinePlus(door, "   your screen. After a few seconds, a \"RING\" should appear.");
  Line(door, "   Once you see this, type in ATA and press ENTER. Some will not see what they");
  Line(door, "   type, but this shouldn't be a problem for most. Once the ATA command has");
  Line(door, "   been sent (Which will instruct your modem to answer), an attempt will be");
  PromptKey(door, "   made to connect the two systems. Let's practise now .. ");
}

// Two RING lines two seconds apart, as the modem would show them.
void ShowRings(Door& door) {
  LinePlus(door, "RING");
  Wait(door, 2);
  LinePlus(door, "RING");
  Wait(door, 2);
}

// The caller's answer, followed by two empty lines; true when it is ATA in
// any case, with nothing before or after it.
bool AnswerIsAta(Door& door) {
  SetColour(door, kAnswerColour);
  CheckCarrier(door);
  const std::string answer = door.io.console.ConsoleReadLine(kLongestAnswer, false);
  EmptyLine(door);
  EmptyLine(door);
  // Nothing is trimmed, so only exact ATA passes after upper-casing: "ata" and "AtA" do, " ATA"
  // and "ATA " do not.
  return UpperCase(answer) == "ATA";
}

// Repeats the whole directed demonstration, header included, until an answer passes; there is no
// limit on attempts.
void PracticeWithDirections(Door& door) {
  while (true) {
    Header(door);
    LinePlus(door, " When " + kName + " terminates the connection, you should see this:");
    Wait(door, 2);
    LinePlus(door, "NO CARRIER");
    LinePlus(door, " After a few seconds have passed, " + kName +
                       " will call you, and this will appear:");
    Wait(door, 3);
    ShowRings(door);
    Line(door, " When you see this, type in ATA and press ENTER once ONLY.");
    LinePlus(door, " Please do this now. Type in ATA and press ENTER ...");
    if (AnswerIsAta(door)) {
      return;
    }
    PromptKey(door, " Sorry, that's not correct. Let's try it again. Press a key ... ");
  }
}

void PracticeWithoutDirections(Door& door) {
  // attempt counts wrong answers from 1; when attempt is 3 or more, the hint line is added before
  // the key prompt.
  for (int attempt = 1;; ++attempt) {
    PageHeader(door);
    EmptyLine(door);
    EmptyLine(door);
    Wait(door, 2);
    LinePlus(door, "NO CARRIER");
    Wait(door, 3);
    ShowRings(door);
    if (AnswerIsAta(door)) {
      return;
    }
    StyledPrint(door, " Sorry, that's not correct. Let's try it again.", kTextWidth);
    if (attempt >= kHintFromAttempt) {
      EmptyLine(door);
      LinePlus(door, " Big Hint: ATA");
    }
    PromptKey(door, " Press a key ... ");
  }
}

bool WantsToBegin(Door& door) {
  Line(door, " You're now ready to attempt the actual verification!");
  StyledPrint(door, " Would you like to: ", kTextWidth);
  SetMenuItem(door, 1, "Begin Verification", 'B');
  SetMenuItem(door, 2, "Return To Menu", 'R');
  // A result of 1 is the first item, Begin Verification; any other choice means a return to the
  // menu.
  return ChoiceMenu(door, 2, false) == 1;
}

}  // namespace

// The order is fixed: both screens, the directed practice, then the undirected one. Neither
// practice returns until ATA is typed, so the closing question is reached only after two correct
// answers.
TutorialEnd OnlineTutorial(Door& door) {
  door.log.LogLine(" - User ran online tutorial");
  FirstScreen(door);
  SecondScreen(door);
  PracticeWithDirections(door);
  Line(door, " That's all there is to it.  Let's try that again without directions.");
  PromptKey(door, " Press a key ... ");
  PracticeWithoutDirections(door);
  return WantsToBegin(door) ? TutorialEnd::kBeginVerification : TutorialEnd::kReturnToMenu;
}

}  // namespace zvk
