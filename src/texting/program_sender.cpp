#include "texting/program_sender.h"

namespace zvk::texting {
namespace {

class ProgramSender final : public TextSender {
 public:
  ProgramSender(std::string command_line, platform::Clock& clock)
      : commandLine_(std::move(command_line)), clock_(clock) {}

  SendResult Send(std::string_view, std::string_view) override {
    return {false, "the program sender is not built yet"};
  }

 private:
  std::string commandLine_;
  platform::Clock& clock_;
};

}  // namespace

std::vector<std::string> SplitProgramWords(std::string_view command_line) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  bool quoted = false;
  for (char c : command_line) {
    if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (inWord) {
        words.push_back(std::move(word));
        word.clear();
        inWord = false;
      }
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) {
    words.push_back(std::move(word));
  }
  return words;
}

namespace {

void ReplaceAll(std::string& word, std::string_view code, std::string_view value) {
  for (std::size_t at = word.find(code); at != std::string::npos;
       at = word.find(code, at + value.size())) {
    word.replace(at, code.size(), value);
  }
}

}  // namespace

std::vector<std::string> ProgramArguments(std::string_view command_line,
                                          std::string_view international_digits,
                                          std::string_view text) {
  std::vector<std::string> words = SplitProgramWords(command_line);
  for (std::string& word : words) {
    ReplaceAll(word, "%NUMBER%", international_digits);
    ReplaceAll(word, "%TEXT%", text);
  }
  return words;
}

std::unique_ptr<TextSender> MakeProgramSender(std::string command_line, platform::Clock& clock) {
  return std::make_unique<ProgramSender>(std::move(command_line), clock);
}

}  // namespace zvk::texting
