/*
 * Tests stdio lines in two setups. One is a helper door whose controlling terminal, standard input
 * and standard output are a pty slave. The other is a line built in-process on two pipes. Raw and
 * Cooked check the termios flags the door must switch off while open and restore afterwards. The
 * tests expect a hang-up to end the door with its carrier-loss status rather than a signal. They
 * also check gathered output, end of file as carrier loss, SIGPIPE handling given back at close,
 * the stall limit, and DTR having no effect.
 */
#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/clock.h"
#include "platform/line.h"
#include "platform/line_descriptor.h"
#include "platform/support/helper_programs.h"
#include "platform/support/line_peers.h"

namespace zvk::platform {
namespace {

using test::ReadToEnd;
using test::ReadUntil;
using test::WriteAll;

// Raw means canonical input, echo and signal keys are off, CR is not turned into NL on input, and
// output is not post-processed.
bool Raw(const termios& settings) {
  return (settings.c_lflag & (ICANON | ECHO | ISIG)) == 0 && (settings.c_iflag & ICRNL) == 0 &&
         (settings.c_oflag & OPOST) == 0;
}

// Cooked requires every one of those flags to be on; a fresh pty starts this way, as SetUp asserts
// before the door runs.
bool Cooked(const termios& settings) {
  return (settings.c_lflag & (ICANON | ECHO | ISIG)) == (ICANON | ECHO | ISIG) &&
         (settings.c_iflag & ICRNL) != 0 && (settings.c_oflag & OPOST) != 0;
}

// The door on a pseudo-terminal that is its controlling terminal, standard
// input and output, the way a BBS runs a native door.
class StdioLineProcessTest : public test::LinePeerTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Cooked(pty_.SlaveSettings()));
    StartPeer({"stdio"}, pty_.SlavePath());
    ASSERT_NE(ReadUntil(pty_.Master(), "READY\r\n").find("READY\r\n"), std::string::npos);
  }

  test::PtyPair pty_;
};

TEST_F(StdioLineProcessTest, RawWhileOpenAndRestoredWhenClosed) {
  EXPECT_TRUE(Raw(pty_.SlaveSettings()));
  // CR stays CR, Ctrl-C is a byte, nothing is echoed by the terminal.
  WriteAll(pty_.Master(), "\r\x03\xFF");
  // With ICRNL off CR stays 0D, and with ISIG off Ctrl-C arrives as the byte 03 instead of a
  // signal.
  EXPECT_EQ(ReadUntil(pty_.Master(), "FF "), "0D 03 FF ");
  WriteAll(pty_.Master(), "q");
  EXPECT_EQ(ReadUntil(pty_.Master(), "BYE\xFF"), "BYE\xFF") << "no telnet escaping on stdio";
  EXPECT_EQ(Finish(), 0);
  EXPECT_TRUE(Cooked(pty_.SlaveSettings()));
}

TEST_F(StdioLineProcessTest, RestoredWhenTheProgramEnds) {
  // The helper answers "x" by printing END and exiting with 7 without closing its line, yet the
  // terminal still comes back cooked.
  WriteAll(pty_.Master(), "x");
  EXPECT_EQ(ReadUntil(pty_.Master(), "END"), "END");
  EXPECT_EQ(Finish(), 7);
  EXPECT_TRUE(Cooked(pty_.SlaveSettings()));
}

TEST_F(StdioLineProcessTest, HangUpIsCarrierLossNotDeath) {
  // Closing the master hangs up the slave, which is the door's controlling terminal.
  pty_.CloseMaster();
  EXPECT_EQ(Finish(), 10) << "128 + 1 would mean SIGHUP killed the door";
}

// Standard input and output as pipes (a BBS that runs doors on pipes).
TEST(StdioLine, PipesGatherOutputAndEndOfFileIsCarrierLoss) {
  int toDoor[2];
  int fromDoor[2];
  ASSERT_EQ(pipe(toDoor), 0);
  ASSERT_EQ(pipe(fromDoor), 0);
  FakeClock clock;
  {
    const auto line = MakeStdioLine(clock, toDoor[0], fromDoor[1]);
    ASSERT_TRUE(line->Open());
    // 26 one-byte Transmits are gathered with no write; all of them later leave in a single write.
    for (char c = 'a'; c <= 'z'; ++c) {
      line->Transmit(std::string(1, c));
    }
    EXPECT_EQ(line->Statistics().writeCalls, 0u);
    WriteAll(toDoor[1], "y");
    EXPECT_EQ(line->Receive(), 'y');
    line->Flush();
    EXPECT_EQ(line->Statistics().writeCalls, 1u);
    EXPECT_EQ(ReadUntil(fromDoor[0], "z"), "abcdefghijklmnopqrstuvwxyz");

    // Closing the pipe's write end gives the door end of file, which counts as carrier loss.
    close(toDoor[1]);
    EXPECT_EQ(line->Receive(), Line::kNoCarrier);
    EXPECT_FALSE(line->Status().carrier);

    // A reader that has gone must not kill the program with SIGPIPE.
    close(fromDoor[0]);
    line->Transmit("lost");
    line->Flush();
  }
  // The block has ended, so the line is destroyed, and SIGPIPE's disposition must be back to the
  // default.
  struct sigaction pipeAction {};
  sigaction(SIGPIPE, nullptr, &pipeAction);
  EXPECT_EQ(pipeAction.sa_handler, SIG_DFL) << "signal handling restored at close";
  close(toDoor[0]);
  close(fromDoor[1]);
}

TEST(StdioLine, ABlockingPipeNobodyReadsEndsTheCallAfterTheStallLimit) {
  int toDoor[2];
  int fromDoor[2];
  ASSERT_EQ(pipe(toDoor), 0);
  ASSERT_EQ(pipe(fromDoor), 0);
  FakeClock clock;
  const auto line = MakeStdioLine(clock, toDoor[0], fromDoor[1]);
  ASSERT_TRUE(line->Open());
  const std::string screen(4096, 'y');
  // fromDoor[0] is never read, so the pipe fills and Transmit waits on the fake clock until the
  // stall limit drops carrier.
  for (int i = 0; i < 1000 && line->Status().carrier; ++i) {
    line->Transmit(screen);
  }
  EXPECT_FALSE(line->Status().carrier);
  EXPECT_EQ(clock.Monotonic(), DescriptorLine::kOutputStallLimit);
  // The line waits out the stall without leaving O_NONBLOCK set on the shared pipe.
  EXPECT_EQ(fcntl(fromDoor[1], F_GETFL) & O_NONBLOCK, 0) << "the pipe's own mode is kept";
  line->Close();
  for (const int fd : {toDoor[0], toDoor[1], fromDoor[0], fromDoor[1]}) {
    close(fd);
  }
}

TEST(StdioLine, PipesHaveNoModemLines) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  FakeClock clock;
  const auto line = MakeStdioLine(clock, ends[0], ends[1]);
  ASSERT_TRUE(line->Open());
  line->SetDtr(false);
  EXPECT_TRUE(line->Status().carrier) << "without modem lines DTR changes nothing";
  line->Close();
  close(ends[0]);
  close(ends[1]);
}

}  // namespace
}  // namespace zvk::platform
