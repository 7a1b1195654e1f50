// The signals that end a door run: SIGHUP (the BBS or the terminal reports the
// caller gone), SIGTERM and SIGINT (the BBS or the SysOp stops the door). The
// handlers only note the signal and wake any wait; the door ends in order at
// its next wait, never in the middle of writing a file.
#pragma once

#include "platform/clock.h"

namespace zvk::platform {

// Installs the handlers for the rest of the program (the door's main calls it
// once). Programs started later get the default actions back through exec.
void InstallEndSignals();

// True once SIGHUP has arrived: the caller's line counts as hung up.
bool HangUpSignalled();

// SIGTERM or SIGINT once one has arrived, else 0.
int StopSignal();
// Once SIGTERM or SIGINT has arrived, ends the program (ProgramEnd) with the
// usual code for the signal, 128 + its number.
void EndIfStopSignalled();

// Ready once SIGTERM or SIGINT has arrived, and once after a SIGHUP; its
// descriptor wakes a poll at once. Without the handlers installed it never
// becomes ready.
class EndSignalSource final : public InputSource {
 public:
  bool InputReady() override;
  int PollDescriptor() const override;

 private:
  bool hangUpSeen_ = false;
};

}  // namespace zvk::platform
