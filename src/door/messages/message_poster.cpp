#include "door/messages/message_poster.h"

#include <utility>
#include <vector>

#include "door/messages/area_factory.h"
#include "door/messages/file_search.h"
#include "door/messages/packed_time.h"
#include "door/messages/text_helpers.h"
#include "door/messages/text_reader.h"
#include "shared/dates.h"
#include "shared/product.h"
#include "shared/text_helpers.h"

namespace zvk {
namespace {

constexpr std::size_t kMaxSubject = 100;
constexpr std::size_t kMaxName = 50;
constexpr std::size_t kMaxLine = 255;
constexpr std::string_view kSubjectMark = "%SUBJECT:";
constexpr char kCentredDot = '\xFA';

bool IsPathSeparator(char c) {
  return c == '\\' || c == '/';
}

// The directory with a separator at its end, in the path's own style: "/" for
// a path that uses only "/", so a Linux path reads as the SysOp wrote it.
std::string WithEndSeparator(std::string directory) {
  if (directory.empty() || IsPathSeparator(directory.back())) {
    return directory;
  }
  const bool linuxStyle =
      directory.find('/') != std::string::npos && directory.find('\\') == std::string::npos;
  directory += linuxStyle ? '/' : '\\';
  return directory;
}

std::string WithoutEndSeparators(std::string path) {
  while (path.size() > 1 && IsPathSeparator(path.back())) {
    path.pop_back();
  }
  return path;
}

std::string FirstWord(std::string_view name) {
  return std::string(name.substr(0, name.find(' ')));
}

// A text line whose macros are being filled in. Inserted values are marked, so
// a value that itself contains a macro (a caller named "%USERNAME%") is never
// replaced again and %SUBJECT: inside a value sets nothing.
class MacroLine {
 public:
  explicit MacroLine(std::string text) : text_(std::move(text)), inserted_(text_.size(), false) {}

  const std::string& Text() const { return text_; }

  // Every occurrence of macro, in any letter case, becomes value.
  void Replace(std::string_view macro, std::string_view value) {
    std::size_t from = 0;
    for (auto at = Find(macro, from); at != std::string::npos; at = Find(macro, from)) {
      text_.replace(at, macro.size(), value);
      inserted_.erase(inserted_.begin() + static_cast<std::ptrdiff_t>(at),
                      inserted_.begin() + static_cast<std::ptrdiff_t>(at + macro.size()));
      inserted_.insert(inserted_.begin() + static_cast<std::ptrdiff_t>(at), value.size(), true);
      if (text_.size() > kMaxLine) {
        text_.resize(kMaxLine);
        inserted_.resize(kMaxLine);
      }
      from = at + value.size();
    }
  }

  // The first occurrence of word at or after from, in any letter case, that
  // lies wholly in the line's own text.
  std::size_t Find(std::string_view word, std::size_t from) const {
    const std::string upper = UpperCase(text_);
    for (auto at = upper.find(word, from); at != std::string::npos; at = upper.find(word, at + 1)) {
      const auto begin = inserted_.begin() + static_cast<std::ptrdiff_t>(at);
      if (std::find(begin, begin + static_cast<std::ptrdiff_t>(word.size()), true) ==
          begin + static_cast<std::ptrdiff_t>(word.size())) {
        return at;
      }
    }
    return std::string::npos;
  }

