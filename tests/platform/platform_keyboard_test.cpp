#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/terminal_signals.h"

namespace zvk::platform {
namespace {

// Every key waiting, as the PC reads gave them.
std::vector<int> DrainKeys(Keyboard& keyboard) {
  std::vector<int> keys;
  while (keyboard.KeyPressed()) {
    keys.push_back(keyboard.ReadKey());
  }
  return keys;
}

TEST(KeyboardTest, TerminalSequencesBecomePcKeys) {
  struct Case {
    std::string bytes;
    std::vector<int> keys;
  };
  const Case cases[] = {
      // Plain characters, Enter, and the terminal's Backspace (DEL) as BS.
      {"aZ1 \r", {'a', 'Z', '1', ' ', 0x0D}},
      {"\x7f\x08", {0x08, 0x08}},
      {"\x03\x1a", {0x03, 0x1A}},
      // A NUL (Ctrl-@) is dropped: it would pass for an extended key's prefix.
      {std::string("a\0b", 3), {'a', 'b'}},
      // Cursor keys in normal (CSI) and application (SS3) mode, with modifiers.
      {"\x1b[A\x1b[B\x1b[C\x1b[D", {0, 'H', 0, 'P', 0, 'M', 0, 'K'}},
      {"\x1bOA\x1bOB\x1bOC\x1bOD", {0, 'H', 0, 'P', 0, 'M', 0, 'K'}},
      {"\x1b[1;5A\x1b[1;2D", {0, 'H', 0, 'K'}},
      // Home and End in their xterm, VT220 and rxvt forms.
      {"\x1b[H\x1b[F\x1bOH\x1bOF", {0, 'G', 0, 'O', 0, 'G', 0, 'O'}},
      {"\x1b[1~\x1b[4~\x1b[7~\x1b[8~", {0, 'G', 0, 'O', 0, 'G', 0, 'O'}},
      // The editing keypad.
      {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~\x1b[3;5~", {0, 'R', 0, 'S', 0, 'I', 0, 'Q', 0, 'S'}},
      // F1-F4 (SS3, VT220, modified CSI, Linux console), F5-F10.
      {"\x1bOP\x1bOQ\x1bOR\x1bOS", {0, 0x3B, 0, 0x3C, 0, 0x3D, 0, 0x3E}},
      {"\x1b[11~\x1b[14~\x1b[1;2P\x1b[[A\x1b[[E", {0, 0x3B, 0, 0x3E, 0, 0x3B, 0, 0x3B, 0, 0x3F}},
      {"\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
       {0, 0x3F, 0, 0x40, 0, 0x41, 0, 0x42, 0, 0x43, 0, 0x44}},
      // Keys the PC programs do not know are dropped whole: F11, F12, focus
      // reports, a malformed sequence.
      {"\x1b[23~x\x1b[24~\x1b[I\x1b[Oy\x1b[1\x01z", {'x', 'y', 'z'}},
      // ESC and a key in one go is the key with Alt (the terminal's Meta), as
      // the PC's Alt key gave it: Alt+X, Alt+Shift+Q, Alt+1, Alt+0, Alt+=,
      // Alt+Backspace, Alt+Enter. Alt with a key the PC had no code for is
      // dropped whole, never read as Esc.
      {"\x1bx\x1bQ\x1b"
       "1\x1b"
       "0\x1b=",
       {0, 0x2D, 0, 0x10, 0, 0x78, 0, 0x81, 0, 0x83}},
      {"\x1b\x7f\x1b\r\x1b!a", {0, 0x0E, 0, 0x1C, 'a'}},
      // Two ESCs are Esc and then whatever follows the second.
      {"\x1b\x1b[A", {0x1B, 0, 'H'}},
      // UTF-8 from the terminal as CP437; characters CP437 lacks are dropped.
      {"\xc3\xa9\xe2\x96\x91\xe2\x82\xac\xc2\xa3", {0x82, 0xB0, 0x9C}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    FakeClock clock;
    Keyboard keyboard(clock, -1);
    keyboard.Feed(c.bytes);
    EXPECT_EQ(DrainKeys(keyboard), c.keys);
  }
}

// Ctrl-L asks for the screen to be drawn again, and still reads as a key so
// the wait that got it ends at once.
TEST(KeyboardTest, CtrlLAsksForARedraw) {
  FakeClock clock;
  Keyboard keyboard(clock, -1);
  TakeRedrawRequest();
  keyboard.Feed("a");
  EXPECT_EQ(DrainKeys(keyboard), (std::vector<int>{'a'}));
  EXPECT_FALSE(TakeRedrawRequest());
  keyboard.Feed("\x0c");
  EXPECT_EQ(DrainKeys(keyboard), (std::vector<int>{0x0C}));
  EXPECT_TRUE(TakeRedrawRequest());
  EXPECT_FALSE(TakeRedrawRequest());  // once per request
}

TEST(KeyboardTest, ExtendedKeyIsTwoReadsLikeTheBios) {
  FakeClock clock;
  Keyboard keyboard(clock, -1);
  keyboard.Feed("\x1b[Bq");
  ASSERT_TRUE(keyboard.KeyPressed());
  EXPECT_EQ(keyboard.ReadKey(), 0);
  EXPECT_TRUE(keyboard.KeyPressed());
  EXPECT_EQ(keyboard.ReadKey(), 'P');
  EXPECT_EQ(keyboard.ReadKey(), 'q');
  EXPECT_FALSE(keyboard.KeyPressed());
  EXPECT_EQ(clock.TimeWaited(), 0);
}

TEST(KeyboardTest, LoneEscapeCountsAfterTheTimeout) {
  FakeClock clock;
  Keyboard keyboard(clock, -1);
  keyboard.Feed("\x1b");
  EXPECT_TRUE(keyboard.InputReady());  // wakes a waiting console at once
  ASSERT_TRUE(keyboard.KeyPressed());
  EXPECT_EQ(clock.TimeWaited(), Keyboard::kEscapeTimeout);
  EXPECT_EQ(keyboard.ReadKey(), 0x1B);
  EXPECT_FALSE(keyboard.KeyPressed());
}

TEST(KeyboardTest, SequenceArrivingInPiecesWithinTheTimeoutIsOneKey) {
  FakeClock clock;
  Keyboard keyboard(clock, -1);
  keyboard.Feed("\x1b");
  clock.Schedule(30, [&] { keyboard.Feed("["); });
  clock.Schedule(60, [&] { keyboard.Feed("5~"); });  // 30 ms after the previous byte
  ASSERT_TRUE(keyboard.KeyPressed());
  EXPECT_EQ(clock.TimeWaited(), 60);
  EXPECT_EQ(DrainKeys(keyboard), (std::vector<int>{0, 'I'}));
}

TEST(KeyboardTest, BytesAfterTheTimeoutAreTypedKeys) {
  FakeClock clock;
  Keyboard keyboard(clock, -1);
  keyboard.Feed("\x1b[");
  clock.Schedule(80, [&] { keyboard.Feed("A"); });
  ASSERT_TRUE(keyboard.KeyPressed());
  EXPECT_EQ(clock.TimeWaited(), Keyboard::kEscapeTimeout);
  EXPECT_EQ(keyboard.ReadKey(), 0x1B);
  EXPECT_EQ(keyboard.ReadKey(), '[');
  EXPECT_EQ(keyboard.ReadKey(), 'A');  // waits on the clock for the late byte
  EXPECT_EQ(clock.TimeWaited(), 80);
}

TEST(KeyboardTest, ReadKeyWaitsOnTheClock) {
  FakeClock clock;
  Keyboard keyboard(clock, -1);
  clock.Schedule(2500, [&] { keyboard.Feed("k"); });
  EXPECT_EQ(keyboard.ReadKey(), 'k');
  EXPECT_EQ(clock.TimeWaited(), 2500);
}

TEST(KeyboardTest, FlushDropsKeysAndHalfSequences) {
  FakeClock clock;
  Keyboard keyboard(clock, -1);
  keyboard.Feed("abc\x1b[");
  keyboard.Flush();
  EXPECT_FALSE(keyboard.InputReady());
  EXPECT_FALSE(keyboard.KeyPressed());
}

class PtyKeyboardTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0); }
  void TearDown() override {
    if (master_ >= 0) {
      close(master_);
    }
    close(slave_);
  }
  void Type(std::string_view bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    // The pty hands bytes over asynchronously: wait until the slave has them.
    pollfd p{slave_, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 5000), 1);
  }

