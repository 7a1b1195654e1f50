/*
 * Builds sample subjects, names and texts from a writer and number, and parses subjects back into
 * the pair.
 */
#include "messages/support/sample_messages.h"

#include <cstdio>

namespace zvk::testing {

std::string SampleSubject(int writer, int number) {
  return "w" + std::to_string(writer) + " m" + std::to_string(number);
}

std::string SampleSender(int writer) {
  return "Writer " + std::to_string(writer);
}

std::string SampleReceiver(int writer) {
  return "Reader " + std::to_string(writer);
}

std::string SampleText(int writer, int number) {
  const std::string line =
      "Writer " + std::to_string(writer) + " says message " + std::to_string(number) + " is here.";
  // Numbers ending in 9 get 150 lines; the rest get 1 + (number % 7) * 5, so number 3 has 16 lines
  // and number 7 has 1.
  const int lines = number % 10 == 9 ? 150 : 1 + number % 7 * 5;
  std::string text;
  for (int i = 0; i < lines; ++i) {
    text += line + " " + std::to_string(i) + "\r";
  }
  return text;
}

bool ParseSampleSubject(const std::string& subject, int& writer, int& number) {
  char tail = 0;
  // The extra %c converts only when something follows the number, so "w3 m12x" gives 3 and is
  // rejected while "w3 m12" gives 2.
  return std::sscanf(subject.c_str(), "w%d m%d%c", &writer, &number, &tail) == 2;
}

}  // namespace zvk::testing
