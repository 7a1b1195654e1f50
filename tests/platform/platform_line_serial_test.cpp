#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/clock.h"
#include "platform/line.h"
#include "platform/support/helper_programs.h"
#include "platform/support/line_peers.h"
#include "platform/support/scratch_dir.h"

namespace zvk::platform {
namespace {

using test::ReadUntil;
using test::WriteAll;

// A pseudo-terminal stands in for the serial port: the door opens its slave
// by path, the test is the modem on the master.
class SerialLineProcessTest : public test::LinePeerTest {
 protected:
  void SetUp() override {
    termios settings = pty_.SlaveSettings();
    cfsetispeed(&settings, B2400);
    cfsetospeed(&settings, B2400);
    ASSERT_EQ(tcsetattr(pty_.Slave(), TCSANOW, &settings), 0);
    StartPeer({"device", pty_.SlavePath()});
    ASSERT_NE(ReadUntil(pty_.Master(), "READY\r\n").find("READY\r\n"), std::string::npos);
  }

  test::PtyPair pty_;
};

TEST_F(SerialLineProcessTest, RawModeKeepsTheSpeedAndIsRestored) {
  const termios open = pty_.SlaveSettings();
  EXPECT_EQ(open.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(open.c_oflag & OPOST, 0u);
  EXPECT_EQ(cfgetospeed(&open), static_cast<speed_t>(B2400));
  WriteAll(pty_.Master(), "\r\n\x11");
  EXPECT_EQ(ReadUntil(pty_.Master(), "11 "), "0D 0A 11 ");
  WriteAll(pty_.Master(), "q");
  EXPECT_EQ(ReadUntil(pty_.Master(), "BYE\xFF"), "BYE\xFF");
  EXPECT_EQ(Finish(), 0);
  const termios closed = pty_.SlaveSettings();
  EXPECT_NE(closed.c_lflag & ICANON, 0u);
  EXPECT_EQ(cfgetospeed(&closed), static_cast<speed_t>(B2400));
}

TEST_F(SerialLineProcessTest, HangUpIsCarrierLoss) {
  pty_.CloseMaster();
  pty_.CloseSlave();
  EXPECT_EQ(Finish(), 10);
}

// A virtual modem on a pty: the line cannot read carrier detect, so a device
// the SysOp names as a modem follows the carrier from the modem's words.
TEST(SerialLine, ANamedModemOnAPtyHasItsCarrierFromItsWords) {
  test::PtyPair pty;
  FakeClock clock;
  const auto unnamed = MakeSerialLine(clock, pty.SlavePath());
  ASSERT_TRUE(unnamed->Open());
  EXPECT_FALSE(unnamed->HasModem()) << "a pty is no modem unless named one";
  unnamed->Close();

  const auto line = MakeSerialLine(clock, pty.SlavePath(), true);
  ASSERT_TRUE(line->Open());
  EXPECT_TRUE(line->HasModem());
  EXPECT_TRUE(line->Status().carrier) << "the caller is on line at the start";
  const auto modemSays = [&](std::string_view words) {
    WriteAll(pty.Master(), words);
    for (int look = 0; look < 100 && !line->Status().dataWaiting; ++look) {
      usleep(1000);
    }
    line->PurgeInput();
    return line->Status().carrier;
  };
  const auto doorSends = [&](std::string_view command) {
    line->Transmit(command);
    line->Flush();
  };
  // The hang-up: escape, ATH0, and the modem's OK; before it, the caller's
  // last screen, which need not have ended its line.
  doorSends(std::string(300, '=') + "+++");
  EXPECT_TRUE(modemSays("\r\nOK\r\n")) << "an OK to the escape is no hang-up";
  doorSends("ATH0\r\n");
  EXPECT_FALSE(modemSays("ATH0\r\r\nOK\r\n"));  // echoed, then answered
  doorSends("ATDT5551234\r\n");
  EXPECT_FALSE(modemSays("\r\nBUSY\r\n"));
  doorSends("ATDT5551234\r\n");
  EXPECT_TRUE(modemSays("\r\nCONNECT 14400\r\n"));
  for (const char* gone : {"NO CARRIER", "NO ANSWER", "NO DIALTONE"}) {
    EXPECT_TRUE(modemSays("\r\nCONNECT 14400\r\n"));
    EXPECT_FALSE(modemSays(std::string("\r\n") + gone + "\r\n")) << gone;
  }
  line->Close();
}

TEST(SerialLine, OpensOnlyATerminalDevice) {
  FakeClock clock;
  test::ScratchDir scratch;
  EXPECT_FALSE(MakeSerialLine(clock, scratch.Write("not-a-port", "x"))->Open());
  EXPECT_FALSE(MakeSerialLine(clock, scratch / "missing")->Open());
  EXPECT_FALSE(MakeSerialLine(clock, "")->Open());
}

TEST(SerialLine, OpenedDeviceIsGivenBackAtClose) {
  FakeClock clock;
  test::PtyPair pty;
  const auto line = MakeSerialLine(clock, pty.SlavePath());
  ASSERT_TRUE(line->Open());
  const int descriptor = line->PollDescriptor();
  ASSERT_GE(descriptor, 0);
  line->Transmit("AT\r");
  line->Close();
  EXPECT_EQ(ReadUntil(pty.Master(), "AT\r"), "AT\r") << "gathered output is written at close";
  EXPECT_LT(fcntl(descriptor, F_GETFD), 0) << "the device is closed";
}

}  // namespace
}  // namespace zvk::platform
