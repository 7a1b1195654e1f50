// The number checks' file scans, each measured in pairs against a baseline over
// the same file in the same run: the USERS.BBS scan over 100,000 records
// against a plain sequential read (goal: at most 1.3 times), and the DIALED.DAT
// scan over 1,000,000 lines against `wc -l` (goal: at most 1.2 times). Neither
// scan finds a match, so each reads its whole file. Each pair benchmark reports
// the scan's time as its own and the ratio of the two as "ratio".
// peak_rss_kB is the process's peak resident size after the runs; it stays a
// few megabytes while the user file is about 100 MB, because the scan reads
// into one fixed block.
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
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_support.h"
#include "door/records/number_checks.h"
#include "door/records/user_record.h"
#include "platform/file.h"
#include "platform/file_system.h"

namespace {

using zvk::bench::CountLinesWithWc;
using zvk::bench::Milliseconds;
using zvk::bench::PeakRssKb;

constexpr int kUsers = 100'000;
constexpr int kLoggedCallers = 500'000;  // two lines each
constexpr std::size_t kBlockSize = 64 * zvk::UserRecord::kSize;

std::string Phone(int prefix, int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%03d-%03d-%04d", prefix, n / 10000 % 1000, n % 10000);
  return text;
}

// The board's files, written once in a scratch directory removed at exit.
class Board {
 public:
  Board() {
    char pattern[] = "/tmp/zvk-verify-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
      throw std::runtime_error("mkdtemp failed");
    }
    dir_ = pattern;
    files_ = {dir_ + "/", dir_ + "/"};
    WriteUsers();
    WriteNumberLog();
  }
  ~Board() { std::filesystem::remove_all(dir_); }

  const zvk::NumberFiles& Files() const { return files_; }

 private:
  void WriteUsers() const {
    std::ofstream out(files_.UserFile(), std::ios::binary);
    zvk::UserRecord record;
    for (int i = 0; i < kUsers; ++i) {
      record.SetStr(zvk::user_field::kName, 35, "Bench User " + std::to_string(i));
      record.SetStr(zvk::user_field::kDataPhone, 15, Phone(416, i));
      record.SetStr(zvk::user_field::kVoicePhone, 15, Phone(905, i));
      out.write(reinterpret_cast<const char*>(record.Data().data()), zvk::UserRecord::kSize);
    }
  }
  void WriteNumberLog() const {
    std::ofstream out(files_.NumberLogFile(), std::ios::binary);
    const std::string pad(40, ' ');
    for (int i = 0; i < kLoggedCallers; ++i) {
      std::string name = "Logged Caller " + std::to_string(i);
      name.resize(40, ' ');
      out << name << Phone(905, i) << "\r\n" << pad << Phone(416, i) << "\r\n";
    }
  }

  std::string dir_;
  zvk::NumberFiles files_;
};

const Board& TheBoard() {
  static const Board board;
  return board;
}

// A caller whose numbers nobody has: every scan reads to the end.
constexpr zvk::CallerNumbers kStranger{"New Caller", "999-999-9999", "888-888-8888"};

std::uint64_t ReadWholeFile(const std::string& path) {
  zvk::platform::File file;
  if (file.Open(path, zvk::platform::Access::kRead, zvk::platform::Disposition::kOpenExisting) !=
      0) {
    throw std::runtime_error("cannot open " + path);
  }
  std::vector<std::uint8_t> block(kBlockSize);
  std::uint64_t total = 0;
  for (;;) {
    std::size_t got = 0;
    file.Read(block.data(), block.size(), got);
    if (got == 0) {
      return total;
    }
    total += got;
    benchmark::DoNotOptimize(block.data());
  }
}

std::uint64_t FileSize(const std::string& path) {
  return std::filesystem::file_size(path);
}

void Finish(benchmark::State& state, const std::string& path) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * FileSize(path)));
  state.counters["peak_rss_kB"] = static_cast<double>(PeakRssKb());
}

// Times scan and baseline alternately on each iteration, so that both see the
// same machine load; the benchmark's own time is the scan's.
void MeasurePair(benchmark::State& state, const std::string& path,
                 const std::function<void()>& scan, const std::function<void()>& baseline) {
  double scanTotal = 0;
  double baselineTotal = 0;
  for (auto _ : state) {
    const double scanTime = Milliseconds(scan);
    baselineTotal += Milliseconds(baseline);
    scanTotal += scanTime;
    state.SetIterationTime(scanTime / 1000);
  }
  state.counters["baseline_ms"] = baselineTotal / static_cast<double>(state.iterations());
  state.counters["ratio"] = scanTotal / baselineTotal;
  Finish(state, path);
}

void BM_UserFileScanAgainstPlainRead(benchmark::State& state) {
  const Board& board = TheBoard();
  const zvk::platform::FileSystem fileSystem;
  const std::string path = board.Files().UserFile();
  MeasurePair(
      state, path,
      [&] {
        if (zvk::FindNumberOwner(fileSystem, board.Files(), kStranger)) {
          throw std::runtime_error("unexpected match");
        }
      },
      [&] { benchmark::DoNotOptimize(ReadWholeFile(path)); });
}

void BM_NumberLogScanAgainstWcL(benchmark::State& state) {
  const Board& board = TheBoard();
  const zvk::platform::FileSystem fileSystem;
  const std::string path = board.Files().NumberLogFile();
  MeasurePair(
      state, path,
      [&] {
        if (zvk::FindLoggedNumber(fileSystem, board.Files(), kStranger)) {
          throw std::runtime_error("unexpected match");
        }
      },
      [&] { CountLinesWithWc(path); });
}

BENCHMARK(BM_UserFileScanAgainstPlainRead)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NumberLogScanAgainstWcL)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
