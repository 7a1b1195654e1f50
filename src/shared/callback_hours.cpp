#include "shared/callback_hours.h"

#include "shared/text_helpers.h"

namespace zvk {

namespace {

constexpr int kSlotsPerDay = 48;
// The end of a window that runs to the end of the day.
constexpr std::string_view kMidnight = "24:00";

struct Window {
  std::string start;
  std::string end;
};

Window NextWindow(const ConfigRecord& config, HourSlot now) {
  int start = now.slot + 1;
  while (start <= kSlotsPerDay && !config.CallbackHours(now.day, start)) {
    ++start;
  }
  if (start > kSlotsPerDay) {
    return {};
  }
  int end = start + 1;
  while (end <= kSlotsPerDay && config.CallbackHours(now.day, end)) {
    ++end;
  }
  return {SlotStartText(start), end > kSlotsPerDay ? std::string(kMidnight) : SlotStartText(end)};
}

// Leftmost first, and again from the start after each replacement, until the
// code no longer occurs: an empty replacement can join an "@" and a following
// letter into a new occurrence, which is replaced too.
void ReplaceAll(std::string& text, std::string_view code, std::string_view replacement) {
  for (std::size_t at = text.find(code); at != std::string::npos; at = text.find(code)) {
    text.replace(at, code.size(), replacement);
  }
}

}  // namespace

HourSlot SlotOf(const platform::LocalTime& time) {
  return {time.dayOfWeek + 1, 2 * time.hour + 1 + (time.minute >= 30 ? 1 : 0)};
}

std::string SlotStartText(int slot) {
  return ZeroPad2((slot - 1) / 2) + (slot % 2 == 1 ? ":00" : ":30");
}

bool CallbackHourAllowed(const ConfigRecord& config, platform::Clock& clock) {
  const HourSlot now = SlotOf(clock.Now());
  return config.CallbackHours(now.day, now.slot);
}

std::string ExpandCallbackWindow(std::string_view text, const ConfigRecord& config,
                                 platform::Clock& clock) {
  const Window window = NextWindow(config, SlotOf(clock.Now()));
  std::string expanded(text);
  ReplaceAll(expanded, "@Y", window.start);
  ReplaceAll(expanded, "@Z", window.end);
  return expanded;
}

}  // namespace zvk
