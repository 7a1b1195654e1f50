// A stand-in for the BBS's message editor, run by the door's tests.
//
//   test_editor save [descriptor]   writes the message file named by the
//                                   environment variable ZVK_TEST_MSGTMP
//   test_editor quit                leaves without saving
//   test_editor fail <status>       leaves without saving, with that exit status
//   test_editor kill                ends by SIGKILL without saving
//   test_editor savefail            saves, then exits with status 1
//
// With a descriptor (the caller's line the door handed down), the editor
// greets the caller on it, reads one line of text typed there (ended by CR)
// and puts it into the message, followed by the line "Line: blocking" or
// "Line: non-blocking" (the mode it was handed the descriptor in).
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

std::string ReadLineFrom(int fd) {
  std::string text;
  char c = 0;
  while (::read(fd, &c, 1) == 1 && c != '\r') {
    text += c;
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "quit") == 0) {
    return 0;
  }
  if (std::strcmp(argv[1], "fail") == 0) {
    return argc >= 3 ? std::atoi(argv[2]) : 1;
  }
  if (std::strcmp(argv[1], "kill") == 0) {
    ::raise(SIGKILL);
  }
  const char* path = std::getenv("ZVK_TEST_MSGTMP");
  if (path == nullptr) {
    std::fprintf(stderr, "test_editor: ZVK_TEST_MSGTMP is not set\n");
    return 2;
  }
  std::string body = "Hello SysOp, I like BBSes.";
  if (argc >= 3) {
    const int fd = std::atoi(argv[2]);
    const char greeting[] = "\r\nTest editor: type your message and press Enter\r\n";
    if (::write(fd, greeting, sizeof greeting - 1) < 0) {
      return 3;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    const char* mode = (flags & O_NONBLOCK) != 0 ? "non-blocking" : "blocking";
    body = ReadLineFrom(fd) + "\r\nLine: " + mode;
  }
  std::ofstream(path, std::ios::binary) << body << "\r\n";
  return std::strcmp(argv[1], "savefail") == 0 ? 1 : 0;
}