  int master_ = -1;
  int slave_ = -1;
};

TEST_F(PtyKeyboardTest, RawModeIsSetForTheScopeAndRestoredAfter) {
  termios before{};
  ASSERT_EQ(tcgetattr(slave_, &before), 0);
  ASSERT_TRUE(before.c_lflag & ICANON);
  {
    TerminalRawMode raw(slave_);
    ASSERT_TRUE(raw.Active());
    termios during{};
    ASSERT_EQ(tcgetattr(slave_, &during), 0);
    EXPECT_FALSE(during.c_lflag & (ICANON | ECHO | ISIG));
    EXPECT_FALSE(during.c_iflag & (ICRNL | IXON));
  }
  termios after{};
  ASSERT_EQ(tcgetattr(slave_, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
}

TEST_F(PtyKeyboardTest, RawModeOnSomethingElseDoesNothing) {
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  EXPECT_FALSE(TerminalRawMode(pipeEnds[0]).Active());
  EXPECT_FALSE(TerminalRawMode(-1).Active());
  close(pipeEnds[0]);
  close(pipeEnds[1]);
}

TEST_F(PtyKeyboardTest, ReadsKeysTypedOnTheTerminal) {
  TerminalRawMode raw(slave_);
  FakeClock clock;
  Keyboard keyboard(clock, slave_);
  EXPECT_EQ(keyboard.PollDescriptor(), slave_);
  EXPECT_FALSE(keyboard.KeyPressed());
  Type("\x03\r\x1b[6~");
  ASSERT_TRUE(keyboard.InputReady());
  EXPECT_EQ(DrainKeys(keyboard), (std::vector<int>{0x03, 0x0D, 0, 'Q'}));
  EXPECT_FALSE(keyboard.Closed());
}

TEST_F(PtyKeyboardTest, NoticesWhenTheTerminalGoesAway) {
  TerminalRawMode raw(slave_);
  FakeClock clock;
  Keyboard keyboard(clock, slave_);
  Type("x");
  EXPECT_EQ(DrainKeys(keyboard), (std::vector<int>{'x'}));
  close(master_);
  master_ = -1;
  EXPECT_FALSE(keyboard.KeyPressed());
  EXPECT_TRUE(keyboard.Closed());
  EXPECT_EQ(keyboard.PollDescriptor(), -1);
  EXPECT_FALSE(keyboard.InputReady());
}

}  // namespace
}  // namespace zvk::platform
