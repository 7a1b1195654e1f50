/*
 * Tests the models behind ZVKCFG's editors without a terminal. For the call-back hours grid it
 * checks the screen places of slots and days, cursor moves, the stored byte each toggle writes and
 * the labelled picture. It also checks how colour picker positions map to stored values, and that
 * local-call display lines keep fixed columns.
 */
#include <gtest/gtest.h>

#include <string>

#include "config/callback_hours_grid.h"
#include "config/colour_lists.h"
#include "config/local_call_pages.h"
#include "shared/config_record.h"

namespace zvk::config {
namespace {

TEST(CallbackHoursGridTest, SlotsSitInTheirHourColumnsAndDaysOnEveryOtherRow) {
  // Two slots share an hour with one gap column between hours: 7 and 8, then 10 and 11, reaching
  // 77 for slot 48. Days sit on every other row from 9, so day 7 is at 9 + 2 × 6 = 21.
  EXPECT_EQ(SlotColumn(1), 7);
  EXPECT_EQ(SlotColumn(2), 8);
  EXPECT_EQ(SlotColumn(3), 10);
  EXPECT_EQ(SlotColumn(4), 11);
  EXPECT_EQ(SlotColumn(48), 77);
  EXPECT_EQ(DayRow(1), 9);
  EXPECT_EQ(DayRow(7), 21);
}

TEST(CallbackHoursGridTest, MovesStopAtTheGridsEdges) {
  struct Case {
    HoursCursor from;
    HoursMove move;
    HoursCursor to;
  };
  // Moves stop at the edges rather than wrap. From slot 47, kNextHour stays put, but from 46 it
  // reaches 48. kNext at day 7, slot 48 does not go on to a next day.
  const Case cases[] = {
      {{1, 47}, HoursMove::kNextHour, {1, 47}}, {{1, 46}, HoursMove::kNextHour, {1, 48}},
      {{1, 4}, HoursMove::kPrevious, {1, 3}},   {{1, 3}, HoursMove::kPrevious, {1, 2}},
      {{1, 1}, HoursMove::kPrevious, {1, 1}},   {{7, 48}, HoursMove::kNext, {7, 48}},
      {{3, 20}, HoursMove::kFirst, {3, 1}},     {{3, 20}, HoursMove::kLast, {3, 48}},
      {{7, 5}, HoursMove::kDown, {7, 5}},       {{1, 5}, HoursMove::kUp, {1, 5}},
      {{2, 5}, HoursMove::kDown, {3, 5}},
  };
  for (const Case& c : cases) {
    HoursCursor at = c.from;
    MoveHoursCursor(at, c.move);
    EXPECT_EQ(at.day, c.to.day) << c.from.day << "/" << c.from.slot;
    EXPECT_EQ(at.slot, c.to.slot) << c.from.day << "/" << c.from.slot;
  }
}

TEST(CallbackHoursGridTest, ToggleWritesTheDayAndSlotsByte) {
  ConfigRecord record = ConfigRecord::Defaults("C:\\");
  ToggleCallbackHour(record, 1, 1);
  // One byte per slot, day after day: day 7, slot 48 is 1379 + 6 × 48 + 47 = 1714.
  EXPECT_EQ(record.Image().U8(1379), 1);
  ToggleCallbackHour(record, 7, 48);
  EXPECT_EQ(record.Image().U8(1714), 1);
  ToggleCallbackHour(record, 7, 48);
  EXPECT_EQ(record.Image().U8(1714), 0);
  // Byte 1380 is day 1, slot 2, one past 1379.
  record.Image().SetU8(1380, 2);  // written by other means: shown on, toggled to 1
  EXPECT_TRUE(CallbackHourMarked(record, 1, 2));
  ToggleCallbackHour(record, 1, 2);
  EXPECT_EQ(record.Image().U8(1380), 1);
}

TEST(CallbackHoursGridTest, PictureLabelsTheHoursAndDaysAndLeavesTheSlotsBlank) {
  const HoursPicture picture = CallbackHoursPicture();
  // Turns a 1-based screen column and row into indices of the picture, whose first row is
  // kHoursPictureTop.
  auto at = [&](int column, int row) {
    return picture[static_cast<std::size_t>(row - kHoursPictureTop)]
                  [static_cast<std::size_t>(column - 1)];
  };
  EXPECT_EQ(at(7, 7).character, '0');
  EXPECT_EQ(at(8, 7).character, '0');
  // The hour label "23" sits over the pair of columns 76 and 77.
  EXPECT_EQ(at(76, 7).character, '2');
  EXPECT_EQ(at(77, 7).character, '3');
  EXPECT_EQ(at(4, 21).character, 'S');
  EXPECT_EQ(at(5, 21).character, 'a');
  for (int slot = 1; slot <= kHoursSlots; ++slot) {
    EXPECT_EQ(at(SlotColumn(slot), DayRow(1)).character, ' ') << slot;
  }
}

TEST(ColourListsTest, BackgroundBlackIsStoredAsZeroAndFoundAgain) {
  // The background list ends with Black at position 8, stored as 0. The 15 foreground names end
  // with White, and there a position equals its value.
  EXPECT_EQ(ColourNames(ColourKind::kBackground).back(), "Black");
  EXPECT_EQ(ColourOfPosition(ColourKind::kBackground, 8), 0);
  EXPECT_EQ(PickerPosition(ColourKind::kBackground, 0), 8);
  EXPECT_EQ(ColourNames(ColourKind::kForeground).size(), 15u);
  EXPECT_EQ(ColourNames(ColourKind::kForeground).back(), "White");
  EXPECT_EQ(PickerPosition(ColourKind::kForeground, 15), 15);
  EXPECT_EQ(ColourOfPosition(ColourKind::kForeground, 8), 8);
}

TEST(ColourListsTest, AValueOutsideTheListStartsOnASensibleLine) {
  EXPECT_EQ(PickerPosition(ColourKind::kBackground, 9), 1);   // LightBlue -> Blue
  EXPECT_EQ(PickerPosition(ColourKind::kBackground, 15), 7);  // White -> LightGray
  EXPECT_EQ(PickerPosition(ColourKind::kForeground, 0), 1);
  EXPECT_EQ(PickerPosition(ColourKind::kForeground, 300), 1);
}

TEST(LocalCallPagesTest, DisplayLinesKeepTheirColumnsForAnyTextLength) {
  LocalCallEntry entry;
  // Each field is 20 places, with unused ones filled with 0xFA. A 30-character replacement shows
  // its first 19 characters and 0xAF in the 20th place.
  const std::string dots(20, '\xFA');
  EXPECT_EQ(LocalCallDisplayLine(entry), " " + dots + " " + dots);
  entry.SetLocalMatch("416-555");
  entry.SetLocalReplace(std::string(30, '9'));
  EXPECT_EQ(LocalCallDisplayLine(entry),
            " 416-555" + std::string(13, '\xFA') + " " + std::string(19, '9') + "\xAF");
}

}  // namespace
}  // namespace zvk::config
