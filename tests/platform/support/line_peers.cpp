/*
 * Gives tests the far ends of terminal lines: a pseudo-terminal pair, a forked child program that
 * can be made session leader on the pty slave, and reads bounded by a monotonic deadline.
 * WaitReadable is the shared poll loop behind ReadUntil, ReadToEnd and WaitForExit, which polls a
 * pidfd of the child. LinePeerTest ties StartProgram to the line_peer helper: StartPeer forks it,
 * Finish waits the full time and forgets the child, and TearDown reaps any child left over with a
 * one-millisecond wait that kills it.
 */
#include "platform/support/line_peers.h"

#include "platform/support/helper_programs.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace zvk::test {
namespace {

long long NowMillis() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Monotonic milliseconds, so deadlines are unaffected by changes to the wall clock.
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

// Waits up to the deadline for fd to become readable; false on time-out.
bool WaitReadable(int fd, long long deadline) {
  while (true) {
    // The time left is recomputed on each pass, so an EINTR retry does not restart the full wait.
    const long long left = deadline - NowMillis();
    if (left <= 0) {
      return false;
    }
    pollfd watched{fd, POLLIN, 0};
    const int result = poll(&watched, 1, static_cast<int>(left));
    if (result > 0) {
      return true;
    }
    // A time-out loops back to the left <= 0 check and EINTR retries; any other poll error counts
    // as not readable.
    if (result < 0 && errno != EINTR) {
      return false;
    }
  }
}

}  // namespace

PtyPair::PtyPair() {
  master_ = posix_openpt(O_RDWR | O_NOCTTY);
  // posix_openpt, grantpt and unlockpt must all succeed, in this order, before the slave can be
  // opened.
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
    throw std::runtime_error("no pseudo-terminal");
  }
  slavePath_ = ptsname(master_);
  // O_NOCTTY keeps the test process from taking the slave as its own controlling terminal.
  slave_ = open(slavePath_.c_str(), O_RDWR | O_NOCTTY);
  if (slave_ < 0) {
    throw std::runtime_error("cannot open " + slavePath_);
  }
}

PtyPair::~PtyPair() {
  CloseMaster();
  CloseSlave();
}

void PtyPair::CloseMaster() {
  if (master_ >= 0) {
    close(master_);
    master_ = -1;
  }
}

void PtyPair::CloseSlave() {
  if (slave_ >= 0) {
    close(slave_);
    slave_ = -1;
  }
}

termios PtyPair::SlaveSettings() const {
  termios settings{};
  tcgetattr(slave_, &settings);
  return settings;
}

pid_t StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& terminal, const std::vector<int>& keep) {
  // argv[0] is the program path itself; argv points into the strings of words, which stay alive in
  // the child until execv.
  std::vector<std::string> words = {program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);

  const pid_t child = fork();
  // The parent gets the child's pid here, or -1 if fork failed.
  if (child != 0) {
    return child;
  }
  if (!terminal.empty()) {
    // setsid makes the child a session leader without a terminal, so the slave opened next can
    // become its controlling terminal; TIOCSCTTY then asks for it explicitly.
    setsid();
    const int fd = open(terminal.c_str(), O_RDWR);  // becomes the controlling terminal
    if (fd < 0) {
      // 126 tells a terminal that could not be opened apart from 127, a failed execv.
      _exit(126);
    }
    ioctl(fd, TIOCSCTTY, 0);
    dup2(fd, 0);
    dup2(fd, 1);
    // Standard error stays as inherited; the fd > 2 check keeps a descriptor that already landed
    // on 0, 1 or 2 open.
    if (fd > 2) {
      close(fd);
    }
  }
  // Each descriptor from 3 to 1023 not named in keep is closed, so the program inherits only what
  // keep lists.
  for (int fd = 3; fd < 1024; ++fd) {
    bool kept = false;
    for (const int k : keep) {
      kept = kept || k == fd;
    }
    if (!kept) {
      close(fd);
    }
  }
  execv(program.c_str(), argv.data());
  _exit(127);
}

int WaitForExit(pid_t child, int timeoutMs) {
  // A process descriptor becomes readable when the child ends.
  const int handle = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
  // If pidfd_open fails, the child is treated as not ended and is killed.
  const bool ended = handle >= 0 && WaitReadable(handle, NowMillis() + timeoutMs);
  if (handle >= 0) {
    close(handle);
  }
  int status = 0;
  if (!ended) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return -1;
  }
  waitpid(child, &status, 0);
  // A death by signal maps to 128 plus the signal: SIGKILL (9) gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string ReadUntil(int fd, std::string_view expected, int timeoutMs) {
  const long long deadline = NowMillis() + timeoutMs;
  std::string text;
  // The expected text is checked before each wait, so text already gathered ends the loop; a read
  // of 0 or an error stops early and returns what was read.
  while (text.find(expected) == std::string::npos && WaitReadable(fd, deadline)) {
    char buffer[4096];
    const ssize_t count = read(fd, buffer, sizeof buffer);
    if (count <= 0) {
      break;
    }
    text.append(buffer, static_cast<std::size_t>(count));
  }
  return text;
}

std::string ReadToEnd(int fd, int timeoutMs) {
  const long long deadline = NowMillis() + timeoutMs;
  std::string text;
  // Stops at end of file, at a read error such as EIO on a master whose slave side is gone, or at
  // the deadline.
  while (WaitReadable(fd, deadline)) {
    char buffer[4096];
    const ssize_t count = read(fd, buffer, sizeof buffer);
    if (count <= 0) {
      break;
    }
    text.append(buffer, static_cast<std::size_t>(count));
  }
  return text;
}

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = write(fd, bytes.data(), bytes.size());
    // EINTR retries; a partial write advances the view, so every byte goes out in order.
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count <= 0) {
      throw std::runtime_error("write failed");
    }
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
}

void LinePeerTest::StartPeer(const std::vector<std::string>& arguments, const std::string& terminal,
                             const std::vector<int>& keep) {
  child_ = StartProgram(HelperProgram("line_peer"), arguments, terminal, keep);
}

void LinePeerTest::TearDown() {
  if (child_ > 0) {
    // With one millisecond to spare, a child still running is killed and reaped, so none outlives
    // the test.
    WaitForExit(child_, 1);
  }
}

int LinePeerTest::Finish() {
  const int code = WaitForExit(child_);
  // Clearing child_ keeps TearDown from waiting on a pid already reaped.
  child_ = -1;
  return code;
}

}  // namespace zvk::test
