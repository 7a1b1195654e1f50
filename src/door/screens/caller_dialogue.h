// How the door talks to the caller (and the local screen at once): lines in
// class colours, empty lines, prompts that leave the cursor after them, the
// wait for a key, and yes/no questions. Every caller screen is written with
// these, so a screen reads as the dialogue it holds.
#pragma once

#include <cstdint>
#include <string_view>

#include "door/startup/door_context.h"

namespace zvk {

// The text in class colours (80 columns at most), then a line end.
void Say(Door& door, std::string_view text);
// Say, then an empty line.
void SayPlus(Door& door, std::string_view text);
// The text in class colours; the cursor stays after it.
void Ask(Door& door, std::string_view text);
// count empty lines.
void EmptyLines(Door& door, int count = 1);
// Two empty lines, the space before a new part of a screen.
void Gap(Door& door);

// One key from the local keyboard or the caller.
std::uint8_t WaitAnyKey(Door& door);
// Ask, then one key from either side, which is returned.
std::uint8_t PromptKey(Door& door, std::string_view prompt);

// What Esc answers to a yes/no question.
enum class EscapeMeans { kNo, kYes };

// YES and NO in a horizontal menu at the cursor; true for YES, and for Esc
// when escape says so.
bool AnswerYesNo(Door& door, EscapeMeans escape);
// Ask the question, then AnswerYesNo.
bool AskYesNo(Door& door, std::string_view question, EscapeMeans escape);

}  // namespace zvk
