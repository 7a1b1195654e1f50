// The menu bar on row 2, the pull-down and nested lists with their help
// lines, and the save prompt that Esc opens from a top-level pull-down.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "config/config_session.h"

namespace zvk::config {

struct MenuItem {
  std::string text;
  std::string help;
};

// Where a list is drawn: items from textColumn on rows firstRow..., the bar
// barWidth cells wide from barColumn.
struct ListPlace {
  int textColumn = 1;
  int firstRow = 1;
  int barColumn = 1;
  int barWidth = 1;
};

// White on Black items, LightCyan on Blue bar.
std::uint8_t ListNormalAttribute();
std::uint8_t ListBarAttribute();
// A menu box (rows top..bottom, columns left..right) with its shadow, frame
// Blue on Black, inside White on Black. The window becomes the whole screen.
void DrawMenuBox(ConfigSession& session, int top, int bottom, int left, int right);

// Row 2: the six titles in White on Blue, the current one in LightCyan on Cyan.
void MenuBar(ConfigSession& session);

// Runs a list. current is the item the bar starts on and follows Up and Down
// (wrapping). Enter or Space returns the current item. Esc returns 0 from a
// nested list and opens the save prompt from a top-level one. Left and Right
// in a top-level list move session.currentBarMenu (wrapping) and return 0;
// nested lists ignore them.
int MenuPullDown(ConfigSession& session, int& current, std::span<const MenuItem> items,
                 const ListPlace& place, bool nested);

// "Save Changes? (Y/n)": Y or Enter saves and ends the program through the exit
// screen, N ends it without saving, Esc puts the screen back and returns. A
// save that fails says why and returns as Esc does, the edits kept.
void SavePrompt(ConfigSession& session);

}  // namespace zvk::config
