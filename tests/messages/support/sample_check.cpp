/*
 * Checks messages read back from a Hudson board or a JAM base against the sample generators. Each
 * message's subject is parsed back to a writer and number and recorded in a SampleSet owned by the
 * caller, which can carry it across calls so a duplicate is caught wherever it sits. The text,
 * names and flags are then compared with what SampleText, SampleSender and SampleReceiver give for
 * that pair.
 */
#include "messages/support/sample_check.h"

#include "messages/support/sample_messages.h"

namespace zvk::testing {
namespace {

// Hudson texts must begin with this line; the JAM check looks for the same program name in
// subfield 7 instead.
const std::string kPidLine = "\x01PID: Helper 1.0\r";

// Registers one message; false with a problem when it is foreign or stored twice.
bool Register(const std::string& subject, SampleSet& found, std::vector<std::string>& problems,
              int& writer, int& number) {
  if (!ParseSampleSubject(subject, writer, number)) {
    problems.push_back("foreign subject: " + subject);
    return false;
  }
  // insert's second member is false when the pair is already present, which is how a second copy
  // is told apart.
  if (!found.insert({writer, number}).second) {
    problems.push_back("stored twice: " + subject);
    return false;
  }
  return true;
}

}  // namespace

std::vector<std::string> CheckHudsonSamples(const HudsonBaseContents& base, int board,
                                            SampleSet& found) {
  std::vector<std::string> problems;
  for (const auto& message : base.messages) {
    int writer = 0;
    int number = 0;
    if (!Register(message.subject, found, problems, writer, number)) {
      continue;
    }
    // msgAttr must equal 0x48 exactly, so any other bit set by the writer counts as damage.
    if (message.text != kPidLine + SampleText(writer, number) ||
        message.whoFrom != SampleSender(writer) || message.whoTo != SampleReceiver(writer) ||
        message.board != board || message.msgAttr != 0x48) {
      problems.push_back("damaged: " + message.subject);
    }
  }
  return problems;
}

std::vector<std::string> CheckJamSamples(const JamBaseContents& base, SampleSet& found) {
  std::vector<std::string> problems;
  for (const auto& message : base.messages) {
    int writer = 0;
    int number = 0;
    // A message without subfield 6 is parsed as an empty subject and reported as foreign.
    if (!Register(message.Subfield(6).value_or(""), found, problems, writer, number)) {
      continue;
    }
    if (message.text != SampleText(writer, number) || message.Subfield(2) != SampleSender(writer) ||
        message.Subfield(3) != SampleReceiver(writer) || message.Subfield(7) != "Helper 1.0" ||
        message.attribute != 0x00800005u) {
      problems.push_back("damaged: " + message.Subfield(6).value_or(""));
    }
  }
  return problems;
}

}  // namespace zvk::testing
