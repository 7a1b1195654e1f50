#include "config/colour_lists.h"

#include <array>
#include <string_view>

namespace zvk::config {

namespace {

constexpr std::array<std::string_view, 15> kForegroundNames = {
    "Blue",      "Green",     "Cyan",         "Red",       "Magenta",
    "Brown",     "LightGray", "DarkGray",     "LightBlue", "LightGreen",
    "LightCyan", "LightRed",  "LightMagenta", "Yellow",    "White"};
constexpr int kBlackPosition = 8;

}  // namespace

int ColourListLength(ColourKind kind) {
  return kind == ColourKind::kForeground ? 15 : 8;
}

std::vector<std::string> ColourNames(ColourKind kind) {
  std::vector<std::string> names(kForegroundNames.begin(),
                                 kForegroundNames.begin() + ColourListLength(kind));
  if (kind == ColourKind::kBackground) {
    names.back() = "Black";
  }
  return names;
}

std::uint16_t ColourOfPosition(ColourKind kind, int position) {
  if (kind == ColourKind::kBackground && position == kBlackPosition) {
    return 0;
  }
  return static_cast<std::uint16_t>(position);
}

int PickerPosition(ColourKind kind, std::uint16_t colour) {
  if (kind == ColourKind::kBackground) {
    if (colour == 0) {
      return kBlackPosition;
    }
    if (colour > 8 && colour <= 15) {
      return colour - 8;
    }
  }
  return colour >= 1 && colour <= ColourListLength(kind) ? colour : 1;
}

}  // namespace zvk::config
