/*
 * Records SIGHUP, SIGTERM and SIGINT in process-wide flags and wakes any blocked poll through a
 * self-pipe. The handler only sets flags and writes one byte. EndSignalSource lets a clock wait
 * watch the pipe, and EndIfStopSignalled turns a recorded stop into a ProgramEnd.
 */
#include "platform/end_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/program_end.h"

namespace zvk::platform {
namespace {

// A signal handler can reach nothing but process-wide state: the flags and
// the pipe that wakes a poll (the self-pipe trick).
volatile sig_atomic_t hangUp = 0;
// Holds the first of SIGTERM or SIGINT; later ones do not overwrite it.
volatile sig_atomic_t stop = 0;
int wakeRead = -1;
int wakeWrite = -1;

void NoteSignal(int number) {
  // write may change errno, and the interrupted code could be about to read it.
  const int savedErrno = errno;
  if (number == SIGHUP) {
    hangUp = 1;
  } else if (stop == 0) {
    stop = number;
  }
  if (wakeWrite >= 0) {
    const char byte = 0;
    // The pipe is non-blocking, so a write to a full pipe fails at once; a full pipe already wakes
    // the poll.
    [[maybe_unused]] const ssize_t ignored = write(wakeWrite, &byte, 1);
  }
  errno = savedErrno;
}

}  // namespace

void InstallEndSignals() {
  if (wakeRead < 0) {
    int ends[2];
    // Created once. If pipe2 fails, the flags still work but no poll is woken. O_CLOEXEC keeps
    // both ends out of programs started later.
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
      wakeRead = ends[0];
      wakeWrite = ends[1];
    }
  }
  struct sigaction action {};
  action.sa_handler = NoteSignal;
  sigemptyset(&action.sa_mask);
  for (const int number : {SIGHUP, SIGTERM, SIGINT}) {
    sigaction(number, &action, nullptr);
  }
}

bool HangUpSignalled() {
  return hangUp != 0;
}

int StopSignal() {
  return stop;
}

void EndIfStopSignalled() {
  if (const int received = StopSignal(); received != 0) {
    // SIGTERM (15) gives exit code 143.
    throw ProgramEnd{128 + received, EndCause::kSignal};
  }
}

bool EndSignalSource::InputReady() {
  char drained[64];
  // Emptying the pipe stops its descriptor polling readable; the flags, not the bytes, decide
  // readiness.
  while (wakeRead >= 0 && read(wakeRead, drained, sizeof drained) > 0) {
  }
  if (stop != 0) {
    return true;
  }
  if (hangUp != 0 && !hangUpSeen_) {
    hangUpSeen_ = true;
    return true;
  }
  return false;
}

int EndSignalSource::PollDescriptor() const {
  return wakeRead;
}

}  // namespace zvk::platform
