/*
 * Starts and waits for child programs. Launch resolves the program along PATH, builds argv and
 * envp before fork, and clears O_NONBLOCK on inherited descriptors for the child's run. The child
 * rewires its standard descriptors, closes all but the kept ones, resets SIGPIPE and the signal
 * mask, and execs. An exec failure comes back as an errno over a close-on-exec pipe before Launch
 * returns. ChildProcess holds one pid at a time; WaitForEnd and EndIfOver, the paths that reap it,
 * also put the blocking modes back, and a running child is waited for on destruction or move
 * assignment.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <utility>

namespace zvk::platform {
namespace {

// The pointers point into strings, which must stay alive and unchanged while they are used; the
// trailing nullptr ends the list as execve requires.
std::vector<char*> PointersTo(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + 1);
  for (auto& text : strings) {
    pointers.push_back(text.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

void WriteAll(int descriptor, const void* data, std::size_t length) {
  const auto* bytes = static_cast<const char*>(data);
  while (length > 0) {
    // A short write continues where it stopped; an error other than EINTR, or a zero write, ends
    // the loop silently.
    const ssize_t put = write(descriptor, bytes, length);
    if (put < 0 && errno == EINTR) {
      continue;
    }
    if (put <= 0) {
      return;
    }
    bytes += put;
    length -= static_cast<std::size_t>(put);
  }
}

// Closes every descriptor not in keep (sorted, no duplicates). Runs in the
// child between fork and exec, so only async-signal-safe calls.
void CloseAllBut(const std::vector<int>& keep) {
  // Example: keep {0,1,2,5} closes 3..4, then 6 upward. next only rises when keep is sorted.
  unsigned next = 0;
  for (const int descriptor : keep) {
    if (static_cast<unsigned>(descriptor) > next) {
      close_range(next, static_cast<unsigned>(descriptor) - 1, 0);
    }
    next = static_cast<unsigned>(descriptor) + 1;
  }
  close_range(next, UINT_MAX, 0);
}

// The child's side of Start: never returns. An exec failure is reported
// through report (close-on-exec, so a successful exec closes it silently).
[[noreturn]] void RunChild(const char* path, char* const* argv, char* const* envp,
                           const std::vector<int>& inherit, const std::vector<int>& keep,
                           const ChildStdio& stdio, int report) {
  const int standard[] = {stdio.input, stdio.output, stdio.error};
  for (int target = 0; target < 3; ++target) {
    // A negative entry leaves the inherited standard descriptor in place.
    if (standard[target] >= 0 && standard[target] != target) {
      dup2(standard[target], target);
    }
  }
  for (const int descriptor : inherit) {
    // Clearing FD_CLOEXEC lets these survive execve; they are in keep, so CloseAllBut spares them
    // too.
    fcntl(descriptor, F_SETFD, 0);
  }
  // report is in keep, so it survives here and closes only on a successful exec.
  CloseAllBut(keep);
  // The door may ignore SIGPIPE for its socket; the child starts with defaults.
  signal(SIGPIPE, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  // A signal mask survives execve, so it is emptied first.
  sigprocmask(SIG_SETMASK, &none, nullptr);
  execve(path, argv, envp);
  const int error = errno;
  WriteAll(report, &error, sizeof error);
  // By the time the parent reaps this exit, it has already read the errno.
  _exit(127);
}

// Returns 0 when the pipe closes with no data, as after a successful exec, and also on a partial
// read.
int ReadChildError(int descriptor) {
  int error = 0;
  std::size_t got = 0;
  auto* bytes = reinterpret_cast<char*>(&error);
  while (got < sizeof error) {
    const ssize_t n = read(descriptor, bytes + got, sizeof error - got);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      break;
    }
    got += static_cast<std::size_t>(n);
  }
  return got == sizeof error ? error : 0;
}

}  // namespace

bool IsExecutableFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::optional<std::string> FindOnPath(const std::string& program, const Environment& environment) {
  if (program.empty()) {
    return std::nullopt;
  }
  if (program.find('/') != std::string::npos) {
    // A name containing a slash is taken as given, without searching PATH.
    return IsExecutableFile(program) ? std::optional<std::string>(program) : std::nullopt;
  }
  // Without PATH, a fixed default list is searched.
  const std::string path = environment.Get("PATH").value_or("/usr/local/bin:/usr/bin:/bin");
  std::size_t start = 0;
  // The <= means a trailing colon still yields a final empty entry.
  while (start <= path.size()) {
    const auto end = std::min(path.find(':', start), path.size());
    std::string directory = path.substr(start, end - start);
    start = end + 1;
    // An empty entry stands for the current directory.
    const std::string candidate =
        (directory.empty() ? std::string(".") : directory) + "/" + program;
    if (IsExecutableFile(candidate)) {
      return candidate;
    }
  }
  return std::nullopt;
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), handedModes_(std::exchange(other.handedModes_, {})) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    // A child still running here is reaped first, which blocks until it ends.
    if (Running()) {
      Wait();
    }
    pid_ = std::exchange(other.pid_, -1);
    handedModes_ = std::exchange(other.handedModes_, {});
  }
  return *this;
}

ChildProcess::~ChildProcess() {
  if (Running()) {
    Wait();
  }
}

DosError ChildProcess::Start(const std::string& program, const std::vector<std::string>& arguments,
                             const Environment& environment, const std::vector<int>& inherit) {
  return Launch(program, arguments, environment, inherit, {});
}

DosError ChildProcess::StartWithStdio(const std::string& program,
                                      const std::vector<std::string>& arguments,
                                      const Environment& environment, const ChildStdio& stdio) {
  // Each supplied descriptor must be open; -1 entries are passed over.
  for (const int descriptor : {stdio.input, stdio.output, stdio.error}) {
    if (descriptor >= 0 && fcntl(descriptor, F_GETFD) < 0) {
      return dos::kInvalidHandle;
    }
  }
  return Launch(program, arguments, environment, {}, stdio);
}

DosError ChildProcess::Launch(const std::string& program, const std::vector<std::string>& arguments,
                              const Environment& environment, const std::vector<int>& inherit,
                              const ChildStdio& stdio) {
  // Only one child at a time: a Launch while one is running is refused.
  if (Running()) {
    return dos::kAccessDenied;
  }
  const auto path = FindOnPath(program, environment);
  if (!path) {
    return dos::kFileNotFound;
  }
  for (const int descriptor : inherit) {
    if (descriptor < 0 || fcntl(descriptor, F_GETFD) < 0) {
      return dos::kInvalidHandle;
    }
  }
  // Everything the child needs is built before fork: after it, only
  // async-signal-safe calls are allowed.
  std::vector<std::string> argumentStrings{program};
  // argv[0] is the program as the caller named it, not the resolved path.
  argumentStrings.insert(argumentStrings.end(), arguments.begin(), arguments.end());
  std::vector<std::string> environmentStrings = environment.ToStrings();
  const auto argv = PointersTo(argumentStrings);
  const auto envp = PointersTo(environmentStrings);

  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    return DosErrorFromErrno(errno);
  }
  // keep always holds 0, 1, 2 and the pipe's write end; sorting and removing duplicates give
  // CloseAllBut the order it needs.
  std::vector<int> keep{0, 1, 2, report[1]};
  keep.insert(keep.end(), inherit.begin(), inherit.end());
  std::sort(keep.begin(), keep.end());
  keep.erase(std::unique(keep.begin(), keep.end()), keep.end());

  // Done before fork so the child starts on blocking descriptors; the fork-failure path and every
  // later reap call RestoreModes.
  HandOverBlocking(inherit);
  const pid_t pid = fork();
  if (pid == 0) {
    RunChild(path->c_str(), argv.data(), envp.data(), inherit, keep, stdio, report[1]);
  }
  // errno is saved before close can change it.
  const int forkError = errno;
  // Closing the parent's write end lets ReadChildError see end of file once the child has exec'd.
  close(report[1]);
  if (pid < 0) {
    close(report[0]);
    RestoreModes();
    return DosErrorFromErrno(forkError);
  }
  const int execError = ReadChildError(report[0]);
  close(report[0]);
  pid_ = pid;
  if (execError != 0) {
    // The failed child is reaped at once; ENOENT becomes kFileNotFound, and other errors go
    // through DosErrorFromErrno.
    Wait();
    return execError == ENOENT ? dos::kFileNotFound : DosErrorFromErrno(execError);
  }
  return dos::kOk;
}

int ChildProcess::Wait() {
  const ChildEnd end = WaitForEnd();
  if (!end.ran) {
    return -1;
  }
  // Example: a child ended by signal 9 gives 128+9 = 137; -1 means there was no child or waitpid
  // failed.
  return end.signal != 0 ? 128 + end.signal : end.exitStatus;
}

ChildEnd ChildProcess::WaitForEnd() {
  if (!Running()) {
    return {};
  }
  int status = 0;
  pid_t waited = 0;
  while ((waited = waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
  }
  // pid_ is cleared even when waitpid failed, so the object does not keep a child it cannot reap.
  pid_ = -1;
  RestoreModes();
  if (waited < 0) {
    return {};
  }
  if (WIFSIGNALED(status)) {
    return {true, 0, WTERMSIG(status)};
  }
  return {true, WEXITSTATUS(status), 0};
}

std::optional<ChildEnd> ChildProcess::EndIfOver() {
  if (!Running()) {
    return std::nullopt;
  }
  int status = 0;
  pid_t waited = 0;
  while ((waited = waitpid(pid_, &status, WNOHANG)) < 0 && errno == EINTR) {
  }
  // With WNOHANG, a 0 means the child is still running; pid and modes are kept.
  if (waited == 0) {
    return std::nullopt;
  }
  pid_ = -1;
  RestoreModes();
  if (waited < 0) {
    return ChildEnd{};
  }
  if (WIFSIGNALED(status)) {
    return ChildEnd{true, 0, WTERMSIG(status)};
  }
  return ChildEnd{true, WEXITSTATUS(status), 0};
}

// O_NONBLOCK belongs to the open file, which parent and child share: it is
// cleared here for the child's run, not in the child, and put back afterwards.
void ChildProcess::HandOverBlocking(const std::vector<int>& inherit) {
  for (const int descriptor : inherit) {
    const int flags = fcntl(descriptor, F_GETFL);
    // Only descriptors with O_NONBLOCK set are changed; a failed F_GETFL skips the descriptor.
    if (flags < 0 || (flags & O_NONBLOCK) == 0) {
      continue;
    }
    // A close-on-exec duplicate of the same open file keeps a handle through which the flags can
    // be put back; it is not in keep, so the child closes it.
    const int duplicate = fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    if (duplicate < 0) {
      continue;
    }
    // If clearing fails, the duplicate is dropped and nothing is recorded.
    if (fcntl(duplicate, F_SETFL, flags & ~O_NONBLOCK) == 0) {
      handedModes_.push_back({duplicate, flags});
    } else {
      close(duplicate);
    }
  }
}

void ChildProcess::RestoreModes() {
  for (const HandedMode& handed : handedModes_) {
    // The saved flags, O_NONBLOCK included, go back onto the shared open file.
    fcntl(handed.duplicate, F_SETFL, handed.flags);
    close(handed.duplicate);
  }
  handedModes_.clear();
}

void ChildProcess::Kill(int signal) {
  // Nothing is sent once the child has been reaped, since pid_ is then -1.
  if (Running()) {
    kill(pid_, signal);
  }
}

std::optional<int> RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                              const Environment& environment, const std::vector<int>& inherit,
                              DosError& error) {
  ChildProcess child;
  error = child.Start(program, arguments, environment, inherit);
  if (error != dos::kOk) {
    return std::nullopt;
  }
  // Blocks until the child ends and returns Wait's code.
  return child.Wait();
}

}  // namespace zvk::platform
