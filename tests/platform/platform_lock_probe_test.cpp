// The mounts whose options keep byte-range locks on one machine, read from
// /proc/self/mountinfo lines: the lock test of two processes on one machine
// cannot see that.
#include <gtest/gtest.h>

#include <string>

#include "platform/lock_probe.h"

namespace zvk::platform {
namespace {

constexpr std::string_view kMounts =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "40 22 0:50 / /srv/bbs rw,relatime shared:20 - nfs4 fs:/bbs rw,vers=4.2,local_lock=none\n"
    "41 40 0:51 / /srv/bbs/msg rw,relatime - nfs fs:/msg rw,vers=3,nolock\n"
    "42 22 0:52 / /mnt/share rw - cifs //pc/share rw,nobrl,vers=3.0\n"
    "43 22 0:53 / /mnt/all rw - nfs4 fs:/all rw,local_lock=all\n"
    "44 22 0:54 / /mnt/with\\040space rw - nfs fs:/s rw,local_lock=posix\n"
    "45 22 0:55 / /mnt/smb rw - cifs //pc/smb rw,vers=3.0\n";

TEST(LockProbeTest, NetworkMountsThatKeepLocksOnThisMachineAreNamed) {
  const struct {
    const char* path;
    const char* mount;
  } cases[] = {
      {"/home/bbs", ""},
      {"/srv/bbs", ""},
      {"/srv/bbs/zarvik", ""},
      {"/srv/bbs/msg", "nfs /srv/bbs/msg, nolock"},
      {"/srv/bbs/msg/hudson", "nfs /srv/bbs/msg, nolock"},
      {"/srv/bbs/msgs", ""},
      {"/mnt/share/node1", "cifs /mnt/share, nobrl"},
      {"/mnt/all", "nfs4 /mnt/all, local_lock=all"},
      {"/mnt/with space/x", "nfs /mnt/with space, local_lock=posix"},
      {"/mnt/smb", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LocksLocalToThisHost(kMounts, c.path), c.mount) << c.path;
  }
}

}  // namespace
}  // namespace zvk::platform
