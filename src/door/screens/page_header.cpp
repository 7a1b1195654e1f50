#include "door/screens/page_header.h"

#include <string>
#include <string_view>

#include "console/console.h"
#include "console/line_operations.h"
#include "door/screens/display_file.h"
#include "door/screens/screens.h"

namespace zvk {

namespace {

constexpr int kWhite = 15;
constexpr int kHeaderRuleLength = 79;

void BuiltInHeader(Door& door) {
  const std::string_view name = kProgramName;
  const int headerText = ColourSlot(door, colour_slot::kHeaderText);
  const int background = ColourSlot(door, colour_slot::kHeaderBackground);
  HorizontalRule(door, kHeaderRuleLength);
  PrintLine(door, "");
  SetForeground(door, background + 8);
  SetBackground(door, background);
  PrintText(door, " " + std::string(name.substr(0, 2)));
  SetForeground(door, headerText);
  PrintText(door, name.substr(2, 2));
  SetForeground(door, kWhite);
  PrintText(door, std::string(name.substr(4, 2)) + " ");
  SetForeground(door, headerText);
  PrintText(door, std::string("v") + kProgramVersion + std::string(26, ' '));
  PrintLine(door, "");
  HorizontalRule(door, kHeaderRuleLength);
  PrintLine(door, "");
}

}  // namespace

void PageHeader(Door& door) {
  // A FOSSIL sent each character as it was written and its purge dropped only
  // what it still held; here output is gathered in blocks, so what the door
  // has written goes out first and is not lost with the purge.
  door.io.console.ConsoleClearLine();
  ScreenReset(door);
  const std::string header = DisplayFileName(door, door.config.PageHeaderScreen());
  if (DisplayFileExists(door, header)) {
    DisplayFile(door, header, 0);
    return;
  }
  BuiltInHeader(door);
}

}  // namespace zvk