 private:
  std::string text_;
  std::vector<bool> inserted_;
};

struct Macro {
  std::string_view name;
  std::string value;
};

std::vector<Macro> MacrosOf(const PostingContext& context) {
  const PostingSettings& settings = context.settings;
  return {
      {"%DATE%", DateText(context.bases.clock)},
      {"%SYSOPNAME%", settings.sysOpName},
      {"%LOCATION%", settings.bbsLocation},
      {"%BBSNAME%", settings.bbsName},
      {"%FROMNAME%", settings.messageSenderName},
      {"%USERNAME%", context.callerName},
      {"%FIRSTNAME%", FirstWord(context.callerName)},
      {"%SYSOPFIRST%", FirstWord(settings.sysOpName)},
      {"%FROMFIRST%", FirstWord(settings.messageSenderName)},
  };
}

// One line of the text file into the message; a %SUBJECT: line changes the
// subject instead.
void PostLine(Message& message, const std::vector<Macro>& macros, const std::string& line,
              std::string& subject) {
  if (line.empty()) {
    message.AddLine("");
    return;
  }
  MacroLine filled(line);
  for (const Macro& macro : macros) {
    filled.Replace(macro.name, macro.value);
  }
  const std::size_t mark = filled.Find(kSubjectMark, 0);
  if (mark != std::string::npos) {
    subject = filled.Text().substr(mark + kSubjectMark.size(), kMaxSubject);
  } else {
    message.AddLine(filled.Text());
  }
}

// The message of one text file: its lines with the macros filled in, between
// the program's PID kludge and its tear line; a private, local message dated
// now.
Message MessageOfFile(const PostingContext& context, TextReader& reader, std::string& subject,
                      std::string_view from, std::string_view to, TextMacros textMacros) {
  const std::string signature = std::string(kProgramName) + " " + kProgramVersion;
  Message message;
  message.kludges.push_back("\x01PID: " + signature);
  const std::vector<Macro> macros = MacrosOf(context);
  for (std::string line = ReadTextLine(reader); TextLinePresent(reader);
       line = ReadTextLine(reader)) {
    if (textMacros == TextMacros::kLiteral) {
      message.AddLine(line);
    } else {
      PostLine(message, macros, line, subject);
    }
  }
  message.AddLine("--- [qRX/96] " + signature);
  message.from = ProperName(from);
  message.to = ProperName(to);
  message.subject = subject;
  message.isPrivate = true;
  message.date = ShortDate(context.bases.clock, DateForm::kMonthDayYear);
  message.time = FormatPackedTime(NowPacked(context.bases.clock));
  message.isLocal = true;
  message.echoed = true;
  return message;
}

void PostOneFile(const PostingContext& context, const std::string& path, std::string& subject,
                 std::string_view from, std::string_view to, int board, TextMacros macros) {
  auto reader = OpenTextReader(context.bases.files, path);
  if (reader == nullptr) {
    context.showLocal(std::string(1, kCentredDot) + " Unable to open msg text file: " + path);
    return;
  }
  const std::string areaId = MessageAreaId(context.settings, board);
  const OpenedArea opened = OpenMessageArea(areaId, context.bases);
  if (opened.area == nullptr) {
    context.showLocal(std::string(1, kCentredDot) + " Unable to open msg base: " + areaId);
    CloseTextReader(reader);
    return;
  }
  const Message message = MessageOfFile(context, *reader, subject, from, to, macros);
  if (opened.area->AppendMessage(message) != platform::dos::kOk) {
    // The message is lost; the SysOp at least learns of it.
    context.showLocal(std::string(1, kCentredDot) + " Unable to write msg to base: " + areaId);
  }
  CloseTextReader(reader);
}

}  // namespace

PostingSettings PostingSettingsOf(const ConfigRecord& config) {
  return {config.MsgBasePath(), config.UseJamBase(),  config.SysOpName(),
          config.BbsName(),     config.BbsLocation(), config.MessageSenderName()};
}

std::string MessageAreaId(const PostingSettings& settings, int board) {
  std::string id;
  if (settings.useJamBase) {
    id = "J" + WithoutEndSeparators(settings.msgBasePath);
  } else {
    std::string boardText = std::to_string(board);
    if (boardText.size() < 3) {
      boardText.insert(0, 3 - boardText.size(), '0');
    }
    id = "H" + boardText + WithEndSeparator(settings.msgBasePath);
  }
  return id.substr(0, kMaxAreaId);
}

void PostMessageFile(const PostingContext& context, std::string_view textPath,
                     std::string_view subject, std::string_view from, std::string_view to,
                     int board, TextMacros macros) {
  std::string currentSubject(subject.substr(0, kMaxSubject));
  const std::string sender(from.substr(0, kMaxName));
  const std::string receiver(to.substr(0, kMaxName));
  FileSearch search;
  for (FileSearchFirst(search, context.bases.files, textPath); FileSearchFound(search);
       FileSearchNext(search)) {
    PostOneFile(context, FileSearchPath(search), currentSubject, sender, receiver, board, macros);
  }
}

}  // namespace zvk
