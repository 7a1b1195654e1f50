// The user-settings grid's 28 items in the order the cursor visits them:
// three columns (Local Verified, LD AutoUpgrade, LD Verified) of a security
// level and four flag strings, then rows of per-column toggles and numbers,
// and the exemption level.
#pragma once

#include <array>
#include <string>

#include "config/field_editors.h"
#include "shared/config_record.h"

namespace zvk::config {

enum class UserItemKind {
  kSecurity,      // NewSecurityLevel, capped at 65355
  kFlags,         // flag set A..D, "X" set, "-" clear, "." unchanged
  kUpdate,        // UpdateSecurityFlags toggle
  kSubscription,  // SubscriptionDays, the low 8 bits
  kGroup,         // NewUserGroup, any word
  kHangUp,        // HangUpAfterUpgrade toggle
  kExemption,     // ExemptionLevel, any word
};

struct UserItem {
  UserItemKind kind;
  GridColumn column;  // not used by kExemption
  int flagSet;        // 1..4 for kFlags
  int screenColumn;
  int row;
  int width;
};

inline constexpr int kUserItemCount = 28;
const std::array<UserItem, kUserItemCount>& UserItems();

std::string UserItemHelp(const UserItem& item);
// The value as the grid shows it, padded with "·" to the item's width.
std::string UserItemText(const ConfigRecord& record, const UserItem& item);

bool IsToggle(const UserItem& item);
// For number items: the value, and the rule an edited value is stored by.
std::uint16_t UserItemNumber(const ConfigRecord& record, const UserItem& item);
NumberRule UserItemRule(const UserItem& item);
void SetUserItemNumber(ConfigRecord& record, const UserItem& item, std::uint16_t value);
void ToggleUserItem(ConfigRecord& record, const UserItem& item);
// Upper-cases the four flag strings of a column and pads them with "." to 8.
void NormaliseFlagStrings(ConfigRecord& record, GridColumn column);

}  // namespace zvk::config
