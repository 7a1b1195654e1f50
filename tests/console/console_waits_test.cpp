/*
 * Tests the console's timed waits, key waits and startup on a ConsoleRig, whose fake clock and
 * simulated line supply time, keys and hang-ups. Each test builds its own rig and opens it locally
 * or remotely, then sets up input and checks rig.clock.Monotonic(), the screens or the console
 * state. In the remote tests the expected times start from 1000 ms, because that is where the
 * clock stands once OpenRemote returns.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/support/console_rig.h"

namespace zvk::test {
namespace {

// startHundredths is the fraction of a second the fake time starts at, n is the number of seconds
// to wait, and elapsed is the expected time taken in milliseconds.
struct SecondsCase {
  int startHundredths;
  int n;
  platform::Millis elapsed;
};

TEST(WaitSeconds, CountsChangesOfTheSecondsValue) {
  // WaitSeconds counts changes of the seconds value, not full seconds. From .99, one wait takes
  // only 10 ms. From .50, two waits take 500 + 1000 = 1500 ms. From .01, sixty waits take 990 +
  // 59*1000 = 59990 ms. A count of zero returns at once.
  const std::vector<SecondsCase> cases = {{0, 3, 3000}, {99, 1, 10}, {50, 2, 1500},
                                          {0, 0, 0},    {75, 0, 0},  {1, 60, 59990}};
  for (const SecondsCase& c : cases) {
    ConsoleRig rig;
    // The time starts at second 58, so three changes from .00 pass through 59, 00 and 01 and cross
    // the minute and midnight, which the count of changes doesn't mind.
    rig.clock.SetNow({1996, 3, 14, 23, 59, 58, c.startHundredths, 4});
    rig.OpenLocal();
    const platform::Millis start = rig.clock.Monotonic();
    rig.console.WaitSeconds(c.n);
    EXPECT_EQ(rig.clock.Monotonic() - start, c.elapsed) << c.n << " from ." << c.startHundredths;
  }
}

// The hook must run at least once per second waited, and by then the text written must already
// have reached the caller's row 1.
TEST(WaitSeconds, SendsTheOutputAndRefreshesTheViewFirst) {
  ConsoleRig rig;
  rig.OpenRemote();
  int refreshes = 0;
  std::string callerSawAtRefresh;
  rig.console.SetBeforeWait([&] {
    ++refreshes;
    callerSawAtRefresh = rig.line.Caller().Row(1);
  });
  rig.console.ConsoleWrite("Dialing...");
  rig.console.WaitSeconds(2);
  EXPECT_GE(refreshes, 2);
  EXPECT_EQ(callerSawAtRefresh, "Dialing...");
}

TEST(WaitKey, LocalOnlyIgnoresTheCaller) {
  ConsoleRig rig;
  rig.OpenRemote();
  rig.line.TypeAt(100, "r");
  rig.line.CallerHangsUpAt(200);
  rig.LocalKeysAt(2000, "l");
  // With the local-only flags, neither the caller's key at 100 ms nor the hang-up at 200 ms ends
  // the wait, so the local key at 2000 ms is returned.
  EXPECT_EQ(rig.console.WaitKey(true, false), 'l') << "no carrier test on a local key";
  EXPECT_GE(rig.clock.Monotonic(), 2000);
  EXPECT_TRUE(rig.line.Status().dataWaiting) << "the caller's key is still there";
}

TEST(WaitKey, RemoteTakesEitherSideThroughTheConsole) {
  ConsoleRig rig;
  rig.OpenRemote();
  rig.line.TypeAt(700, "c");
  // Either side's key ends a remote wait. When both are queued, they come back in the order of
  // their times ('b' at 100 before 'q' at 5000).
  EXPECT_EQ(rig.console.WaitKey(false, true), 'c');
  rig.LocalKeysAt(300, "s");
  EXPECT_EQ(rig.console.WaitKey(false, true), 's');
  rig.line.TypeAt(100, "b");
  rig.LocalKeysAt(5000, "q");
  EXPECT_EQ(rig.console.WaitKey(true, true), 'b');
  EXPECT_EQ(rig.console.WaitKey(true, true), 'q');
}

TEST(WaitKey, ADeadLineEndsTheWaitThroughTheCarrierHandler) {
  ConsoleRig rig;
  rig.OpenRemote();
  // The connection just goes, with no word from a modem (a socket or a pty).
  rig.clock.Schedule(4000, [&] {
    rig.line.CallerHangsUp();
    rig.line.PurgeInput();
  });
  // ProgramEndOf gives 0 here, so the carrier handler ends the program through ProgramEnd with
  // exit code 0, rather than WaitKey returning.
  EXPECT_EQ(ProgramEndOf([&] { rig.console.WaitKey(false, true); }), 0);
  EXPECT_EQ(rig.LocalRow(2), "* Lost Carrier!");
  // The hang-up ends WaitKey's sleep at once; the key wait it hands over to
  // sleeps once more before its carrier test.
  EXPECT_EQ(rig.clock.Monotonic(), 1000 + 4000 + console::Console::kKeyWaitMillis);
}

TEST(ReleaseSlice, EndsAfterASliceOrAtInput) {
  ConsoleRig rig;
  rig.OpenRemote();
  rig.console.ReleaseSlice();
  EXPECT_EQ(rig.clock.Monotonic(), 1000 + console::Console::kSliceMillis);
  // A key arriving 20 ms in ends the second slice early, so only 20 ms are added.
  rig.line.TypeAt(20, "x");
  rig.console.ReleaseSlice();
  EXPECT_EQ(rig.clock.Monotonic(), 1000 + console::Console::kSliceMillis + 20);
}

TEST(ConsoleStartup, FindsNoMultitaskerAndNoShare) {
  ConsoleRig rig;
  rig.OpenRemote();
  // The echo character is set to 0xFE first, so the later check proves that startup resets it to
  // 0.
  rig.console.Switches().ConsoleEchoChar = 0xFE;
  rig.console.ConsoleStartup();
  rig.console.DetectMultitasker();
  const console::ConsoleState& state = rig.console.State();
  EXPECT_EQ(state.ConsoleMultitasker, 0);
  EXPECT_EQ(state.ConsoleDesqviewWindow, 0);
  EXPECT_FALSE(state.ConsoleShareLoaded);
  EXPECT_EQ(state.WaitMultitasker, 0);
  EXPECT_FALSE(state.ConsoleOpened);
  EXPECT_TRUE(state.ConsoleLocalBell);
  EXPECT_EQ(rig.console.Switches().ConsoleEchoChar, 0);
  EXPECT_TRUE(rig.console.Switches().ConsoleLocalOutput);
  EXPECT_TRUE(rig.console.Switches().ConsoleLocalKeyboard);
}

}  // namespace
}  // namespace zvk::test
