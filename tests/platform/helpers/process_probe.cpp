// process_probe fds <out-fd>   writes to out-fd the numbers of all open
//                              descriptors and then the value of ZVK_PROBE
// process_probe exit <code>    exits with code
// process_probe signal <n>     kills itself with signal n
// process_probe modes <out-fd> <fd>...
//                              writes to out-fd each fd with "blocking" or
//                              "non-blocking", one a line
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "modes") == 0) {
    std::string text;
    for (int i = 3; i < argc; ++i) {
      const int flags = fcntl(std::atoi(argv[i]), F_GETFL);
      text += std::string(argv[i]) + (flags < 0            ? " closed\n"
                                      : flags & O_NONBLOCK ? " non-blocking\n"
                                                           : " blocking\n");
    }
    const int out = std::atoi(argv[2]);
    return write(out, text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : 4;
  }
  if (argc != 3) {
    return 2;
  }
  const int value = std::atoi(argv[2]);
  if (std::strcmp(argv[1], "exit") == 0) {
    return value;
  }
  if (std::strcmp(argv[1], "signal") == 0) {
    signal(value, SIG_DFL);
    raise(value);
    return 3;
  }
  if (std::strcmp(argv[1], "fds") == 0) {
    std::string text = "fds";
    for (int descriptor = 0; descriptor < 1024; ++descriptor) {
      if (fcntl(descriptor, F_GETFD) >= 0) {
        text += ' ';
        text += std::to_string(descriptor);
      }
    }
    const char* probe = getenv("ZVK_PROBE");
    text += "\nZVK_PROBE=";
    text += probe != nullptr ? probe : "(unset)";
    text += '\n';
    return write(value, text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : 4;
  }
  return 2;
}
