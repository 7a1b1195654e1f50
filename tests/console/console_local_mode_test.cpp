/*
 * Runs every console and LineOperations call in local mode against a StrictMock line, so any call
 * that reaches the line fails the test. A console opened on port 0 works with the screen, keyboard
 * and fake clock alone. It writes, reads keys and lines fed by clock callbacks, waits, purges and
 * sets DTR, and its port-0 modem calls return at once.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "console/console.h"
#include "console/line_operations.h"
#include "console/support/console_rig.h"
#include "platform/keyboard.h"
#include "platform/line.h"
#include "platform/screen.h"

namespace zvk::test {
namespace {

// Any call on this line fails the test.
class MockLine : public platform::Line {
 public:
  MOCK_METHOD(bool, Open, (), (override));
  MOCK_METHOD(void, Close, (), (override));
  MOCK_METHOD(void, Transmit, (std::string_view), (override));
  MOCK_METHOD(int, Receive, (), (override));
  MOCK_METHOD(platform::LineStatus, Status, (), (override));
  MOCK_METHOD(void, SetDtr, (bool), (override));
  MOCK_METHOD(void, Flush, (), (override));
  MOCK_METHOD(void, Drain, (), (override));
  MOCK_METHOD(void, PurgeInput, (), (override));
  MOCK_METHOD(void, PurgeOutput, (), (override));
  MOCK_METHOD(bool, InputReady, (), (override));
  MOCK_METHOD(int, PollDescriptor, (), (const, override));
};

TEST(ConsoleLocalMode, NeverTouchesTheLine) {
  platform::FakeClock clock;
  // StrictMock fails the test on any call that was not expected, and none is expected here.
  testing::StrictMock<MockLine> line;
  platform::Screen screen;
  platform::Keyboard keyboard(clock, -1);
  console::Console console(line, screen, keyboard, clock);
  console::LineOperations operations(line, console);

  console.ConsoleStartup();
  // Port 0 opens locally, with no error and, unlike a remote open, no 1000 ms pause.
  console.ConsoleOpen(0, 0, 60);
  EXPECT_EQ(console.State().ConsoleError, 0);
  EXPECT_EQ(clock.Monotonic(), 0) << "no opening pause without a line";
  console.ConsoleSetColor(0x1E);
  console.ConsoleWriteAnsi("\x1B[2J\x1B[1;31mWelcome\a", 1);
  console.ConsoleWriteLn("line", 1);
  console.ConsoleWriteRemote("remote only");
  console.ConsoleGotoXY(3, 3);
  console.ConsoleClearEol();
  console.ConsoleClearScreen();
  console.ConsoleBackspace(2);
  EXPECT_EQ(screen.BellCount(), 1u) << "the bell sounds locally";

  // Keys are fed by a callback at 500 ms, so each read must move the fake clock forward to get
  // them.
  clock.Schedule(500, [&] { keyboard.Feed("k"); });
  EXPECT_EQ(console.ConsoleReadKey(), 'k');
  clock.Schedule(500, [&] { keyboard.Feed("name\r"); });
  EXPECT_EQ(console.ConsoleReadLine(20, false), "name");
  clock.Schedule(500, [&] { keyboard.Feed("a"); });
  EXPECT_EQ(console.WaitKey(false, true), 'a');
  clock.Schedule(500, [&] { keyboard.Feed("b"); });
  EXPECT_EQ(console.WaitKey(true, true), 'b');
  EXPECT_FALSE(console.ConsoleKeyWaiting());
  EXPECT_FALSE(console.ConsoleRemoteWaiting());
  console.WaitSeconds(2);
  console.ReleaseSlice();
  console.ConsoleFlushInput();
  console.ConsoleFlushOutput();
  console.ConsoleSetDtr(false);

  const platform::Millis before = clock.Monotonic();
  // For port 0, carrier is reported present and no data waiting, without asking the line.
  EXPECT_TRUE(operations.ModemCarrier(0));
  EXPECT_FALSE(operations.ModemDataWaiting(0));
  operations.ModemSendLine(0, "ATZ");
  operations.ModemSetDtr(0, false);
  operations.ModemPurgeInput(0);
  operations.ModemPurgeOutput(0);
  EXPECT_TRUE(operations.HangUpModem(0));
  EXPECT_EQ(clock.Monotonic(), before) << "the hang-up of port 0 is immediate";

  // ConsoleExit ends the program with code 0 here as well, still without touching the line.
  EXPECT_EQ(ProgramEndOf([&] { console.ConsoleExit(); }), 0);
}

}  // namespace
}  // namespace zvk::test
