// Posting prepared DOS text files as messages of the configured Hudson board
// or JAM base: the door's welcome messages, SysOp notices and introduction
// messages all go through PostMessageFile.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "door/messages/message_area.h"
#include "shared/config_record.h"

namespace zvk {

// What posting takes from the configuration.
struct PostingSettings {
  std::string msgBasePath;  // Hudson: the base directory; JAM: path and base name
  bool useJamBase = false;
  std::string sysOpName;
  std::string bbsName;
  std::string bbsLocation;
  std::string messageSenderName;
};

PostingSettings PostingSettingsOf(const ConfigRecord& config);

// Everything a posting needs from the door.
struct PostingContext {
  MessageBaseServices bases;
  PostingSettings settings{};
  std::string callerName{};
  // Shows one line on the local screen (never to the caller).
  std::function<void(std::string_view line)> showLocal = [](std::string_view) {};
};

// The area id of the configured base: "J" + the JAM base path without a
// separator at its end, or "H" + the board number in three digits + the Hudson
// directory ending in a separator. The id is also what the failure lines show,
// so the path keeps the SysOp's style: a separator added to a Linux path is
// "/", to a DOS path "\".
std::string MessageAreaId(const PostingSettings& settings, int board);

// Whether a text's %-macros are filled in and its %SUBJECT: lines read. The
// door's own texts (the SysOp's notices) quote callers' names and numbers,
// which must reach the SysOp as written, so they are posted literally.
enum class TextMacros { kFilledIn, kLiteral };

// Posts every ordinary file matching textPath (wildcards allowed) as a private,
// local message of its own, with the %-macros of the text filled in. A line
// "%SUBJECT: text" sets the subject (for the further files too) and is left
// out. Subject, from and to are cut to 100, 50 and 50 characters; the names are
// capitalised. Failures show a line on the local screen; the files are left
// in place.
void PostMessageFile(const PostingContext& context, std::string_view textPath,
                     std::string_view subject, std::string_view from, std::string_view to,
                     int board, TextMacros macros = TextMacros::kFilledIn);

}  // namespace zvk
