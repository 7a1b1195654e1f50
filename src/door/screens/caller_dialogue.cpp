/*
 * Wraps the console printing helpers into the door's dialogue vocabulary. Say and Ask both go
 * through StyledPrint at the fixed 80-column width, and they differ only in whether a line end
 * follows. The key and yes/no helpers build on Ask, so a prompt leaves the cursor where the answer
 * is read.
 */
#include "door/screens/caller_dialogue.h"

#include "console/console.h"
#include "door/screens/prompts.h"
#include "door/screens/screens.h"

namespace zvk {
namespace {

constexpr int kLineWidth = 80;
// These are the item numbers given to SetMenuItem and compared with ChoiceMenu's result; the
// switch below treats 0 as Esc.
enum YesNoItem { kEscaped = 0, kYes = 1, kNo = 2 };

}  // namespace

void Say(Door& door, std::string_view text) {
  StyledPrint(door, text, kLineWidth);
  PrintLine(door, "");
}

void SayPlus(Door& door, std::string_view text) {
  Say(door, text);
  EmptyLines(door);
}

void Ask(Door& door, std::string_view text) {
  StyledPrint(door, text, kLineWidth);
}

void EmptyLines(Door& door, int count) {
  for (int i = 0; i < count; ++i) {
    PrintLine(door, "");
  }
}

void Gap(Door& door) {
  EmptyLines(door, 2);
}

std::uint8_t WaitAnyKey(Door& door) {
  return door.io.console.WaitKey(true, true);
}

std::uint8_t PromptKey(Door& door, std::string_view prompt) {
  Ask(door, prompt);
  return WaitAnyKey(door);
}

bool AnswerYesNo(Door& door, EscapeMeans escape) {
  SetMenuItem(door, kYes, "YES", 'Y');
  SetMenuItem(door, kNo, "NO", 'N');
  switch (ChoiceMenu(door, 2, false)) {
    case kYes:
      return true;
    case kEscaped:
      return escape == EscapeMeans::kYes;
    default:
      return false;
  }
}

bool AskYesNo(Door& door, std::string_view question, EscapeMeans escape) {
  Ask(door, question);
  return AnswerYesNo(door, escape);
}

}  // namespace zvk
