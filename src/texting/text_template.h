// The text sent to the caller: the SysOp's template with %BBS%, %CODE% and
// %MINUTES% filled in, kept within one message of the GSM 7-bit alphabet.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "shared/config_record.h"
#include "texting/text_code.h"
#include "texting/text_settings.h"

namespace zvk::texting {

// One text message: 160 characters of the GSM 7-bit alphabet (the characters
// of its extension table, ^ { } [ ] ~ \ |, count two each).
inline constexpr std::size_t kMaxTextLength = 160;
// What the check assumes for the values: the longest BBS name the
// configuration holds, a 6-digit code and kMaxCodeMinutes.
inline constexpr std::size_t kLongestBbsName = config_capacity::kName;
inline constexpr std::size_t kCodeDigits = kTextCodeDigits;

// The length in GSM 7-bit characters of text; std::string::npos when text
// holds a character the alphabet and plain ASCII do not share.
std::size_t GsmLength(std::string_view text);

// The text for one code. The template (the default one when empty) is
// filled in; characters of the BBS name outside the alphabet become "?", and
// the name is cut where the text would pass 160 characters.
std::string ExpandTextTemplate(const TextSettings& settings, std::string_view bbs_name,
                               std::string_view code);

// "" when the template is fit to send, otherwise why not: a character outside
// the alphabet, a missing %CODE%, an unknown %NAME%, or more than 160
// characters once filled in with the longest BBS name.
std::string CheckTextTemplate(std::string_view text_template);

}  // namespace zvk::texting
