/*
 * Thin wrappers over StyledPrint and PrintLine that give every message to the caller one line
 * width and fixed spacing.
 */
#include "door/verify/caller_dialogue.h"

#include "door/screens.h"

namespace zvk {
namespace {

constexpr int kLineWidth = 80;

}  // namespace

void Say(Door& door, std::string_view text) {
  StyledPrint(door, text, kLineWidth);
  PrintLine(door, "");
}

// SayPlus ends with two line ends: the one from Say, then an empty line.
void SayPlus(Door& door, std::string_view text) {
  Say(door, text);
  PrintLine(door, "");
}

void Ask(Door& door, std::string_view text) {
  StyledPrint(door, text, kLineWidth);
}

void Gap(Door& door) {
  PrintLine(door, "");
  PrintLine(door, "");
}

std::uint8_t WaitAnyKey(Door& door) {
  return door.io.console.WaitKey(true, true);
}

}  // namespace zvk
