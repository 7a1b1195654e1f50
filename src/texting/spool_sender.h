// The smstools sender: each text becomes one file in the spool's outgoing
// directory, which the smsd daemon sends and moves away.
#pragma once

#include <memory>
#include <string>

#include "platform/file_system.h"
#include "texting/text_sender.h"

namespace zvk::texting {

// The file smstools reads: "To: <digits>", an empty line, then the text.
std::string SpoolFileText(std::string_view international_digits, std::string_view text);

// Writes each text into directory whole (platform::ReplaceFileWhole): under a
// hidden scratch name in the same directory (the daemon skips names that
// begin with a dot), forced to the disk, then renamed to a name of its own,
// mode 660, so the daemon never reads half a file.
std::unique_ptr<TextSender> MakeSpoolSender(
    std::string directory, const platform::FileSystem& files = platform::FileSystem());

}  // namespace zvk::texting
