// The sample DOOR32 launcher of examples/: a BBS's DOOR32.SYS turned into the
// door's options, and the caller's socket handed on to the real door.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "door/support/door_calls.h"
#include "platform/support/line_peers.h"
#include "platform/support/scratch_dir.h"

namespace zvk {
namespace {

constexpr int kHandedOverSocket = 17;

class Door32LauncherTest : public ::testing::Test {
 protected:
  // Starts the launcher on board with the door's end of a socket pair as
  // descriptor 17; returns the caller's end.
  int StartLauncher(const std::string& board) {
    int sockets[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, sockets) != 0 ||
        dup2(sockets[1], kHandedOverSocket) != kHandedOverSocket) {
      ADD_FAILURE() << "no socket pair";
      return -1;
    }
    close(sockets[1]);
    ::setenv("ZRVK", board.c_str(), 1);
    ::setenv("ZARVIK", test::DoorProgram().c_str(), 1);
    launcher_ = test::StartProgram(
        "/bin/sh", {std::string(ZVK_SOURCE_DIR) + "/examples/door32-launcher.sh", board}, {},
        {kHandedOverSocket});
    close(kHandedOverSocket);
    return sockets[0];
  }

  // The variables name this test's scratch board: a later test that starts
  // the door must not inherit them.
  void TearDown() override {
    ::unsetenv("ZRVK");
    ::unsetenv("ZARVIK");
  }

  test::ScratchDir scratch;
  pid_t launcher_ = -1;
};

TEST_F(Door32LauncherTest, TheCallerOnTheHandedOverSocketGetsTheDoor) {
  const std::string board = test::CopyDemoBoard(scratch);
  std::remove((board + "/DORINFO1.DEF").c_str());  // the launcher writes one
  std::ofstream(board + "/DOOR32.SYS", std::ios::binary)
      << "2\r\n"
      << kHandedOverSocket
      << "\r\n38400\r\nDemo BBS\r\n3\r\nDemo Caller\r\nDemo\r\n10\r\n60\r\n1\r\n1\r\n";
  const int caller = StartLauncher(board);
  ASSERT_GE(caller, 0);

  EXPECT_NE(test::WithoutEscapes(test::ReadUntil(caller, "uit")).find("Main Menu - Make A Choice"),
            std::string::npos);
  close(caller);  // the caller hangs up
  EXPECT_EQ(test::WaitForExit(launcher_), 0);
  EXPECT_NE(test::ReadWholeFile(board + "/ZARVIK.LOG").find(" - Demo Caller ran Zarvik."),
            std::string::npos);
  EXPECT_EQ(test::ReadWholeFile(board + "/DORINFO1.DEF"),
            "BBS\r\nSysOp\r\n\r\nCOM1\r\n38400 BAUD,N,8,1\r\n0\r\nDemo\r\nCaller\r\n\r\n1\r\n10\r\n"
            "60\r\n");
}

TEST_F(Door32LauncherTest, ADoor32FileWithANonNumberStopsTheLaunch) {
  const std::string board = test::CopyDemoBoard(scratch);
  std::ofstream(board + "/DOOR32.SYS", std::ios::binary)
      << "2\r\n17; rm -rf /\r\n38400\r\nDemo BBS\r\n3\r\nDemo "
         "Caller\r\nDemo\r\n10\r\n60\r\n1\r\n1\r\n";
  const int caller = StartLauncher(board);
  ASSERT_GE(caller, 0);
  close(caller);
  EXPECT_EQ(test::WaitForExit(launcher_), 2);
}

}  // namespace
}  // namespace zvk
