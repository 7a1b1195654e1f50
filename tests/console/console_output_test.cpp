/*
 * Tests the console's output to both screens. It covers colour changes sent as short SGR
 * sequences, matching colours on both sides, cursor moves and clearing, line ends and backspaces,
 * and switches that pick a side. It also covers bells, calls made before opening, the opening
 * pause and window, exit, and the gathering of output into few line writes. The fixture's Sent
 * flushes the line and returns only the bytes the caller got since its last call, so each step
 * checks its own output.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/support/console_rig.h"

namespace zvk::test {
namespace {

class ConsoleOutputTest : public testing::Test {
 protected:
  // What the caller received since the last call.
  std::string Sent() {
    rig_.line.Flush();
    const std::string all = rig_.line.ToCaller();
    // seen_ marks how far earlier calls have read, since the line keeps every byte sent.
    std::string fresh = all.substr(seen_);
    seen_ = all.size();
    return fresh;
  }

  ConsoleRig rig_;
  std::size_t seen_ = 0;
};

struct ColourStep {
  std::function<void(console::Console&)> call;
  std::string sequence;
  std::uint8_t attribute;
};

TEST_F(ConsoleOutputTest, ColourChangesSendTheShortestSequence) {
  rig_.OpenRemote();
  Sent();
  // Each sequence depends on the attribute before it. From 0x0F to 0x1F only the background
  // changes, so only 44 is sent. Dropping bold or blink needs a 0 reset and then every part again:
  // 0x9C to 0x0C sends 0;1;31;40.
  const std::vector<ColourStep> steps = {
      {[](auto& c) { c.ConsoleSetColor(0x07); }, "\x1B[0;40m", 0x07},
      {[](auto& c) { c.ConsoleSetColor(0x0F); }, "\x1B[1;37;40m", 0x0F},
      {[](auto& c) { c.ConsoleSetColor(0x1F); }, "\x1B[44m", 0x1F},
      {[](auto& c) { c.ConsoleSetFore(14); }, "\x1B[1;33;44m", 0x1E},
      {[](auto& c) { c.ConsoleSetColor(0x9C); }, "\x1B[1;31;44;5m", 0x9C},
      {[](auto& c) { c.ConsoleSetColor(0x0C); }, "\x1B[0;1;31;40m", 0x0C},
      {[](auto& c) { c.ConsoleSetColor(0x9C); }, "\x1B[44;5m", 0x9C},
      {[](auto& c) { c.ConsoleSetBack(2); }, "\x1B[0;1;31;42;5m", 0xAC},
      {[](auto& c) { c.ConsoleSetColor(0x70); }, "\x1B[0;0;30;47m", 0x70},
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    steps[i].call(rig_.console);
    EXPECT_EQ(Sent(), steps[i].sequence) << "step " << i;
    EXPECT_EQ(rig_.screen.TextAttribute(), steps[i].attribute) << "step " << i;
  }
}

TEST_F(ConsoleOutputTest, BothScreensShowTheSameColours) {
  rig_.OpenRemote();
  rig_.console.ConsoleClearScreen();
  rig_.console.ConsoleSetColor(0x1E);
  rig_.console.ConsoleWrite("Yellow");
  rig_.console.ConsoleSetColor(0x0C);
  rig_.console.ConsoleWrite("Red");
  rig_.console.ConsoleWriteAnsi("\x1B[0;32;41mAnsi", 1);
  rig_.line.Flush();

  CallerTerminal& caller = rig_.line.Caller();
  EXPECT_EQ(caller.Row(1), "YellowRedAnsi");
  EXPECT_EQ(rig_.LocalRow(1), "YellowRedAnsi");
  // 0x42 comes from ESC[0;32;41m: red 41 is PC colour 4 in the high nibble, and green 32 is 2 in
  // the low nibble.
  const std::vector<std::pair<int, std::uint8_t>> cells = {{1, 0x1E}, {7, 0x0C}, {10, 0x42}};
  for (const auto& [column, attribute] : cells) {
    EXPECT_EQ(caller.ColourAt(column, 1).Attribute(), attribute) << "column " << column;
    EXPECT_EQ(rig_.LocalAttribute(column, 1), attribute) << "column " << column;
  }
  // The line end from ConsoleWriteAnsi's 1 moves both cursors to row 2.
  EXPECT_EQ(caller.CursorRow(), 2);
  EXPECT_EQ(rig_.screen.WhereY(), 2);
}

TEST_F(ConsoleOutputTest, CursorAndClearingGoToBothSides) {
  rig_.OpenRemote();
  rig_.console.ConsoleWrite("line one");
  Sent();
  rig_.console.ConsoleGotoXY(10, 5);
  // A move goes out as ESC[row;columnH, row first.
  EXPECT_EQ(Sent(), "\x1B[5;10H");
  EXPECT_EQ(rig_.screen.WhereX(), 10);
  EXPECT_EQ(rig_.screen.WhereY(), 5);
  EXPECT_EQ(rig_.line.Caller().CursorColumn(), 10);
  EXPECT_EQ(rig_.line.Caller().CursorRow(), 5);

  rig_.console.ConsoleGotoXY(5, 1);
  rig_.console.ConsoleClearEol();
  EXPECT_EQ(Sent(), "\x1B[1;5H\x1B[K");
  EXPECT_EQ(rig_.LocalRow(1), "line");
  EXPECT_EQ(rig_.line.Caller().Row(1), "line");

  // A terminal other than ANSI.SYS leaves the cursor where it stood on ESC[2J.
  rig_.console.ConsoleClearScreen();
  EXPECT_EQ(Sent(), "\x1B[2J\x1B[H");
  EXPECT_EQ(rig_.LocalRow(1), "");
  EXPECT_EQ(rig_.line.Caller().Text(), "");
  EXPECT_EQ(rig_.line.Caller().CursorColumn(), 1);
  EXPECT_EQ(rig_.line.Caller().CursorRow(), 1);
  EXPECT_EQ(rig_.screen.WhereX(), 1);
  EXPECT_EQ(rig_.screen.WhereY(), 1);
}

TEST_F(ConsoleOutputTest, LineEndsAndBackspaces) {
  rig_.OpenRemote();
  rig_.console.ConsoleWriteLn("abc", 2);
  // Each line end in the count is a CR LF; two leave the cursor on row 3.
  EXPECT_EQ(Sent(), "abc\r\n\r\n");
  EXPECT_EQ(rig_.screen.WhereY(), 3);
  rig_.console.ConsoleWriteAnsi("x", 1);
  EXPECT_EQ(Sent(), "x\r\n");
  rig_.console.ConsoleWrite("word");
  rig_.console.ConsoleBackspace(2);
  // Each backspace goes back, writes a blank and goes back again, sent as a group for both
  // characters.
  EXPECT_EQ(Sent(), "word\b\b  \b\b");
  EXPECT_EQ(rig_.LocalRow(4), "wo");
  EXPECT_EQ(rig_.line.Caller().Row(4), "wo");
  EXPECT_EQ(rig_.screen.WhereX(), 3);
}

TEST_F(ConsoleOutputTest, SwitchesChooseTheSides) {
  rig_.OpenRemote();
  rig_.console.ConsoleWriteRemote("remote");
  // An empty text with a count of 1 sends only the line end.
  rig_.console.ConsoleWriteLnRemote("", 1);
  EXPECT_EQ(Sent(), "remote\r\n");
  EXPECT_EQ(rig_.LocalRow(1), "");
  EXPECT_TRUE(rig_.console.Switches().ConsoleLocalOutput) << "the switch is put back";

  rig_.console.Switches().ConsoleLocalOutput = false;
  rig_.console.ConsoleWriteAnsi("\x1B[1mquiet", 1);
  EXPECT_EQ(Sent(), "\x1B[1mquiet\r\n");
  EXPECT_EQ(rig_.LocalRow(1), "");
  // With local output off, the screen's cursor stays on row 1 although the caller received a line
  // end.
  EXPECT_EQ(rig_.screen.WhereY(), 1);
}

TEST_F(ConsoleOutputTest, BellsSoundLocallyOnlyWithoutACaller) {
  rig_.OpenRemote();
  rig_.console.ConsoleWrite("a\ab");
  EXPECT_EQ(Sent(), "a\ab");
  // With a caller online, the BEL goes to the caller and does not sound locally, and it takes no
  // cell on either screen.
  EXPECT_EQ(rig_.screen.BellCount(), 0u);
  EXPECT_EQ(rig_.line.Caller().Bells(), 1);
  EXPECT_EQ(rig_.LocalRow(1), "ab");

  ConsoleRig local;
  local.OpenLocal();
  local.console.ConsoleWrite("a\ab");
  EXPECT_EQ(local.screen.BellCount(), 1u);
}

TEST_F(ConsoleOutputTest, NothingHappensBeforeOpening) {
  rig_.console.ConsoleWrite("text");
  rig_.console.ConsoleSetColor(0x1F);
  rig_.console.ConsoleGotoXY(5, 5);
  rig_.console.ConsoleClearScreen();
  rig_.console.ConsoleWriteAnsi("\x1B[31mtext", 1);
  // ConsoleError 1 marks calls made before opening.
  EXPECT_EQ(rig_.console.State().ConsoleError, 1);
  // ConsoleReadKey returns 0 at once instead of waiting.
  EXPECT_EQ(rig_.console.ConsoleReadKey(), 0);
  EXPECT_EQ(rig_.LocalRow(1), "");
  EXPECT_EQ(rig_.screen.TextAttribute(), 0x07);
  EXPECT_EQ(rig_.screen.WhereY(), 1);
  rig_.console.ConsoleWriteLn("text", 2);
  EXPECT_EQ(rig_.LocalRow(1), "") << "only the line ends";
  // The two line ends still move the local cursor from row 1 to row 3.
  EXPECT_EQ(rig_.screen.WhereY(), 3);
  EXPECT_EQ(rig_.line.LineCalls(), 0);
}

TEST_F(ConsoleOutputTest, OpeningTakesTheLinePausesAndUsesTheWholeScreen) {
  rig_.screen.SetWindow({1, 1, 80, 24});
  rig_.screen.SetCursorPosition(7, 12);
  // The -3 port is stored as port 1.
  rig_.console.ConsoleOpen(-3, 19200, 600);
  const console::ConsoleState& state = rig_.console.State();
  EXPECT_EQ(state.ConsolePort, 1);
  EXPECT_EQ(state.ConsoleBaud, 19200);
  EXPECT_EQ(state.ConsoleTimeLeft, 600);
  EXPECT_EQ(state.ConsoleError, 0);
  EXPECT_TRUE(state.ConsoleOnline);
  EXPECT_FALSE(state.ConsoleLocalBell);
  EXPECT_TRUE(rig_.line.Opened());
  // Opening costs a 1000 ms pause on the fake clock.
  EXPECT_EQ(rig_.clock.Monotonic(), 1000);
  // The window set before is replaced by a default TextWindow, while the cursor keeps its place.
  EXPECT_EQ(rig_.screen.Window(), platform::TextWindow{});
  EXPECT_EQ(rig_.screen.CursorColumn(), 7);
  EXPECT_EQ(rig_.screen.CursorRow(), 12);

  ConsoleRig noDriver;
  noDriver.line.SetDriverPresent(false);
  noDriver.OpenRemote();
  // Without a line driver, opening reports error 2, and the pause still happens.
  EXPECT_EQ(noDriver.console.State().ConsoleError, 2);
  EXPECT_EQ(noDriver.clock.Monotonic(), 1000);
}

TEST_F(ConsoleOutputTest, ExitSendsWhatIsPendingAndReleasesTheLine) {
  rig_.OpenRemote();
  rig_.console.ConsoleSetColor(0x1F);
  rig_.console.ConsoleWrite("Goodbye");
  const platform::Millis before = rig_.clock.Monotonic();
  EXPECT_EQ(ProgramEndOf([&] { rig_.console.ConsoleExit(); }), 0);
  EXPECT_EQ(rig_.line.Caller().Row(1), "Goodbye");
  // ConsoleExit pauses 500 ms after sending the pending text.
  EXPECT_EQ(rig_.clock.Monotonic() - before, 500);
  EXPECT_FALSE(rig_.line.Opened());
  EXPECT_TRUE(rig_.line.Dtr()) << "DTR is left alone";
  EXPECT_TRUE(rig_.line.Carrier());
  // The local attribute is back to 0x07 after the exit.
  EXPECT_EQ(rig_.screen.TextAttribute(), 0x07);
}

TEST_F(ConsoleOutputTest, OutputIsGatheredIntoFewWrites) {
  rig_.OpenRemote();
  const int before = rig_.line.Deliveries();
  for (int i = 0; i < 50; ++i) {
    // Colours cycle through 0 to 15, so most lines also send an SGR sequence.
    rig_.console.ConsoleSetColor(static_cast<std::uint8_t>(i % 16));
    rig_.console.ConsoleWriteLn("A line of the bulletin, as display files have them.", 1);
  }
  rig_.console.ConsoleFlushOutput();
  // Fifty coloured lines reach the line in at most two deliveries, so the console gathers its
  // output rather than writing each piece.
  EXPECT_LE(rig_.line.Deliveries() - before, 2);
}

}  // namespace
}  // namespace zvk::test
