// The messages the concurrency and crash tests post: each one names its writer
// and number in its subject and carries a text of its own length, so a reader
// can tell whether it arrived whole.
#pragma once

#include <string>

namespace zvk::testing {

std::string SampleSubject(int writer, int number);
std::string SampleSender(int writer);
std::string SampleReceiver(int writer);
// Lines ending with CR; from a few bytes to past the JAM buffer and several
// Hudson blocks.
std::string SampleText(int writer, int number);
// Reads writer and number back from a subject; false when it is none of ours.
bool ParseSampleSubject(const std::string& subject, int& writer, int& number);

}  // namespace zvk::testing
