/*
 * Builds the call-back hours screen's fixed picture and holds the grid's geometry, cursor moves,
 * scan-code mapping and the toggle on the record's bytes. The editor paints CallbackHoursPicture
 * once, then places each slot with DayRow and SlotColumn, which must agree with where the picture
 * leaves gaps: day rows sit between rule rows, and each hour's two slot columns sit between
 * separator columns. PictureBuilder writes into the picture in screen coordinates, turning them
 * into array indices by subtracting kHoursPictureTop from the row and 1 from the column.
 */
#include "config/callback_hours_grid.h"

#include <string_view>

#include "console/windows.h"

namespace zvk::config {

using console::kBlack;
using console::kBlue;
using console::kLightCyan;
using console::WinMakeAttr;

namespace {

constexpr int kLastColumn = platform::kScreenColumns;
constexpr int kTitleRow = 5;
constexpr int kHourLabelRow = 7;
constexpr int kLabelColumn = 4;
constexpr int kGridEdgeColumn = 6;  // the rule between the day labels and the slots

// Double frame, single rules (CP437).
constexpr std::uint8_t kTopLeft = 0xC9, kTopRight = 0xBB, kBottomLeft = 0xC8, kBottomRight = 0xBC;
constexpr std::uint8_t kDoubleLine = 0xCD, kDoubleSide = 0xBA;
constexpr std::uint8_t kRuleLeft = 0xC7, kRuleRight = 0xB6;
constexpr std::uint8_t kLine = 0xC4, kSide = 0xB3, kCross = 0xC5, kFoot = 0xC1;

constexpr std::string_view kTitle = "Long Distance Calling Hour Setup";
constexpr std::string_view kDayLabels[] = {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};

bool IsSeparatorColumn(int column) {
  // Column 6 is the edge beside the day labels. From 9 to 78, every multiple of 3 separates two
  // hours, matching SlotColumn: hour 0 takes columns 7 and 8, column 9 divides it from hour 1 at
  // 10 and 11, and hour 23 takes 76 and 77 before 78.
  return column == kGridEdgeColumn || (column >= 9 && column <= 78 && column % 3 == 0);
}

class PictureBuilder {
 public:
  explicit PictureBuilder(HoursPicture& picture) : picture_(picture) {}

  // Row kHoursPictureTop and column 1 land in element [0][0]; callers keep row and column inside
  // the picture, because std::array's operator[] does not check.
  void Put(int row, int column, std::uint8_t character, std::uint8_t attribute) {
    picture_[static_cast<std::size_t>(row - kHoursPictureTop)]
            [static_cast<std::size_t>(column - 1)] = {character, attribute};
  }
  void Text(int row, int column, std::string_view text, std::uint8_t attribute) {
    // Writes one cell per byte from left to right, with no wrapping at the frame.
    for (char c : text) {
      Put(row, column++, static_cast<std::uint8_t>(c), attribute);
    }
  }
  // A row between the frame's sides: fill inside, and the separators as given.
  void Row(int row, std::uint8_t left, std::uint8_t fill, std::uint8_t right,
           std::uint8_t separator) {
    // Every cell of the row gets the frame's blue-on-black attribute. Titles and labels written
    // afterwards overwrite single cells with their own attributes.
    const std::uint8_t frame = WinMakeAttr(kBlue, kBlack);
    Put(row, 1, left, frame);
    for (int column = 2; column < kLastColumn; ++column) {
      Put(row, column, IsSeparatorColumn(column) ? separator : fill, frame);
    }
    Put(row, kLastColumn, right, frame);
  }

