// ZARVIK --report over a generated 1 GB log of sixteen nodes, measured in
// pairs against `wc -l` over the same file in the same run (goal: a small
// multiple of it, the time growing with the file's size only). The report
// reads the log the way the program does, through LogReport::ReadFile.
// peak_rss_kB is the process's peak resident size after the runs: it stays a
// few megabytes, as the report keeps per-day counts and one entry per caller
// name, never the log's lines.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>

#include "bench_support.h"
#include "door/records/log_line_form.h"
#include "door/startup/run_outcome.h"
#include "door/tools/log_report.h"

namespace {

using zvk::bench::CountLinesWithWc;
using zvk::bench::Milliseconds;
using zvk::bench::PeakRssKb;

constexpr std::uint64_t kLogBytes = 1ull << 30;
constexpr int kNodes = 16;
constexpr int kCallers = 5000;

// One run of a caller on a node: the start line, three event lines and the
// closing line of one of the endings in turn.
void WriteRun(std::ofstream& out, long run, int date, int second) {
  char stamp[32];
  const int day = date % 28 + 1;
  const int time = second % 86400;
  std::snprintf(stamp, sizeof stamp, "\xFA %02d:%02d:%02d 03-%02d-2026", time / 3600,
                time / 60 % 60, time % 60, day);
  const std::string prefix = stamp + zvk::NodeTag(static_cast<int>(run % kNodes) + 1);
  const std::string name = "Caller " + std::to_string(run % kCallers);
  zvk::RunOutcome outcome;
  switch (run % 5) {
    case 0:
      outcome = zvk::RunOutcome::Verified(1, 10, 50);
      break;
    case 1:
      outcome = zvk::RunOutcome::Manual(zvk::kNoModem, "555-123-4567");
      break;
    case 2:
      outcome = zvk::RunOutcome::CallbackFailed("NO ANSWER", 3);
      break;
    case 3:
      outcome = zvk::RunOutcome::WrongPassword(3);
      break;
    default:
      outcome = zvk::RunOutcome::Refused(zvk::kPreviouslyCalled);
      break;
  }
  outcome.caller = name;
  out << prefix << " - " << name << " ran Zarvik.\r\n"
      << prefix << " - User chose number: 555-123-4567\r\n"
      << prefix << " - Connection re-established.\r\n"
      << prefix << " - User failed password check.\r\n"
      << prefix << zvk::ClosingEvent(outcome) << "\r\n\r\n";
}

// The log, written once in a scratch directory removed at exit.
class GeneratedLog {
 public:
  GeneratedLog() {
    char pattern[] = "/tmp/zvk-report-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
      throw std::runtime_error("mkdtemp failed");
    }
    dir_ = pattern;
    path_ = dir_ + "/ZARVIK.LOG";
    std::ofstream out(path_, std::ios::binary);
    out << "\xFE Zarvik Logfile - 03-01-2026\r\n\r\n";
    for (long run = 0; static_cast<std::uint64_t>(out.tellp()) < kLogBytes; ++run) {
      WriteRun(out, run, static_cast<int>(run / 20000), static_cast<int>(run % 86400));
    }
  }
  ~GeneratedLog() { std::filesystem::remove_all(dir_); }
  const std::string& Path() const { return path_; }

 private:
  std::string dir_;
  std::string path_;
};

const GeneratedLog& TheLog() {
  static const GeneratedLog log;
  return log;
}

void BM_ReportOverOneGigabyteAgainstWcL(benchmark::State& state) {
  const std::string& path = TheLog().Path();
  double reportTotal = 0;
  double wcTotal = 0;
  for (auto _ : state) {
    const double reportTime = Milliseconds([&] {
      zvk::LogReport report(std::nullopt, std::nullopt);
      if (!report.ReadFile(path) || report.Skipped() != 0) {
        throw std::runtime_error("the generated log did not read cleanly");
      }
      benchmark::DoNotOptimize(report.Total().runs);
    });
    wcTotal += Milliseconds([&] { CountLinesWithWc(path); });
    reportTotal += reportTime;
    state.SetIterationTime(reportTime / 1000);
  }
  state.counters["baseline_ms"] = wcTotal / static_cast<double>(state.iterations());
  state.counters["ratio"] = reportTotal / wcTotal;
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations() * std::filesystem::file_size(path)));
  state.counters["peak_rss_kB"] = static_cast<double>(PeakRssKb());
}

BENCHMARK(BM_ReportOverOneGigabyteAgainstWcL)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
