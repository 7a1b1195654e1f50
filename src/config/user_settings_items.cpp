/*
 * Builds the fixed table of the user-settings grid once and maps each item kind onto the record's
 * accessors for its shown text, help line, number, toggle or flag strings. The editor walks
 * UserItems() in table order as its cursor order and hands the item under the cursor to the other
 * functions here.
 */
#include "config/user_settings_items.h"

#include "shared/text_helpers.h"

namespace zvk::config {

namespace {

// Both the shown width of a flag string and the length NormaliseFlagStrings gives it.
constexpr int kFlagWidth = 8;
// Screen columns of the three grid columns, in the order of kColumns.
constexpr std::array<int, 3> kColumnX = {34, 48, 62};
constexpr std::array<GridColumn, 3> kColumns = {
    GridColumn::kLocalVerified, GridColumn::kLdAutoUpgrade, GridColumn::kLdVerified};

// Per column, a security item on row 10 and flag sets 1 to 4 on rows 11 to 14 make 15 items; four
// rows of three per-column items bring this to 27; the single exemption item is the 28th, filling
// kUserItemCount exactly.
std::array<UserItem, kUserItemCount> BuildItems() {
  std::array<UserItem, kUserItemCount> items{};
  std::size_t n = 0;
  for (std::size_t c = 0; c < 3; ++c) {
    items[n++] = {UserItemKind::kSecurity, kColumns[c], 0, kColumnX[c], 10, 5};
    for (int set = 1; set <= 4; ++set) {
      items[n++] = {UserItemKind::kFlags, kColumns[c], set, kColumnX[c], 10 + set, kFlagWidth};
    }
  }
  const struct {
    UserItemKind kind;
    int row;
    int width;
  } kRows[] = {{UserItemKind::kUpdate, 15, 3},
               {UserItemKind::kSubscription, 16, 5},
               {UserItemKind::kGroup, 17, 5},
               {UserItemKind::kHangUp, 18, 3}};
  for (const auto& row : kRows) {
    for (std::size_t c = 0; c < 3; ++c) {
      items[n++] = {row.kind, kColumns[c], 0, kColumnX[c], row.row, row.width};
    }
  }
  // n is 27 here; exemption has one item, placed at the first column's screen column, and its
  // column member is not used.
  items[n] = {UserItemKind::kExemption, GridColumn::kLocalVerified, 0, 34, 19, 5};
  return items;
}

// Each name ends in a space so UserItemHelp can append the field's name directly.
std::string_view ColumnHelpName(GridColumn column) {
  switch (column) {
    case GridColumn::kLocalVerified:
      return "Local verified user ";
    case GridColumn::kLdAutoUpgrade:
      return "LD auto-validated user ";
    case GridColumn::kLdVerified:
      return "LD verified user ";
  }
  return "";
}

// "No " has three characters, so it fully overwrites an earlier "Yes".
std::string YesNoText(bool on) {
  return on ? "Yes" : "No ";
}

}  // namespace

const std::array<UserItem, kUserItemCount>& UserItems() {
  // Built on the first call and shared by every later one.
  static const std::array<UserItem, kUserItemCount> items = BuildItems();
  return items;
}

std::string UserItemHelp(const UserItem& item) {
  switch (item.kind) {
    case UserItemKind::kSecurity:
      return std::string(ColumnHelpName(item.column)) + "security";
    case UserItemKind::kFlags:
      return std::string(ColumnHelpName(item.column)) + "flagset " + std::to_string(item.flagSet);
    case UserItemKind::kUpdate:
    case UserItemKind::kHangUp:
      return "Press ENTER or SPACE to toggle setting";
    case UserItemKind::kSubscription:
      return "Press ENTER to edit subscription day setting (0 to disable)";
    case UserItemKind::kGroup:
      return "Press ENTER to edit user group number (default = 0)";
    case UserItemKind::kExemption:
      return "Security level for users to be exempt from callback";
  }
  return "";
}

std::string UserItemText(const ConfigRecord& record, const UserItem& item) {
  std::string text;
  switch (item.kind) {
    case UserItemKind::kFlags:
      text = record.GridFlags(item.column, item.flagSet);
      break;
    case UserItemKind::kUpdate:
      text = YesNoText(record.UpdateSecurityFlags(item.column));
      break;
    case UserItemKind::kHangUp:
      text = YesNoText(record.HangUpAfterUpgrade(item.column));
      break;
    // Security, subscription, group and exemption items show their number.
    default:
      text = IntToStr(UserItemNumber(record, item));
      break;
  }
  return PaddedValue(text, item.width);
}

bool IsToggle(const UserItem& item) {
  return item.kind == UserItemKind::kUpdate || item.kind == UserItemKind::kHangUp;
}

// Flags and toggles have no number and read as 0.
std::uint16_t UserItemNumber(const ConfigRecord& record, const UserItem& item) {
  switch (item.kind) {
    case UserItemKind::kSecurity:
      return record.NewSecurityLevel(item.column);
    case UserItemKind::kSubscription:
      return record.SubscriptionDays(item.column);
    case UserItemKind::kGroup:
      return record.NewUserGroup(item.column);
    case UserItemKind::kExemption:
      return record.ExemptionLevel();
    default:
      return 0;
  }
}

// Security is stored capped and subscription days as a byte; every other kind falls to kWord. Flag
// and toggle items never reach the number editor, since ActOn routes them elsewhere.
NumberRule UserItemRule(const UserItem& item) {
  switch (item.kind) {
    case UserItemKind::kSecurity:
      return NumberRule::kCappedWord;
    case UserItemKind::kSubscription:
      return NumberRule::kByte;
    default:
      return NumberRule::kWord;
  }
}

void SetUserItemNumber(ConfigRecord& record, const UserItem& item, std::uint16_t value) {
  switch (item.kind) {
    case UserItemKind::kSecurity:
      record.SetNewSecurityLevel(item.column, value);
      break;
    case UserItemKind::kSubscription:
      // The cast keeps the low 8 bits of the edited value.
      record.SetSubscriptionDays(item.column, static_cast<std::uint8_t>(value));
      break;
    case UserItemKind::kGroup:
      record.SetNewUserGroup(item.column, value);
      break;
    case UserItemKind::kExemption:
      record.SetExemptionLevel(value);
      break;
    default:
      break;
  }
}

// Kinds other than the two toggles are left unchanged.
void ToggleUserItem(ConfigRecord& record, const UserItem& item) {
  if (item.kind == UserItemKind::kUpdate) {
    record.SetUpdateSecurityFlags(item.column, !record.UpdateSecurityFlags(item.column));
  } else if (item.kind == UserItemKind::kHangUp) {
    record.SetHangUpAfterUpgrade(item.column, !record.HangUpAfterUpgrade(item.column));
  }
}

// Example: "x-" becomes "X-......"; a string longer than 8 is cut to 8.
void NormaliseFlagStrings(ConfigRecord& record, GridColumn column) {
  for (int set = 1; set <= 4; ++set) {
    std::string text = UpperCase(record.GridFlags(column, set));
    text.resize(kFlagWidth, '.');
    record.SetGridFlags(column, set, text);
  }
}

}  // namespace zvk::config
