/*
 * Turns the stored configuration record into TextSettings: zero numbers and an empty template
 * become defaults, a sender byte and the code minutes are held to range. One shared table maps
 * sender kinds to and from their words in both directions.
 */
#include "texting/text_settings.h"

#include <algorithm>
#include <array>
#include <utility>

#include "shared/text_helpers.h"

namespace zvk::texting {
namespace {

// Both lookups walk this table, so an entry added here is both shown and accepted.
constexpr std::array<std::pair<TextSenderKind, std::string_view>, 4> kSenderNames = {{
    {TextSenderKind::kOff, "Off"},
    {TextSenderKind::kModem, "Modem"},
    {TextSenderKind::kProgram, "Program"},
    {TextSenderKind::kSpool, "Spool"},
}};

// Only 0 counts as unset; any other stored value, negative ones included, is kept.
int OrDefault(int stored, int fallback) {
  return stored == 0 ? fallback : stored;
}

}  // namespace

TextSettings TextSettingsFrom(const ConfigRecord& config) {
  TextSettings settings;
  const std::uint8_t sender = config.TextSender();
  // A byte above 3 becomes Off, e.g. 7 gives kOff, so a damaged byte never names a sender.
  settings.sender = sender <= static_cast<std::uint8_t>(TextSenderKind::kSpool)
                        ? static_cast<TextSenderKind>(sender)
                        : TextSenderKind::kOff;
  settings.device = config.TextDevice();
  settings.program = config.TextProgram();
  settings.spool_dir = config.TextSpoolDir();
  settings.country_code = config.TextCountryCode();
  settings.trunk_prefix = config.TextTrunkPrefix();
  settings.international_prefix = config.TextInternationalPrefix();
  if (const std::string stored = config.TextTemplate(); !stored.empty()) {
    settings.text_template = stored;
  }
  settings.daily_limit = OrDefault(config.TextDailyLimit(), kDefaultDailyLimit);
  // The default is applied before the cap: stored 0 gives 10, stored 90 gives 60.
  settings.code_minutes =
      std::min(OrDefault(config.TextCodeMinutes(), kDefaultCodeMinutes), kMaxCodeMinutes);
  settings.response_seconds = OrDefault(config.ResponseTime(), kDefaultResponseSeconds);
  return settings;
}

std::string_view TextSenderName(TextSenderKind kind) {
  for (const auto& [each, name] : kSenderNames) {
    if (each == kind) {
      return name;
    }
  }
  // Reached only for a value outside the four kinds in the table.
  return "Off";
}

bool TextSenderFromName(std::string_view name, TextSenderKind& kind) {
  for (const auto& [each, word] : kSenderNames) {
    // Both sides are upper-cased, so "modem" and "MODEM" both give kModem. On false, kind is left
    // as it was.
    if (UpperCase(word) == UpperCase(name)) {
      kind = each;
      return true;
    }
  }
  return false;
}

}  // namespace zvk::texting
