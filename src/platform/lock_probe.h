// Whether byte-range locks hold between two processes in a directory: the
// door's write rules count on them wherever nodes share a file (a file system
// mounted over NFS or SMB may lack them, refuse them, or keep them local to
// one machine).
#pragma once

#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace zvk::platform {

enum class LockProbeOutcome {
  kLocksHold,        // the second process was refused the range the first held
  kLockRefused,      // the lock call failed (ENOLCK, EOPNOTSUPP, ...)
  kBothGotTheLock,   // the second process got the range the first held
  kLocalToThisHost,  // they hold here, but the mount keeps them from other machines
  kNotTried,         // no scratch file could be made there
};

struct LockProbe {
  LockProbeOutcome outcome = LockProbeOutcome::kNotTried;
  int systemError = 0;  // errno of the failing call, when one failed
  std::string detail;   // what failed, in words ("the lock call of this process: ...")
};

// Makes a scratch file in the directory dosDirectory names, locks a byte of it
// from this process (the way the door locks, through files.Calls()), and has a
// second process open the file anew and try the same byte; then removes the
// file. Changes nothing else. Locks that hold between the two processes are
// still kLocalToThisHost on a network mount whose options keep them on this
// machine (read from /proc/self/mountinfo).
LockProbe ProbeLocks(const FileSystem& files, std::string_view dosDirectory);

// The network mount, in mountinfo (the text of /proc/self/mountinfo), that
// holds hostPath (absolute, links resolved) when its options keep byte-range
// locks on this machine: NFS with nolock or local_lock=posix or all, CIFS with
// nobrl. Its description ("nfs4 /mnt/bbs, local_lock=all"), or empty.
std::string LocksLocalToThisHost(std::string_view mountinfo, std::string_view hostPath);

}  // namespace zvk::platform
