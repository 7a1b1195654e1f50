/*
 * Tests LineOperations, the modem calls that act on the rig's line. HangUpModem is tested as a DTR
 * pulse followed by up to three escape rounds; the single calls covered are carrier, waiting data,
 * purges, sending and DTR. Each call takes a port number, 1 for the remote line here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/line_operations.h"
#include "console/support/console_rig.h"

namespace zvk::test {
namespace {

int Count(const std::string& text, const std::string& part) {
  int count = 0;
  // Each search restarts one byte past the last match, so overlapping occurrences are counted too.
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

struct HangUpCase {
  const char* name;
  bool ignoresDtr;
  bool escapeEnabled;
  bool outputJustBefore;  // the door wrote to the caller right before hanging up
  bool result;
  int escapeRounds;
  platform::Millis elapsed;
};

TEST(HangUpModem, DropsDtrThenEscapesUpToThreeTimes) {
  // The DTR pulse takes 600 ms, and each escape round adds 6000 ms: one round gives 6600, two give
  // 12600 and three, the most, give 18600. Output just before the hang-up spoils the first +++,
  // because the escape needs a quiet time before it, so a second round is needed.
  const std::vector<HangUpCase> cases = {
      {"drops carrier on the DTR pulse", false, true, false, true, 0, 600},
      {"hangs up after the first round", true, true, false, true, 1, 6600},
      {"output just before spoils the first escape", true, true, true, true, 2, 12600},
      {"keeps its carrier through everything", true, false, false, false, 3, 18600},
  };
  for (const HangUpCase& c : cases) {
    ConsoleRig rig;
    rig.OpenRemote();
    rig.line.SetIgnoresDtr(c.ignoresDtr);
    rig.line.SetEscapeEnabled(c.escapeEnabled);
    console::LineOperations operations(rig.line, rig.console);
    if (c.outputJustBefore) {
      rig.console.ConsoleWriteLn("Hanging up now.", 1);
      rig.console.ConsoleFlushOutput();
    }
    const platform::Millis start = rig.clock.Monotonic();
    EXPECT_EQ(operations.HangUpModem(1), c.result) << c.name;
    // Elapsed time on the fake clock must match exactly.
    EXPECT_EQ(rig.clock.Monotonic() - start, c.elapsed) << c.name;
    EXPECT_EQ(Count(rig.line.FromDoor(), "+++"), c.escapeRounds) << c.name;
    EXPECT_EQ(Count(rig.line.FromDoor(), "ATH0\r\n"), c.escapeRounds) << c.name;
    // DTR is dropped exactly once, whatever the number of escape rounds.
    EXPECT_EQ(rig.line.DtrDrops(), 1) << c.name;
    EXPECT_TRUE(rig.line.Dtr()) << c.name << ": DTR is raised again";
    EXPECT_EQ(rig.line.Carrier(), !c.result) << c.name;
  }
}

TEST(HangUpModem, AnEscapedModemTakesTheHangUpCommand) {
  ConsoleRig rig;
  rig.OpenRemote();
  rig.line.SetIgnoresDtr(true);
  console::LineOperations operations(rig.line, rig.console);
  ASSERT_TRUE(operations.HangUpModem(1));
  EXPECT_EQ(rig.line.Escapes(), 1);
  // After the escape, the modem records ATH0 as a command, without its line end.
  EXPECT_EQ(rig.line.Commands(), std::vector<std::string>{"ATH0"});
  EXPECT_FALSE(rig.line.OffHook());
}

TEST(LineOperations, ActOnTheLine) {
  ConsoleRig rig;
  rig.OpenRemote();
  console::LineOperations operations(rig.line, rig.console);
  rig.line.SetIgnoresDtr(true);
  EXPECT_TRUE(operations.ModemCarrier(1));
  EXPECT_FALSE(operations.ModemDataWaiting(1));
  rig.line.TypeAt(10, "typed");
  rig.console.Pause(20);
  EXPECT_TRUE(operations.ModemDataWaiting(1));
  operations.ModemPurgeInput(1);
  EXPECT_FALSE(operations.ModemDataWaiting(1));

  operations.ModemSendText(1, "dropped");
  // PurgeOutput drops "dropped", which had not been flushed, so the caller gets only what follows.
  operations.ModemPurgeOutput(1);
  operations.ModemSendChar(1, '>');
  operations.ModemSendLine(1, "kept");
  rig.line.Flush();
  EXPECT_EQ(rig.line.ToCaller(), ">kept\r\n");

  operations.ModemSetDtr(1, false);
  EXPECT_FALSE(rig.line.Dtr());
  operations.ModemSetDtr(1, true);
  EXPECT_TRUE(rig.line.Dtr());
  rig.line.CallerHangsUp();
  EXPECT_FALSE(operations.ModemCarrier(1));
  EXPECT_TRUE(operations.ModemDataWaiting(1)) << "the modem's NO CARRIER";
}

}  // namespace
}  // namespace zvk::test
