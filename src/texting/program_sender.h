// The program sender: a command line the SysOp sets (gammu-smsd-inject and
// the like), run without a shell for each text.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "texting/text_sender.h"

namespace zvk::texting {

// A program gets this long to take the text; then it is ended.
inline constexpr platform::Millis kProgramTimeLimit = 30000;

// The command line is split into words first (SplitCommandWords); %NUMBER%
// and %TEXT% are then replaced inside each word, so neither value can add or
// split a word.
std::vector<std::string> ProgramArguments(std::string_view command_line,
                                          std::string_view international_digits,
                                          std::string_view text);

std::unique_ptr<TextSender> MakeProgramSender(std::string command_line, platform::Clock& clock);

}  // namespace zvk::texting
