// The text-message settings of ZARVIK.CFG as the door uses them: the sender
// the SysOp picked, where it is reached, how numbers are put into
// international form, the text sent and the limits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "shared/config_record.h"

namespace zvk::texting {

enum class TextSenderKind : std::uint8_t { kOff = 0, kModem = 1, kProgram = 2, kSpool = 3 };

inline constexpr int kDefaultDailyLimit = 50;
inline constexpr int kDefaultCodeMinutes = 10;
// A code valid longer is a weaker code; the template's length check counts on it.
inline constexpr int kMaxCodeMinutes = 60;
inline constexpr int kDefaultResponseSeconds = 10;
inline constexpr std::string_view kDefaultTextTemplate =
    "%BBS% code: %CODE% (valid %MINUTES% minutes)";

struct TextSettings {
  TextSenderKind sender = TextSenderKind::kOff;
  std::string device;                // TextDevice: the GSM modem's serial device
  std::string program;               // TextProgram: the command line, %NUMBER% and %TEXT%
  std::string spool_dir;             // TextSpoolDir: smstools' outgoing directory
  std::string country_code;          // TextCountryCode: digits, e.g. "44"
  std::string trunk_prefix;          // TextTrunkPrefix: e.g. "0"
  std::string international_prefix;  // TextInternationalPrefix: e.g. "00" or "011"
  std::string text_template = std::string(kDefaultTextTemplate);  // TextTemplate
  int daily_limit = kDefaultDailyLimit;                           // TextDailyLimit
  int code_minutes = kDefaultCodeMinutes;                         // TextCodeMinutes
  int response_seconds = kDefaultResponseSeconds;                 // ResponseTime: a modem's answer

  bool Enabled() const { return sender != TextSenderKind::kOff; }
};

// The settings as stored; a zero number or an empty template stands for its
// default, a sender byte outside 0..3 for Off, and more than 60 code minutes
// (written by other means than ZVKCFG) for 60.
TextSettings TextSettingsFrom(const ConfigRecord& config);

// "Off", "Modem", "Program", "Spool": the words of the configuration as text.
std::string_view TextSenderName(TextSenderKind kind);
// The kind named (any letter case); false for another word.
bool TextSenderFromName(std::string_view name, TextSenderKind& kind);

}  // namespace zvk::texting
