// The colour pickers' lists: 15 foreground colours (Blue..White) or 8
// backgrounds (Blue..LightGray, then Black), and how a stored colour number
// and a list position map onto each other.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zvk::config {

enum class ColourKind { kForeground, kBackground };

int ColourListLength(ColourKind kind);
std::vector<std::string> ColourNames(ColourKind kind);
// The colour number position 1..length stands for: the position itself,
// except the background list's "Black", position 8, which is 0.
std::uint16_t ColourOfPosition(ColourKind kind, int position);
// Where the picker's bar starts for a stored colour. A value the list cannot
// hold (only a file written by other means has one) starts on the nearest
// sensible line: a bright background 9..15 on its dark twin (colour - 8),
// anything else on the first line.
int PickerPosition(ColourKind kind, std::uint16_t colour);

}  // namespace zvk::config
