// The caller's line under the console, on real descriptors and the real clock.
//
// BM_AnsiScreenToSocket: a 64 KB ANSI text (colour changes, cursor moves and
// text, as display files have them) written line by line through the console
// to a socket line whose far end is drained by a reader thread. The line
// counts its own send() calls; bytes_per_write is bytes sent / send() calls.
//
// BM_IdleInWaitKey: WaitKey on the keyboard and a socket line while nothing
// arrives for 10 s; a child process types the key at the end. cpu_percent is
// the user + system time of the whole process over the wall time, in percent
// of one core (getrusage).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/line.h"
#include "platform/screen.h"
#include "platform/terminal_renderer.h"

namespace {

using zvk::console::Console;
namespace platform = zvk::platform;

constexpr std::size_t kScreenBytes = 64 * 1024;
constexpr int kIdleSeconds = 10;

// Lines of about 80 characters, each with colour and cursor sequences.
std::vector<std::string> AnsiLines() {
  std::vector<std::string> lines;
  std::size_t total = 0;
  for (int n = 0; total < kScreenBytes; ++n) {
    std::string line = "\x1B[" + std::to_string(n % 25 + 1) + ";1H\x1B[1;3" +
                       std::to_string(n % 8) + ";4" + std::to_string((n / 8) % 8) + "m";
    line += "\xB0\xB1\xB2 Call-back verification bulletin, line " + std::to_string(n) + " ";
    line += "\x1B[0m\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\x1B[K";
    total += line.size() + 2;
    lines.push_back(std::move(line));
  }
  return lines;
}

double Seconds(const timeval& time) {
  return time.tv_sec + time.tv_usec / 1e6;
}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

double WallSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec + now.tv_nsec / 1e9;
}

void BM_AnsiScreenToSocket(benchmark::State& state) {
  int ends[2];
  socketpair(AF_UNIX, SOCK_STREAM, 0, ends);
  std::atomic<std::uint64_t> received = 0;
  std::thread reader([&] {
    char buffer[65536];
    ssize_t count = 0;
    while ((count = read(ends[1], buffer, sizeof buffer)) > 0) {
      received += static_cast<std::uint64_t>(count);
    }
  });

  const auto clock = platform::MakeSystemClock();
  const auto line = platform::MakeSocketLine(*clock, ends[0]);
  platform::Screen screen;
  platform::Keyboard keyboard(*clock, -1);
  Console console(*line, screen, keyboard, *clock);
  console.ConsoleStartup();
  console.ConsoleOpen(1, 38400, 3600);
  const std::vector<std::string> lines = AnsiLines();
  const platform::LineStatistics before = line->Statistics();

  for (auto _ : state) {
    for (const std::string& text : lines) {
      console.ConsoleWriteAnsi(text, 1);
    }
    console.ConsoleFlushOutput();
  }

  const platform::LineStatistics after = line->Statistics();
  const double writes = static_cast<double>(after.writeCalls - before.writeCalls);
  const double bytes = static_cast<double>(after.bytesWritten - before.bytesWritten);
  state.counters["bytes_per_write"] = bytes / writes;
  state.counters["writes_per_64KB"] = writes / static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  line->Close();
  shutdown(ends[0], SHUT_RDWR);
  reader.join();
  close(ends[0]);
  close(ends[1]);
}
BENCHMARK(BM_AnsiScreenToSocket)->Unit(benchmark::kMicrosecond);

void BM_IdleInWaitKey(benchmark::State& state) {
  for (auto _ : state) {
    int ends[2];
    socketpair(AF_UNIX, SOCK_STREAM, 0, ends);
    int keys[2];
    if (pipe(keys) != 0) {
      state.SkipWithError("pipe");
      return;
    }
    const auto clock = platform::MakeSystemClock();
    const auto line = platform::MakeSocketLine(*clock, ends[0]);
    platform::Screen screen;
    platform::Keyboard keyboard(*clock, keys[0]);
    const int nothing = open("/dev/null", O_WRONLY);
    platform::TerminalRenderer renderer(screen, nothing, *clock, platform::ColourDepth::kAnsi16);
    Console console(*line, screen, keyboard, *clock);
    console.ConsoleStartup();
    console.SetBeforeWait([&] { renderer.Refresh(); });
    console.ConsoleOpen(1, 38400, 3600);
    console.ConsoleWriteAnsi("\x1B[2J\x1B[1;33mPress a key to continue...", 0);
    renderer.Refresh();
    const pid_t caller = fork();
    if (caller == 0) {
      sleep(kIdleSeconds);
      (void)!write(ends[1], "k", 1);
      _exit(0);
    }

    const double cpuStart = CpuSeconds();
    const double wallStart = WallSeconds();
    const std::uint8_t key = console.WaitKey(true, true);
    const double wall = WallSeconds() - wallStart;
    const double cpu = CpuSeconds() - cpuStart;
    benchmark::DoNotOptimize(key);

    state.counters["idle_seconds"] = wall;
    state.counters["cpu_percent"] = 100.0 * cpu / wall;
    waitpid(caller, nullptr, 0);
    line->Close();
    close(nothing);
    close(keys[0]);
    close(keys[1]);
    close(ends[0]);
    close(ends[1]);
  }
}
BENCHMARK(BM_IdleInWaitKey)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
