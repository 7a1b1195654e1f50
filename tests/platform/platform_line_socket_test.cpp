/*
 * Tests the socket line from both ends. In-process, a socketpair gives the door's end to
 * MakeSocketLine, and the test writes and reads the other end as the caller's telnet client. Out
 * of process, a helper door is handed a socket number and echoes what it receives. The fixture
 * uses a FakeClock, so waits and the stall limit pass in simulated milliseconds rather than real
 * time. The tests cover dropping telnet commands, doubling 0xFF, gathering output into blocks,
 * purges, hang-up and DTR as carrier loss, CP437/UTF-8 translation, and the input and output
 * limits.
 */
#include <fcntl.h>
#include <sys/socket.h>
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

using namespace std::string_literals;

using test::ReadToEnd;
using test::ReadUntil;
using test::WriteAll;

// The door's end of a socketpair as its line; the test plays the caller's
// telnet client on the other end.
class SocketLineTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends_), 0);
    // The caller's end is non-blocking so that CallerReads and WriteUntilFull stop when read or
    // write fails with EAGAIN instead of hanging.
    fcntl(ends_[1], F_SETFL, O_NONBLOCK);
    line_ = MakeSocketLine(clock_, ends_[0]);
    ASSERT_TRUE(line_->Open());
  }
  void TearDown() override {
    // The line is destroyed before ends_[0] is closed, so the descriptor is closed only after the
    // line has finished with it.
    line_.reset();
    CloseCaller();
    close(ends_[0]);
  }
  int Caller() const { return ends_[1]; }
  // Marking the end -1 keeps TearDown from closing the same number a second time, after it may
  // already belong to another file.
  void CloseCaller() {
    if (ends_[1] >= 0) {
      close(ends_[1]);
      ends_[1] = -1;
    }
  }
  // Collects up to count bytes through Receive and stops early at kNoCarrier, so after a hang-up
  // the result can be shorter than count.
  std::string Received(std::size_t count) {
    std::string bytes;
    while (bytes.size() < count) {
      const int byte = line_->Receive();
      if (byte == Line::kNoCarrier) {
        break;
      }
      bytes.push_back(static_cast<char>(byte));
    }
    return bytes;
  }
  // Drains whatever the line has written so far; the loop ends at end of file or at EAGAIN once
  // the non-blocking socket is empty.
  std::string CallerReads() {
    std::string bytes;
    char buffer[65536];
    ssize_t count = 0;
    while ((count = read(Caller(), buffer, sizeof buffer)) > 0) {
      bytes.append(buffer, static_cast<std::size_t>(count));
    }
    return bytes;
  }

  FakeClock clock_;
  int ends_[2] = {-1, -1};
  std::unique_ptr<Line> line_;
};

TEST_F(SocketLineTest, ReadsWhatTheCallerTypedWithoutTelnetCommands) {
  WriteAll(Caller(),
           "\xFF\xFB\x01"
           "a\xFF\xFA\x1F\x00\x50\x00\x19\xFF\xF0"
           "b\xFF\xFF"
           "c\r\0d\r\ne"s);
  // Traced: IAC WILL 1 and the whole IAC SB … IAC SE subnegotiation vanish, IAC IAC becomes one
  // 0xFF, CR NUL and CR LF both become CR, leaving a b FF c CR d CR e, which is 8 bytes.
  EXPECT_EQ(Received(8),
            "ab\xFF"
            "c\rd\re");
  // Nothing is left pending, so the command bytes were consumed rather than held back.
  EXPECT_FALSE(line_->Status().dataWaiting);
}

TEST_F(SocketLineTest, EscapesOutputAndWritesItInBlocks) {
  for (int i = 0; i < 1000; ++i) {
    line_->Transmit("ab\xFF");
  }
  // Each "ab\xFF" becomes 4 wire bytes once 0xFF is doubled, so the loop gathers 4000 bytes with
  // no write.
  EXPECT_EQ(line_->Statistics().writeCalls, 0u) << "3000 wire bytes are below one block";
  line_->Transmit("z");
  EXPECT_EQ(line_->Statistics().writeCalls, 0u);
  for (int i = 0; i < 300; ++i) {
    line_->Transmit("0123456789");
  }
  // The 3000 digits take the total to 7001 wire bytes, which crosses one block, so a single write
  // goes out; Flush sends the remainder as the second.
  EXPECT_EQ(line_->Statistics().writeCalls, 1u) << "a full block goes out at once";
  line_->Flush();
  EXPECT_EQ(line_->Statistics().writeCalls, 2u);

  std::string expected;
  for (int i = 0; i < 1000; ++i) {
    expected += "ab\xFF\xFF";
  }
  expected += "z";
  for (int i = 0; i < 300; ++i) {
    expected += "0123456789";
  }
  EXPECT_EQ(CallerReads(), expected);
  EXPECT_EQ(line_->Statistics().bytesWritten, expected.size());
}

