/*
 * Tests the fake clock's virtual time and the system clock's waits. FakeClock runs events given to
 * Schedule at their virtual times as WaitForInput, Advance or Sleep moves time forward, and checks
 * input sources in between; TimeWaited counts only the waiting. Parameterised cases follow local
 * time across second, year and leap-day boundaries. The system clock cases wait on a real pipe
 * through poll and on a source that only answers InputReady.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace zvk::platform {
namespace {

// A source the test switches on and off.
class FlagSource final : public InputSource {
 public:
  // Set by the test or by a scheduled event; checks counts every InputReady call, so a test can
  // see that the wait looked.
  bool ready = false;
  int checks = 0;
  bool InputReady() override {
    ++checks;
    return ready;
  }
};

TEST(FakeClockTest, RunsScheduledEventsInTimeOrderWhileWaiting) {
  FakeClock clock;
  std::vector<std::string> seen;
  // Each call makes a closure that keeps the name by value and reads the clock only when it runs,
  // so the entry shows the virtual time the event ran at.
  auto record = [&](const std::string& name) {
    return
        [&seen, &clock, name] { seen.push_back(name + "@" + std::to_string(clock.Monotonic())); };
  };
  clock.Schedule(300, record("c"));
  clock.Schedule(100, record("a1"));
  clock.Schedule(200, record("b"));
  clock.Schedule(100, record("a2"));
  clock.Schedule(5000, record("late"));

  // With no sources and 1000 ms, the events at 100, 200 and 300 run in time order, a1 before a2 as
  // scheduled; the one at 5000 stays pending, and the wait still ends false after the full 1000
  // ms.
  EXPECT_FALSE(clock.WaitForInput({}, 1000));

  EXPECT_EQ(seen, (std::vector<std::string>{"a1@100", "a2@100", "b@200", "c@300"}));
  EXPECT_EQ(clock.Monotonic(), 1000);
  EXPECT_EQ(clock.TimeWaited(), 1000);
}

TEST(FakeClockTest, EventsScheduledByEventsRunInTheSameWait) {
  FakeClock clock;
  std::vector<Millis> times;
  clock.Schedule(100, [&] {
    times.push_back(clock.Monotonic());
    // Delays count from the moment of scheduling: set at 100, this one runs at 150, still inside
    // the Advance to 400.
    clock.Schedule(50, [&] { times.push_back(clock.Monotonic()); });
  });
  clock.Advance(400);
  EXPECT_EQ(times, (std::vector<Millis>{100, 150}));
  EXPECT_EQ(clock.Monotonic(), 400);
  EXPECT_EQ(clock.TimeWaited(), 0);  // Advance is not a wait
}

TEST(FakeClockTest, AReadySourceEndsTheWaitAtOnce) {
  FakeClock clock;
  FlagSource source;
  source.ready = true;
  InputSource* sources[] = {&source};
  EXPECT_TRUE(clock.WaitForInput(sources, 5000));
  EXPECT_EQ(clock.Monotonic(), 0);
}

TEST(FakeClockTest, AWaitEndsWhenAnEventMakesASourceReady) {
  FakeClock clock;
  FlagSource idle;
  FlagSource line;
  // idle never becomes ready; the wait ends at 250, when this event readies line, not at the 10 s
  // timeout.
  clock.Schedule(250, [&] { line.ready = true; });
  InputSource* sources[] = {&idle, &line};
  EXPECT_TRUE(clock.WaitForInput(sources, 10'000));
  EXPECT_EQ(clock.Monotonic(), 250);
  EXPECT_EQ(clock.TimeWaited(), 250);
}

TEST(FakeClockTest, ZeroTimeoutOnlyChecks) {
  FakeClock clock;
  FlagSource source;
  bool ran = false;
  // Due 1 ms later, so a zero timeout must not reach it.
  clock.Schedule(1, [&] { ran = true; });
  InputSource* sources[] = {&source};
  EXPECT_FALSE(clock.WaitForInput(sources, 0));
  EXPECT_EQ(clock.Monotonic(), 0);
  EXPECT_FALSE(ran);
  EXPECT_GE(source.checks, 1);
}

TEST(FakeClockTest, FifteenSecondsOfRetriesTakeNoRealTime) {
  FakeClock clock;
  const auto realStart = std::chrono::steady_clock::now();
  // 150 sleeps of 100 ms make 15 000 virtual ms; the real-time bound below shows nothing really
  // slept.
  for (int attempt = 0; attempt < 150; ++attempt) {
    clock.Sleep(100);
  }
  const auto realElapsed = std::chrono::steady_clock::now() - realStart;
  EXPECT_EQ(clock.Monotonic(), 15'000);
  EXPECT_EQ(clock.TimeWaited(), 15'000);
  EXPECT_LT(realElapsed, std::chrono::seconds(1));
}

// One calendar case: a start time, the virtual milliseconds to advance and the local time expected
// after.
struct Rollover {
  LocalTime start;
  Millis advance;
  LocalTime expected;
};

class FakeClockLocalTimeTest : public ::testing::TestWithParam<Rollover> {};

TEST_P(FakeClockLocalTimeTest, LocalTimeAdvancesWithVirtualTime) {
  const Rollover& c = GetParam();
  FakeClock clock(c.start);
  clock.Advance(c.advance);
  const LocalTime now = clock.Now();
  EXPECT_EQ(now.year, c.expected.year);
  EXPECT_EQ(now.month, c.expected.month);
  EXPECT_EQ(now.day, c.expected.day);
  EXPECT_EQ(now.hour, c.expected.hour);
  EXPECT_EQ(now.minute, c.expected.minute);
  EXPECT_EQ(now.second, c.expected.second);
  EXPECT_EQ(now.hundredths, c.expected.hundredths);
  EXPECT_EQ(now.dayOfWeek, c.expected.dayOfWeek);
}

// Weekdays count from Sunday as 0, so Thursday is 4. 1234 ms after 9:05:07.00 is 9:05:08.23: one
// second and 23 hundredths, with the last 4 ms below a hundredth not shown.
INSTANTIATE_TEST_SUITE_P(
    Calendar, FakeClockLocalTimeTest,
    ::testing::Values(
        // The default start, a Thursday.
        Rollover{{1996, 3, 14, 9, 5, 7, 0, 4}, 0, {1996, 3, 14, 9, 5, 7, 0, 4}},
        Rollover{{1996, 3, 14, 9, 5, 7, 0, 4}, 1234, {1996, 3, 14, 9, 5, 8, 23, 4}},
        // New year: Tuesday 31 December 1996 to Wednesday 1 January 1997.
        Rollover{{1996, 12, 31, 23, 59, 59, 50, 2}, 600, {1997, 1, 1, 0, 0, 0, 10, 3}},
        // Leap days: 1996 and 2000 have a 29 February, 2100 does not.
        Rollover{{1996, 2, 28, 12, 0, 0, 0, 3}, 86'400'000, {1996, 2, 29, 12, 0, 0, 0, 4}},
        Rollover{{2000, 2, 28, 23, 0, 0, 0, 1}, 3'600'000, {2000, 2, 29, 0, 0, 0, 0, 2}},
        Rollover{{2100, 2, 28, 23, 0, 0, 0, 0}, 3'600'000, {2100, 3, 1, 0, 0, 0, 0, 1}},
        // A whole week later it is the same weekday.
        Rollover{{2024, 6, 30, 8, 0, 0, 0, 0}, 7 * 86'400'000LL, {2024, 7, 7, 8, 0, 0, 0, 0}}));

TEST(FakeClockTest, SetNowKeepsMonotonicTime) {
  FakeClock clock;
  clock.Advance(5000);
  // From 23:59 on Saturday the 8th, the 60 s advance below crosses midnight, so day, hour and
  // weekday roll over while Monotonic keeps counting from 5000.
  clock.SetNow({2001, 9, 8, 23, 59, 0, 0, 6});
  EXPECT_EQ(clock.Monotonic(), 5000);
  clock.Advance(60'000);
  const LocalTime now = clock.Now();
  EXPECT_EQ(now.day, 9);
  EXPECT_EQ(now.hour, 0);
  EXPECT_EQ(now.dayOfWeek, 0);  // Sunday
}

// A pipe's read end as an input source.
class PipeSource final : public InputSource {
 public:
  PipeSource() {
    // O_CLOEXEC keeps the ends out of processes started meanwhile; ADD_FAILURE records the error
    // and lets the constructor finish.
    if (pipe2(ends_, O_CLOEXEC) != 0) {
      ADD_FAILURE() << "pipe2";
    }
  }
  ~PipeSource() override {
    close(ends_[0]);
    close(ends_[1]);
  }
  void Send(const std::string& text) {
    ASSERT_EQ(write(ends_[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  bool InputReady() override {
    ++checks;
    // The first notReadyChecks calls answer no even with data waiting, to push the clock past its
    // first check.
    if (checks <= notReadyChecks) {
      return false;
    }
    pollfd entry{ends_[0], POLLIN, 0};
    // A zero poll timeout only looks at the read end and never blocks.
    return poll(&entry, 1, 0) > 0;
  }
  int PollDescriptor() const override { return ends_[0]; }

  int checks = 0;
  int notReadyChecks = 0;  // the first checks answer "nothing yet"

 private:
  int ends_[2] = {-1, -1};
};

TEST(SystemClockTest, WaitReturnsWhenThePolledDescriptorIsReadable) {
  auto clock = MakeSystemClock();
  PipeSource line;
  // The first check says no, so the wait has to reach poll() to see the data.
  line.notReadyChecks = 1;
  line.Send("x");
  InputSource* sources[] = {&line};
  const Millis start = clock->Monotonic();
  // With 60 s allowed, returning within 5 s shows the wait woke on the pipe rather than running
  // out.
  EXPECT_TRUE(clock->WaitForInput(sources, 60'000));
  EXPECT_LT(clock->Monotonic() - start, 5'000);
}

TEST(SystemClockTest, WaitTimesOutWithoutInput) {
  auto clock = MakeSystemClock();
  PipeSource line;
  InputSource* sources[] = {&line};
  const Millis start = clock->Monotonic();
  EXPECT_FALSE(clock->WaitForInput(sources, 20));
  // The pipe never gets data, so the wait must last at least the whole 20 ms and answer false.
  EXPECT_GE(clock->Monotonic() - start, 20);
}

TEST(SystemClockTest, SourcesWithoutDescriptorAreCheckedDuringTheWait) {
  auto clock = MakeSystemClock();
  PipeSource line;
  // Overrides only InputReady and says yes on its third call, so the wait has to keep asking it
  // while the pipe stays empty.
  struct CountdownSource final : InputSource {
    int left = 3;
    bool InputReady() override { return --left <= 0; }
  } keyboard;
  InputSource* sources[] = {&line, &keyboard};
  const Millis start = clock->Monotonic();
  EXPECT_TRUE(clock->WaitForInput(sources, 60'000));
  EXPECT_LT(clock->Monotonic() - start, 5'000);
}

TEST(SystemClockTest, NowIsAPlausibleLocalTime) {
  auto clock = MakeSystemClock();
  const LocalTime now = clock->Now();
  EXPECT_GE(now.year, 2020);
  EXPECT_TRUE(now.month >= 1 && now.month <= 12);
  EXPECT_TRUE(now.day >= 1 && now.day <= 31);
  EXPECT_TRUE(now.hundredths >= 0 && now.hundredths <= 99);
  EXPECT_TRUE(now.dayOfWeek >= 0 && now.dayOfWeek <= 6);
  // Same date and weekday as the C library says (unless midnight passes).
  const time_t seconds = time(nullptr);
  tm local{};
  localtime_r(&seconds, &local);
  // Midnight may pass between Now() and time(), so the weekday is compared only when both saw the
  // same day of month.
  if (local.tm_mday == now.day) {
    EXPECT_EQ(local.tm_wday, now.dayOfWeek);
  }
}

}  // namespace
}  // namespace zvk::platform
