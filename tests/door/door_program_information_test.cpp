/*
 * Tests the program information screen through DoorHarness and its fake clock. The tests check the
 * release text, that only Enter from the caller or the local keyboard ends the wait, that a
 * hang-up ends the door with a notice on the local status row, and that the inactivity limit ends
 * it too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "door/screens/program_information.h"
#include "door/support/door_harness.h"

namespace zvk {
namespace {

using test::DoorHarness;

// The fake clock counts in milliseconds.
constexpr platform::Millis kSecond = 1000;

TEST(ProgramInformationTest, ShowsTheReleaseAndTheVersion) {
  DoorHarness harness;
  harness.CallerAnswers("Press Enter To Continue: ", "\r");

  EXPECT_EQ(harness.Run([&] { ProgramInformation(harness.door); }), std::nullopt);

  const std::string shown = harness.CallerPlainText();
  const std::string text =
      "\r\n"
      " Released: Saturday, January 20th, '96\r\n\r\n"
      " Version 0.50 is the 1st version of Zarvik that has been released.\r\n\r\n"
      " Press Enter To Continue: ";
  ASSERT_GE(shown.size(), text.size());
  // Only the tail is compared, because the screen first shows a header with the version, checked
  // on the next line.
  EXPECT_EQ(shown.substr(shown.size() - text.size()), text);
  EXPECT_NE(shown.find(" Zarvik v0.50 "), std::string::npos);
}

TEST(ProgramInformationTest, WaitsForEnterOnlyFromEitherSide) {
  for (const bool fromCaller : {true, false}) {
    DoorHarness harness;
    // Typed before the screen: dropped with the input.
    harness.CallerTypesAt(0, "\r");
    harness.console.WaitSeconds(1);
    if (fromCaller) {
      // The other keys sent first, and on the local side an escape sequence too, must not end the
      // wait; only the Enter at five seconds does. So the run takes between 5 and 6 seconds.
      harness.CallerTypesAt(kSecond, "xq ");
      harness.CallerTypesAt(5 * kSecond, "\r");
    } else {
      harness.LocalKeysAt(kSecond, "xq \x1B[A");
      harness.LocalKeysAt(5 * kSecond, "\r");
    }
    const platform::Millis start = harness.clock.Monotonic();

    EXPECT_EQ(harness.Run([&] { ProgramInformation(harness.door); }), std::nullopt);

    EXPECT_GE(harness.clock.Monotonic() - start, 5 * kSecond);
    EXPECT_LT(harness.clock.Monotonic() - start, 6 * kSecond);
  }
}

TEST(ProgramInformationTest, EndsTheDoorWhenTheCallerDrops) {
  DoorHarness harness;
  harness.CallerHangsUpAfter("Press Enter To Continue: ");
  std::vector<std::string> localRows;
  // The sampler reschedules itself every 100 ms to catch row 24 while the door runs, since the
  // notice may be gone by the time Run returns.
  std::function<void()> sample = [&] {
    localRows.push_back(harness.LocalRow(24));
    harness.clock.Schedule(100, sample);
  };
  harness.clock.Schedule(100, sample);
  EXPECT_EQ(harness.Run([&] { ProgramInformation(harness.door); }), 0);
  EXPECT_NE(std::find(localRows.begin(), localRows.end(), "Carrier LOST! Message Aborted!"),
            localRows.end());
}

// The screen waits for Enter as every key wait does: a caller who sends
// nothing for the inactivity limit (five minutes here) is treated as gone.
TEST(ProgramInformationTest, ACallerWhoSendsNothingIsTreatedAsGone) {
  DoorHarness harness;
  const platform::Millis start = harness.clock.Monotonic();

  // With no scripted input, the screen waits until the inactivity limit, five minutes, and the
  // door ends with 0 within the sixth minute.
  EXPECT_EQ(harness.Run([&] { ProgramInformation(harness.door); }), 0);

  EXPECT_GE(harness.clock.Monotonic() - start, 5 * 60 * kSecond);
  EXPECT_LT(harness.clock.Monotonic() - start, 6 * 60 * kSecond);
}

}  // namespace
}  // namespace zvk
