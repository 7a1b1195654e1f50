// lock_holder <file> <position> <length> <command-fd> <report-fd>
//
// Opens file for reading and writing, locks the range, writes "locked\n" to
// report-fd, then obeys the lines read from command-fd: "unlock" (answers
// "unlocked\n") and "exit". End of input also ends it. Lets tests hold a lock
// in a real second process.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/file.h"

namespace {

void Report(int descriptor, std::string line) {
  line += '\n';
  if (write(descriptor, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
    std::exit(3);
  }
}

bool ReadLine(int descriptor, std::string& line) {
  line.clear();
  char c = 0;
  while (read(descriptor, &c, 1) == 1) {
    if (c == '\n') {
      return true;
    }
    line += c;
  }
  return !line.empty();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zvk::platform;
  if (argc != 6) {
    std::fprintf(stderr, "usage: lock_holder file position length command-fd report-fd\n");
    return 2;
  }
  const std::uint64_t position = std::strtoull(argv[2], nullptr, 10);
  const std::uint64_t length = std::strtoull(argv[3], nullptr, 10);
  const int commands = std::atoi(argv[4]);
  const int report = std::atoi(argv[5]);

  File file;
  if (const DosError error = file.Open(argv[1], Access::kReadWrite, Disposition::kOpenExisting)) {
    Report(report, "open error " + std::to_string(static_cast<int>(error)));
    return 1;
  }
  if (const DosError error = file.LockRegion(position, length)) {
    Report(report, "lock error " + std::to_string(error));
    return 1;
  }
  Report(report, "locked");
  std::string command;
  while (ReadLine(commands, command)) {
    if (command == "unlock") {
      Report(report, file.UnlockRegion(position, length) == dos::kOk ? "unlocked" : "unlock error");
    } else if (command == "exit") {
      break;
    }
  }
  return 0;
}