TEST_F(SocketLineTest, ReceiveWaitsOnTheClockAndFlushesFirst) {
  line_->Transmit("Password: ");
  // The callback runs while Receive waits on the fake clock. CallerReads sees the prompt only if
  // Receive flushed output before it began waiting.
  clock_.Schedule(700, [this] {
    EXPECT_EQ(CallerReads(), "Password: ") << "output is sent before the wait";
    WriteAll(Caller(), "k");
  });
  EXPECT_EQ(line_->Receive(), 'k');
  EXPECT_EQ(clock_.Monotonic(), 700);
}

TEST_F(SocketLineTest, PurgesDiscardWhatIsPendingEachWay) {
  WriteAll(Caller(), "typed ahead");
  // The bytes are still in the socket or the line's buffer, and PurgeInput must discard both.
  EXPECT_TRUE(line_->Status().dataWaiting);
  line_->PurgeInput();
  EXPECT_FALSE(line_->Status().dataWaiting);

  line_->Transmit("never sent");
  // Discards gathered output that was never written, so only "sent" reaches the caller.
  line_->PurgeOutput();
  line_->Transmit("sent");
  line_->Flush();
  EXPECT_EQ(CallerReads(), "sent");
}

TEST_F(SocketLineTest, ClosedConnectionIsTheLossOfCarrier) {
  EXPECT_TRUE(line_->Status().carrier);
  WriteAll(Caller(), "x");
  CloseCaller();
  // Buffered input outlives the hang-up; carrier loss is reported only once it has been read.
  EXPECT_EQ(line_->Receive(), 'x') << "what arrived before the hang-up is still read";
  EXPECT_EQ(line_->Receive(), Line::kNoCarrier);
  EXPECT_FALSE(line_->Status().carrier);
  EXPECT_EQ(line_->PollDescriptor(), -1) << "a dead line must not wake the waits";
  line_->Transmit("to nobody");
  line_->Flush();  // no SIGPIPE, no error
}

TEST_F(SocketLineTest, LoweringDtrDropsTheConnection) {
  line_->Transmit("Bye");
  line_->Flush();
  line_->SetDtr(false);
  EXPECT_FALSE(line_->Status().carrier);
  line_->SetDtr(true);
  EXPECT_FALSE(line_->Status().carrier) << "a dropped connection stays dropped";
  // The caller's end is made blocking so that ReadToEnd waits for end of file. This shows "Bye"
  // was flushed before the connection was dropped.
  fcntl(Caller(), F_SETFL, 0);
  EXPECT_EQ(ReadToEnd(Caller()), "Bye");
}

// Bytes the caller can write before the connection takes no more.
std::size_t WriteUntilFull(int fd) {
  // Writes 4096-byte blocks until the full socket refuses more; partial writes are counted, so the
  // result is the room that was free.
  const std::string block(4096, 'x');
  std::size_t written = 0;
  ssize_t count = 0;
  while ((count = write(fd, block.data(), block.size())) > 0) {
    written += static_cast<std::size_t>(count);
  }
  return written;
}

TEST_F(SocketLineTest, AUtf8CallerGetsAndSendsCp437AsUnicode) {
  // SetCallerUtf8 belongs to DescriptorLine, not to Line, hence the cast.
  static_cast<DescriptorLine&>(*line_).SetCallerUtf8(true);
  line_->Transmit("\xC9\xCD\xBB \xB0\xB1\xB2 \x1B[2J\xFF");
  line_->Flush();
  // The box and shade bytes become their Unicode forms and escape sequences pass through
  // untouched. 0xFF becomes U+00A0, which is no longer a telnet IAC, so it is not doubled.
  EXPECT_EQ(CallerReads(), "\u2554\u2550\u2557 \u2591\u2592\u2593 \x1B[2J\u00A0");
  // "é" split between two reads, a character CP437 lacks, then "ü".
  WriteAll(Caller(), "a\xC3");
  EXPECT_EQ(Received(1), "a");
  WriteAll(Caller(), "\xA9\u20AC\u00FC\r");
  // 0xC3 waits for its second byte, and é then becomes CP437 0x82. € has no CP437 form and yields
  // nothing, and ü becomes 0x81.
  EXPECT_EQ(Received(3), "\x82\x81\r");
}

