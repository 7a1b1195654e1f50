#include "platform/clock.h"

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace zvk::platform {
namespace {

constexpr Millis kMillisPerDay = 86'400'000;
// How often a wait looks at sources it cannot poll.
constexpr Millis kCheckSlice = 10;

// Days since 1970-01-01 of a proleptic Gregorian date, and back
// (Howard Hinnant's civil calendar algorithms).
std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const auto yearOfEra = static_cast<unsigned>(year - era * 400);
  const unsigned shiftedMonth = month > 2 ? month - 3 : month + 9;
  const unsigned dayOfYear = (153 * shiftedMonth + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

void CivilFromDays(std::int64_t days, LocalTime& time) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
  const unsigned yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const unsigned shiftedMonth = (5 * dayOfYear + 2) / 153;
  time.day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
  time.month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
  time.year = static_cast<int>(static_cast<std::int64_t>(yearOfEra) + era * 400 +
                               (time.month <= 2 ? 1 : 0));
}

// Milliseconds since 1970-01-01 00:00 local time of a wall-clock reading.
Millis MillisOfLocalTime(const LocalTime& time) {
  const Millis days = DaysFromCivil(time.year, time.month, time.day);
  return days * kMillisPerDay + ((time.hour * 60 + time.minute) * 60 + time.second) * Millis{1000} +
         time.hundredths * Millis{10};
}

LocalTime LocalTimeOfMillis(Millis millis) {
  const Millis days =
      millis >= 0 ? millis / kMillisPerDay : (millis - kMillisPerDay + 1) / kMillisPerDay;
  Millis rest = millis - days * kMillisPerDay;
  LocalTime time;
  CivilFromDays(days, time);
  time.hour = static_cast<int>(rest / 3'600'000);
  rest %= 3'600'000;
  time.minute = static_cast<int>(rest / 60'000);
  rest %= 60'000;
  time.second = static_cast<int>(rest / 1000);
  time.hundredths = static_cast<int>(rest % 1000 / 10);
  // 1970-01-01 was a Thursday.
  time.dayOfWeek = static_cast<int>(((days % 7) + 7 + 4) % 7);
  return time;
}

bool AnyReady(std::span<InputSource* const> sources) {
  return std::any_of(sources.begin(), sources.end(),
                     [](InputSource* source) { return source->InputReady(); });
}

class SystemClock final : public Clock {
 public:
  LocalTime Now() override {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    LocalTime time;
    time.year = local.tm_year + 1900;
    time.month = local.tm_mon + 1;
    time.day = local.tm_mday;
    time.hour = local.tm_hour;
    time.minute = local.tm_min;
    time.second = std::min(local.tm_sec, 59);  // a leap second reads as :59
    time.hundredths = static_cast<int>(now.tv_nsec / 10'000'000);
    time.dayOfWeek = local.tm_wday;
    return time;
  }

  Millis Monotonic() override {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return Millis{now.tv_sec} * 1000 + now.tv_nsec / 1'000'000;
  }

  // Sources are asked first (they may hold buffered input), then their
  // descriptors are polled. A source without a descriptor, or one whose
  // descriptor polls readable while the source still has nothing (a hung-up
  // pipe, half an escape sequence), is looked at again every kCheckSlice ms
  // instead, so such a source can neither be missed nor make the wait spin.
  bool WaitForInput(std::span<InputSource* const> sources, Millis timeout) override {
    const Millis deadline = Monotonic() + std::max<Millis>(timeout, 0);
    std::vector<bool> pollable(sources.size());
    for (std::size_t i = 0; i < sources.size(); ++i) {
      pollable[i] = sources[i]->PollDescriptor() >= 0;
    }
    while (true) {
      if (AnyReady(sources)) {
        return true;
      }
      const Millis remaining = deadline - Monotonic();
      if (remaining <= 0) {
        return false;
      }
      std::vector<pollfd> watched;
      std::vector<std::size_t> owners;
      for (std::size_t i = 0; i < sources.size(); ++i) {
        if (pollable[i]) {
          const short events = sources[i]->PollsForOutput() ? POLLOUT : POLLIN;
          watched.push_back({sources[i]->PollDescriptor(), events, 0});
          owners.push_back(i);
        }
      }
      const bool checkOften = watched.size() < sources.size();
      const Millis slice = std::min<Millis>(remaining, checkOften ? kCheckSlice : INT32_MAX);
      const int result = poll(watched.data(), watched.size(), static_cast<int>(slice));
      if (result < 0 && errno != EINTR) {
        return false;
      }
      for (std::size_t k = 0; result > 0 && k < watched.size(); ++k) {
        if (watched[k].revents != 0 && !sources[owners[k]]->InputReady()) {
          pollable[owners[k]] = false;
        }
      }
    }
  }
};

}  // namespace

std::unique_ptr<Clock> MakeSystemClock() {
  return std::make_unique<SystemClock>();
}

struct FakeClock::State {
  Millis now = 0;
  // Local time in ms since 1970-01-01 local, at monotonic time 0.
  Millis localBase = 0;
  Millis waited = 0;
  std::uint64_t nextSequence = 0;
  // Keyed by due time, then by order of scheduling.
  std::map<std::pair<Millis, std::uint64_t>, std::function<void()>> events;

  // Runs every event due at or before time, earliest first, moving the clock to
  // each event's time; actions may schedule further events.
  void RunEventsUntil(Millis time) {
    while (!events.empty() && events.begin()->first.first <= time) {
      auto event = events.extract(events.begin());
      now = std::max(now, event.key().first);
      event.mapped()();
    }
  }

  Millis NextEventTime() const { return events.empty() ? INT64_MAX : events.begin()->first.first; }
};

FakeClock::FakeClock(LocalTime start) : state_(std::make_unique<State>()) {
  SetNow(start);
}

FakeClock::~FakeClock() = default;

LocalTime FakeClock::Now() {
  return LocalTimeOfMillis(state_->localBase + state_->now);
}

Millis FakeClock::Monotonic() {
  return state_->now;
}

bool FakeClock::WaitForInput(std::span<InputSource* const> sources, Millis timeout) {
  State& s = *state_;
  const Millis start = s.now;
  const Millis deadline = start + std::max<Millis>(timeout, 0);
  s.RunEventsUntil(s.now);
  while (true) {
    if (AnyReady(sources)) {
      s.waited += s.now - start;
      return true;
    }
    if (s.now >= deadline) {
      s.waited += s.now - start;
      return false;
    }
    s.now = std::min(deadline, std::max(s.now, s.NextEventTime()));
    s.RunEventsUntil(s.now);
  }
}

void FakeClock::Schedule(Millis delay, std::function<void()> action) {
  State& s = *state_;
  s.events.emplace(std::make_pair(s.now + std::max<Millis>(delay, 0), s.nextSequence++),
                   std::move(action));
}

void FakeClock::Advance(Millis milliseconds) {
  State& s = *state_;
  const Millis target = s.now + std::max<Millis>(milliseconds, 0);
  s.RunEventsUntil(target);
  s.now = target;
}

void FakeClock::SetNow(const LocalTime& time) {
  state_->localBase = MillisOfLocalTime(time) - state_->now;
}

Millis FakeClock::TimeWaited() const {
  return state_->waited;
}

}  // namespace zvk::platform
