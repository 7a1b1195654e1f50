/*
 * Runs a program as a child process joined by two pipes. The constructor forks and execs the
 * program with its standard input and output on those pipes, ReadLine splits its output into
 * lines, and CloseInput, Kill, Running and Wait end and reap it. pid_ becomes -1 once the child is
 * reaped, which turns later Kill, Running and Wait calls into no-ops, so the destructor reaps at
 * most once.
 */
#include "messages/support/helper_process.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "platform/support/helper_programs.h"

namespace zvk::testing {

std::string HelperPath(const std::string& name) {
  return test::HelperProgram(name);
}

HelperProcess::HelperProcess(const std::string& program,
                             const std::vector<std::string>& arguments) {
  int toChild[2];
  int fromChild[2];
  // O_CLOEXEC keeps the parent's pipe ends out of the executed program. The copies that dup2
  // places on standard input and output are not close-on-exec, so they survive execv.
  if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  // argv is built before fork, so the child only calls dup2, execv and _exit. argv[0] is the
  // program path.
  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);

  pid_ = fork();
  if (pid_ < 0) {
    throw std::runtime_error("fork failed");
  }
  if (pid_ == 0) {
    dup2(toChild[0], STDIN_FILENO);
    dup2(fromChild[1], STDOUT_FILENO);
    execv(program.c_str(), argv.data());
    // Reached only when execv fails, and 127 reports that. _exit skips the exit handlers and
    // stream buffers copied from the parent.
    _exit(127);
  }
  // The parent closes the child's ends of both pipes. Read then sees end of file once the child
  // closes its output, and the child sees end of input after CloseInput.
  close(toChild[0]);
  close(fromChild[1]);
  input_ = toChild[1];
  output_ = fromChild[0];
}

HelperProcess::~HelperProcess() {
  CloseInput();
  if (pid_ > 0) {
    Kill(SIGKILL);
    Wait();
  }
  if (output_ >= 0) {
    close(output_);
  }
}

std::string HelperProcess::ReadLine() {
  for (;;) {
    // Bytes after the first newline stay in pending_ for the next call.
    const auto end = pending_.find('\n');
    if (end != std::string::npos) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return line;
    }
    char buffer[256];
    const ssize_t got = read(output_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    // At end of file or on a read error, whatever is left in pending_ is returned without a line
    // end, possibly as an empty text.
    if (got <= 0) {
      std::string rest;
      rest.swap(pending_);
      return rest;
    }
    pending_.append(buffer, static_cast<std::size_t>(got));
  }
}

void HelperProcess::CloseInput() {
  if (input_ >= 0) {
    close(input_);
    input_ = -1;
  }
}

void HelperProcess::Kill(int signal) {
  if (pid_ > 0) {
    kill(pid_, signal);
  }
}

bool HelperProcess::Running() {
  if (pid_ <= 0) {
    return false;
  }
  int status = 0;
  // WNOHANG returns at once, and the child is reaped here only if it has already ended.
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    pid_ = -1;
    return false;
  }
  return true;
}

int HelperProcess::Wait() {
  if (pid_ <= 0) {
    return -1;
  }
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  // A child ended by SIGKILL gives 128 + 9 = 137.
  if (WIFSIGNALED(status)) {
    return 128 + WTERMSIG(status);
  }
  return WEXITSTATUS(status);
}

}  // namespace zvk::testing