TEST_F(SocketLineTest, AFloodIsLeftWaitingInTheSystemBeyondABoundedBuffer) {
  // The caller fills the socket; input keeps showing as waiting across 100 polls, and the second
  // fill shows the line took at most kInputLimit bytes.
  WriteUntilFull(Caller());
  for (int look = 0; look < 100; ++look) {
    EXPECT_TRUE(line_->Status().dataWaiting);
    EXPECT_TRUE(line_->InputReady());
  }
  // The door took at most its buffer's worth from the connection.
  EXPECT_LE(WriteUntilFull(Caller()), DescriptorLine::kInputLimit);
  EXPECT_EQ(Received(3), "xxx");
}

TEST_F(SocketLineTest, ACallerWhoStopsReadingIsGoneAfterTheStallLimit) {
  const std::string screen(4096, 'y');
  const Millis start = clock_.Monotonic();
  // Nobody reads, so the socket fills and Transmit waits on the fake clock. Carrier drops after
  // exactly kOutputStallLimit simulated milliseconds, which ends the loop.
  for (int i = 0; i < 1000 && line_->Status().carrier; ++i) {
    line_->Transmit(screen);
  }
  EXPECT_FALSE(line_->Status().carrier);
  EXPECT_EQ(clock_.Monotonic() - start, DescriptorLine::kOutputStallLimit);
}

TEST(SocketLine, OpensOnlyOnAStreamSocket) {
  FakeClock clock;
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  // A pipe, -1, the unopened number 987 and a datagram socket are each refused.
  EXPECT_FALSE(MakeSocketLine(clock, pipeEnds[0])->Open());
  close(pipeEnds[0]);
  close(pipeEnds[1]);
  EXPECT_FALSE(MakeSocketLine(clock, -1)->Open());
  EXPECT_FALSE(MakeSocketLine(clock, 987)->Open());
  int datagram[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_DGRAM, 0, datagram), 0);
  EXPECT_FALSE(MakeSocketLine(clock, datagram[0])->Open());
  close(datagram[0]);
  close(datagram[1]);
}

// The door handed a socket by number, as a BBS starts it.
class SocketLineProcessTest : public test::LinePeerTest {
 protected:
  void SetUp() override {
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    caller_ = ends[1];
    // The door keeps ends[0] under the same number. The parent closes its copy so the caller sees
    // end of file once the door's copy is closed, which ReadToEnd in LoweredDtrHangsUpTheCaller
    // relies on.
    StartPeer({"socket", std::to_string(ends[0])}, {}, {ends[0]});
    close(ends[0]);
    // Tests begin only after the door reports its line is open.
    ASSERT_NE(ReadUntil(caller_, "READY\r\n").find("READY\r\n"), std::string::npos);
  }
  void TearDown() override {
    if (caller_ >= 0) {
      close(caller_);
    }
    LinePeerTest::TearDown();
  }

  int caller_ = -1;
};

TEST_F(SocketLineProcessTest, TelnetBothWays) {
  WriteAll(caller_, "A\xFF\xFD\x03\xFF\xFF\r\0B\r\n"s);
  // IAC DO 3 is dropped, IAC IAC becomes FF, and CR NUL and CR LF each become CR. The door echoes
  // what remains as hex.
  EXPECT_NE(ReadUntil(caller_, "41 FF 0D 42 0D ").find("41 FF 0D 42 0D "), std::string::npos);
  WriteAll(caller_, "q");
  // The door's closing 0xFF arrives doubled because the socket line escapes its output.
  EXPECT_EQ(ReadToEnd(caller_), "BYE\xFF\xFF");
  EXPECT_EQ(Finish(), 0);
}

TEST_F(SocketLineProcessTest, HangUpIsSeenAsCarrierLoss) {
  close(caller_);
  caller_ = -1;
  // The door's own carrier-loss status, the same 10 that the other hang-up tests expect.
  EXPECT_EQ(Finish(), 10);
}

TEST_F(SocketLineProcessTest, LoweredDtrHangsUpTheCaller) {
  // The helper reads "d" as its cue to lower DTR; the caller then gets end of file with no bytes.
  WriteAll(caller_, "d");
  EXPECT_EQ(ReadToEnd(caller_), "") << "the connection ends";
  EXPECT_EQ(Finish(), 10);
}

}  // namespace
}  // namespace zvk::platform
