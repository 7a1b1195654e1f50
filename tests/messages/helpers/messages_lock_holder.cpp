// Holds a byte-range lock on a file until its standard input closes.
// Usage: messages_lock_holder FILE OFFSET LENGTH
// Prints "locked" once the range is held, or "failed" and exits 1.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s FILE OFFSET LENGTH\n", argv[0]);
    return 2;
  }
  const int descriptor = open(argv[1], O_RDWR);
  struct flock region {};
  region.l_type = F_WRLCK;
  region.l_whence = SEEK_SET;
  region.l_start = std::atol(argv[2]);
  region.l_len = std::atol(argv[3]);
  if (descriptor < 0 || fcntl(descriptor, F_OFD_SETLK, &region) != 0) {
    std::puts("failed");
    return 1;
  }
  std::puts("locked");
  std::fflush(stdout);
  char byte;
  while (read(STDIN_FILENO, &byte, 1) > 0) {
  }
  return 0;
}