 private:
  HoursPicture& picture_;
};

}  // namespace

int DayRow(int day) {
  // Day 1 lands on row 9 and day 7 on row 21. The even rows between them hold the rules that
  // CallbackHoursPicture draws at DayRow - 1.
  return 2 * day + 7;
}

int SlotColumn(int slot) {
  // Slots pair up per hour. Slot 1 goes to column 7, slot 2 to 8 and slot 3 to 10, skipping
  // separator 9; slot 48 goes to 7 + 3*23 + 1 = 77.
  return 7 + 3 * ((slot - 1) / 2) + (slot - 1) % 2;
}

void MoveHoursCursor(HoursCursor& cursor, HoursMove move) {
  // Every case clamps instead of wrapping. kNextHour moves only when slot + 2 still exists, so 46
  // goes to 48 while 47 stays put. Day moves keep the slot, so a column is held while moving up
  // and down.
  switch (move) {
    case HoursMove::kNext:
      cursor.slot += cursor.slot < kHoursSlots ? 1 : 0;
      break;
    case HoursMove::kPrevious:
      cursor.slot -= cursor.slot > 1 ? 1 : 0;
      break;
    case HoursMove::kNextHour:
      cursor.slot += cursor.slot + 2 <= kHoursSlots ? 2 : 0;
      break;
    case HoursMove::kFirst:
      cursor.slot = 1;
      break;
    case HoursMove::kLast:
      cursor.slot = kHoursSlots;
      break;
    case HoursMove::kDown:
      cursor.day += cursor.day < kHoursDays ? 1 : 0;
      break;
    case HoursMove::kUp:
      cursor.day -= cursor.day > 1 ? 1 : 0;
      break;
  }
}

std::optional<HoursMove> HoursMoveOfScanCode(std::uint8_t scanCode) {
  // Only these six scan codes move the cursor. Tab is an ordinary key, and the editor handles it
  // itself.
  switch (scanCode) {
    case platform::scan::kRight:
      return HoursMove::kNext;
    case platform::scan::kLeft:
      return HoursMove::kPrevious;
    case platform::scan::kHome:
      return HoursMove::kFirst;
    case platform::scan::kEnd:
      return HoursMove::kLast;
    case platform::scan::kDown:
      return HoursMove::kDown;
    case platform::scan::kUp:
      return HoursMove::kUp;
    default:
      return std::nullopt;
  }
}

bool CallbackHourMarked(const ConfigRecord& record, int day, int slot) {
  return record.CallbackHours(day, slot);
}

void ToggleCallbackHour(ConfigRecord& record, int day, int slot) {
  const std::size_t offset = ConfigRecord::CallbackHoursOffset(day, slot);
  // Compares the raw byte with 1, so a stored value such as 2, which shows as marked, becomes 1 on
  // toggling rather than 0.
  record.Image().SetU8(offset, record.Image().U8(offset) == 1 ? 0 : 1);
}

HoursPicture CallbackHoursPicture() {
  // Rows are filled from top to bottom: border on 4, title on 5, rule on 6, hour labels on 7, rule
  // and day pairs on 8 to 21, foot rule on 22 and border on 23. The slot cells on day rows stay
  // blank for the editor's marks.
  HoursPicture picture{};
  PictureBuilder builder(picture);
  const int bottom = kHoursPictureTop + kHoursPictureRows - 1;
  builder.Row(kHoursPictureTop, kTopLeft, kDoubleLine, kTopRight, kDoubleLine);
  // Row lays the side frame first. The loop below then repaints the whole interior, separator
  // columns included, so the title band is one solid light cyan on blue.
  builder.Row(kTitleRow, kDoubleSide, ' ', kDoubleSide, ' ');
  const std::uint8_t titleAttribute = WinMakeAttr(kLightCyan, kBlue);
  for (int column = 2; column < kLastColumn; ++column) {
    builder.Put(kTitleRow, column, ' ', titleAttribute);
  }
  // The title is 32 characters long, so it starts at column 41 - 16 = 25 and ends at 56.
  builder.Text(kTitleRow, 41 - static_cast<int>(kTitle.size()) / 2, kTitle, titleAttribute);
  builder.Row(kTitleRow + 1, kRuleLeft, kLine, kRuleRight, kLine);
  builder.Row(kHourLabelRow, kDoubleSide, ' ', kDoubleSide, kSide);
  const std::uint8_t labelAttribute = WinMakeAttr(kLightCyan, kBlack);
  for (int hour = 0; hour < 24; ++hour) {
    // Two digits, so hour 0 reads "00" and 13 reads "13". The array has no terminator, so the
    // string_view below is given an explicit length of 2. Each label sits over its hour's first
    // slot column.
    const char label[] = {static_cast<char>('0' + hour / 10), static_cast<char>('0' + hour % 10)};
    builder.Text(kHourLabelRow, SlotColumn(2 * hour + 1), {label, 2}, labelAttribute);
  }
  for (int day = 1; day <= kHoursDays; ++day) {
    // The rule above each day row gets crosses wherever it meets an hour separator.
    builder.Row(DayRow(day) - 1, kRuleLeft, kLine, kRuleRight, kCross);
    builder.Row(DayRow(day), kDoubleSide, ' ', kDoubleSide, kSide);
    builder.Text(DayRow(day), kLabelColumn, kDayLabels[day - 1], labelAttribute);
  }
  // The last rule closes the separators with foot pieces instead of crosses.
  builder.Row(bottom - 1, kRuleLeft, kLine, kRuleRight, kFoot);
  builder.Row(bottom, kBottomLeft, kDoubleLine, kBottomRight, kDoubleLine);
  return picture;
}

}  // namespace zvk::config
