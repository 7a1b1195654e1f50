/*
 * Checks and scrubs what a text sender is given and what it says back. RefusedInput screens the
 * number and text before any sender writes them. WithoutText turns a modem's or program's reply
 * into a log line with the text and any digit runs in it masked. MakeTextSender builds the sender
 * that the configured kind names.
 */
#include "texting/text_sender.h"

#include <string>
#include <vector>

#include "texting/modem_sender.h"
#include "texting/program_sender.h"
#include "texting/spool_sender.h"

namespace zvk::texting {
namespace {

// Runs of 4 or more digits in the text: the code. They never reach the log.
std::vector<std::string> DigitRuns(std::string_view text) {
  std::vector<std::string> runs;
  std::string run;
  // The loop runs one step past the end so that a run closing the text is still flushed: "code
  // 123456" pushes "123456" on that last step.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      run += text[i];
      continue;
    }
    if (run.size() >= 4) {
      runs.push_back(run);
    }
    run.clear();
  }
  return runs;
}

void Hide(std::string& line, std::string_view secret) {
  // Every occurrence of secret in line becomes "***". An empty secret would match at every place,
  // hence the early return.
  if (secret.empty()) {
    return;
  }
  for (std::size_t at = line.find(secret); at != std::string::npos; at = line.find(secret, at)) {
    line.replace(at, secret.size(), "***");
  }
}

}  // namespace

std::string WithoutText(std::string_view line, std::string_view text) {
  std::string kept(line);
  Hide(kept, text);
  // The whole text is hidden first, then each digit run, so the code is still masked when a line
  // quotes only the digits rather than the full text.
  for (const std::string& run : DigitRuns(text)) {
    Hide(kept, run);
  }
  // Control characters are replaced after hiding, so a line end in a reply cannot split or forge a
  // log line.
  for (char& c : kept) {
    if (static_cast<unsigned char>(c) < ' ' || c == 0x7F) {
      c = '?';
    }
  }
  return kept;
}

std::string RefusedInput(std::string_view international_digits, std::string_view text) {
  const bool digits = !international_digits.empty() && international_digits.size() <= 15 &&
                      international_digits.find_first_not_of("0123456789") == std::string::npos;
  if (!digits) {
    return "the number is not 1 to 15 digits in international form";
  }
  for (char c : text) {
    if (static_cast<unsigned char>(c) < ' ' || c == 0x7F) {
      return "the text holds a control character";
    }
  }
  // An empty reason means the sender may take both.
  return "";
}

std::unique_ptr<TextSender> MakeTextSender(const TextSettings& settings, platform::Clock& clock) {
  // kOff, and any value outside the four kinds, falls through to nullptr.
  switch (settings.sender) {
    case TextSenderKind::kModem:
      return MakeModemSender(settings.device, settings.response_seconds, clock);
    case TextSenderKind::kProgram:
      return MakeProgramSender(settings.program, clock);
    case TextSenderKind::kSpool:
      return MakeSpoolSender(settings.spool_dir);
    case TextSenderKind::kOff:
      break;
  }
  return nullptr;
}

}  // namespace zvk::texting
