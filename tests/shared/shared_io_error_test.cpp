// The words of a file error: the DOS text, or the system's own where the DOS
// text says little.
#include <gtest/gtest.h>

#include <cerrno>

#include "shared/io_error.h"

namespace zvk {
namespace {

// The system's text replaces general failure, write fault and read fault, but not when errno is 0;
// access denied and disk full keep the DOS text even with an errno.
TEST(IoErrorTest, VagueDosTextsGiveWayToTheSystemsOwn) {
  const struct {
    platform::DosError error;
    int systemError;
    const char* reason;
  } cases[] = {
      {platform::dos::kGeneralFailure, EIO, "Input/output error"},
      {platform::dos::kWriteFault, EROFS, "Read-only file system"},
      {platform::dos::kReadFault, EIO, "Input/output error"},
      {platform::dos::kGeneralFailure, 0, "general failure"},
      {platform::dos::kAccessDenied, EACCES, "access denied"},
      {platform::dos::kDiskFull, ENOSPC, "disk full"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    EXPECT_EQ(FailureReason(c.error, c.systemError), c.reason);
  }
}

TEST(IoErrorTest, TheMessageSaysWhatFailedOnWhichPathAndWhy) {
  // ThrowIoError takes the reason from errno as it stands, so errno is set just before the call,
  // and the message shows the system's wording rather than the DOS write fault's.
  errno = ENOSPC;
  try {
    ThrowIoError("/srv/bbs/ZARVIK.CFG", platform::dos::kWriteFault, runtime_error::kDiskWriteError,
                 "cannot write");
    // Reached only if nothing was thrown.
    FAIL();
  } catch (const IoError& error) {
    EXPECT_STREQ(error.what(), "cannot write /srv/bbs/ZARVIK.CFG: No space left on device");
    EXPECT_EQ(error.Number(), runtime_error::kDiskWriteError);
  }
}

}  // namespace
}  // namespace zvk
