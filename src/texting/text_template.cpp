#include "texting/text_template.h"

#include <algorithm>
#include <string>

namespace zvk::texting {
namespace {

constexpr std::string_view kBbsCode = "%BBS%";
constexpr std::string_view kCodeCode = "%CODE%";
constexpr std::string_view kMinutesCode = "%MINUTES%";

// The characters of the GSM extension table found in ASCII: sent as an escape
// and the character, two places of the 160.
bool IsExtensionCharacter(char c) {
  return std::string_view("^{}\\[]~|").find(c) != std::string_view::npos;
}

// Printable ASCII is in the GSM 7-bit alphabet, apart from the backquote.
bool IsGsmCharacter(char c) {
  return c >= ' ' && c <= '~' && c != '`';
}

struct Values {
  std::string_view bbs;
  std::string_view code;
  std::string minutes;
};

// Fills in the codes in one pass, so a value that looks like a code is left
// as it is.
std::string Fill(std::string_view text_template, const Values& values) {
  std::string text;
  std::size_t at = 0;
  while (at < text_template.size()) {
    const std::string_view rest = text_template.substr(at);
    if (rest.starts_with(kBbsCode)) {
      text += values.bbs;
      at += kBbsCode.size();
    } else if (rest.starts_with(kCodeCode)) {
      text += values.code;
      at += kCodeCode.size();
    } else if (rest.starts_with(kMinutesCode)) {
      text += values.minutes;
      at += kMinutesCode.size();
    } else {
      text += text_template[at++];
    }
  }
  return text;
}

std::size_t Occurrences(std::string_view text, std::string_view part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string_view::npos;
       at = text.find(part, at + part.size())) {
    ++count;
  }
  return count;
}

std::string GsmOnly(std::string_view text) {
  std::string kept;
  for (char c : text) {
    kept += IsGsmCharacter(c) ? c : '?';
  }
  return kept;
}

// The longest start of name whose copies fit in budget places.
std::string CutToFit(std::string name, std::size_t copies, std::size_t budget) {
  while (!name.empty() && GsmLength(name) * copies > budget) {
    name.pop_back();
  }
  return name;
}

std::string_view TemplateOrDefault(std::string_view text_template) {
  return text_template.empty() ? kDefaultTextTemplate : text_template;
}

}  // namespace

std::size_t GsmLength(std::string_view text) {
  std::size_t length = 0;
  for (char c : text) {
    if (!IsGsmCharacter(c)) {
      return std::string::npos;
    }
    length += IsExtensionCharacter(c) ? 2 : 1;
  }
  return length;
}

std::string ExpandTextTemplate(const TextSettings& settings, std::string_view bbs_name,
                               std::string_view code) {
  const std::string_view text_template = TemplateOrDefault(settings.text_template);
  Values values{"", code, std::to_string(settings.code_minutes)};
  const std::size_t copies = Occurrences(text_template, kBbsCode);
  std::string name = GsmOnly(bbs_name);
  if (copies > 0) {
    const std::size_t without = GsmLength(Fill(text_template, values));
    const std::size_t budget =
        without == std::string::npos || without > kMaxTextLength ? 0 : kMaxTextLength - without;
    name = CutToFit(std::move(name), copies, budget);
  }
  values.bbs = name;
  return Fill(text_template, values);
}

// The first %NAME% of letters that is none of %BBS%, %CODE% and %MINUTES%
// (a misspelt one would reach the caller as it stands); "" when none.
std::string UnknownCode(std::string_view text) {
  std::size_t open = text.find('%');
  while (open != std::string_view::npos) {
    const std::size_t close = text.find('%', open + 1);
    if (close == std::string_view::npos) {
      break;
    }
    const std::string_view code = text.substr(open, close - open + 1);
    if (code == kBbsCode || code == kCodeCode || code == kMinutesCode) {
      open = text.find('%', close + 1);
      continue;
    }
    const bool letters =
        code.size() > 2 && std::all_of(code.begin() + 1, code.end() - 1, [](char c) {
          return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        });
    if (letters) {
      return std::string(code);
    }
    open = close;
  }
  return "";
}

std::string CheckTextTemplate(std::string_view text_template) {
  text_template = TemplateOrDefault(text_template);
  if (GsmLength(text_template) == std::string::npos) {
    return "the template holds a character outside the GSM 7-bit alphabet (printable ASCII "
           "without `)";
  }
  if (text_template.find(kCodeCode) == std::string_view::npos) {
    return "the template has no %CODE%, so the text would not carry the code";
  }
  if (const std::string unknown = UnknownCode(text_template); !unknown.empty()) {
    return "the template holds " + unknown + ", which is none of %BBS%, %CODE% and %MINUTES%";
  }
  const std::string longestName(kLongestBbsName, 'X');
  const std::string longestCode(kCodeDigits, '0');
  const std::size_t length =
      GsmLength(Fill(text_template, {longestName, longestCode, std::to_string(kMaxCodeMinutes)}));
  if (length > kMaxTextLength) {
    return "the text can reach " + std::to_string(length) + " characters with a " +
           std::to_string(kLongestBbsName) + "-character BBS name; one text holds 160";
  }
  return "";
}

}  // namespace zvk::texting
