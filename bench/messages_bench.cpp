// Appending messages to Hudson and JAM bases, on real files.
//
// BM_HudsonAppend / BM_JamAppend: one message of about 1 KB posted the way the
// door posts (open the area, compose, WriteMessage with its lock and commit,
// close) into a base that starts empty (argument 0) or with 50,000 messages.
// The goal is a 50,000-message base costing at most 1.2 times the empty one:
// the writer touches only the ends of the files.
//
// BM_ConcurrentWriters: 8 processes post 50 messages each into one base at the
// same time; messages_per_second counts all of them over the wall time.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "door/messages/area_factory.h"
#include "platform/clock.h"
#include "platform/file_system.h"

namespace {

namespace fs = std::filesystem;

// Each append iteration and each concurrent writer posts into a base that starts either empty or
// with this many messages, so the two cases show whether posting time grows with the size of the
// base.
constexpr int kLargeBase = 50'000;
constexpr int kWriters = 8;
constexpr int kMessagesPerWriter = 50;

// Each benchmark call makes a new directory under /tmp from the template and removes it with
// everything in it when the object goes out of scope, so every repetition gets its own base.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern = "/tmp/zvk-messages-bench-XXXXXX";
    path_ = mkdtemp(pattern.data());
  }
  ~ScratchDirectory() { fs::remove_all(path_); }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// Stores the low 16 bits of value in little-endian order: the low byte first, then the next. Put32
// writes two such halves, the low half first, so 0x00800005 becomes the bytes 05 00 80 00.
void Put16(std::string& bytes, std::size_t offset, std::uint32_t value) {
  bytes[offset] = static_cast<char>(value);
  bytes[offset + 1] = static_cast<char>(value >> 8);
}

void Put32(std::string& bytes, std::size_t offset, std::uint32_t value) {
  Put16(bytes, offset, value);
  Put16(bytes, offset + 2, value >> 16);
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), bytes.size());
}

// Builds a field of capacity + 1 bytes: a length byte, then the text, then zeros. For "John Smith"
// with capacity 35 that is 36 bytes, the first holding 10. The text must be no longer than
// capacity for the field to keep that size.
std::string PascalField(const std::string& text, std::size_t capacity) {
  std::string field(capacity + 1, '\0');
  field[0] = static_cast<char>(text.size());
  field.replace(1, text.size(), text);
  return field;
}

// A Hudson base with count messages of one block each on board 1 (MSGTXT.BBS
// holds at most 65,280 blocks), written record by record.
void MakeHudsonBase(const std::string& directory, int count) {
  // Four 16-bit values lead an otherwise zero 406-byte record: 1, then count three times.
  std::string info(406, '\0');
  Put16(info, 0, 1);
  Put16(info, 2, static_cast<std::uint32_t>(count));
  Put16(info, 4, static_cast<std::uint32_t>(count));
  Put16(info, 6, static_cast<std::uint32_t>(count));
  WriteFile(directory + "/MSGINFO.BBS", info);
  std::ofstream headers(directory + "/MSGHDR.BBS", std::ios::binary);
  std::ofstream index(directory + "/MSGIDX.BBS", std::ios::binary);
  std::ofstream toIndex(directory + "/MSGTOIDX.BBS", std::ios::binary);
  std::ofstream text(directory + "/MSGTXT.BBS", std::ios::binary);
  // One 256-byte text block per message: a 0xFF byte, then 255 letters.
  const std::string block = std::string(1, '\xFF') + std::string(255, 't');
  for (int n = 1; n <= count; ++n) {
    // Each 187-byte header stores its message number at offset 0 and n - 1 at offset 8. That
    // equals the zero-based position of this message's block in MSGTXT.BBS, so message 3 points to
    // the block at byte 512. The 36-byte name field goes at offset 42.
    std::string header(187, '\0');
    Put16(header, 0, static_cast<std::uint32_t>(n));
    Put16(header, 8, static_cast<std::uint32_t>(n - 1));
    Put16(header, 10, 1);
    header[24] = 0x48;
    header[26] = 1;
    header.replace(42, 36, PascalField("John Smith", 35));
    headers << header;
    // Each index entry is 3 bytes: the header's 2-byte number and a board byte of 1. MSGTOIDX.BBS
    // gets a copy of the 36-byte name field.
    index << header.substr(0, 2) << '\x01';
    toIndex << header.substr(42, 36);
    text << block;
  }
}

// A JAM base with count messages of 1,000 bytes, written record by record.
void MakeJamBase(const std::string& basePath, int count) {
  std::string base(1024, '\0');
  base.replace(0, 4, std::string("JAM\0", 4));
  Put32(base, 12, static_cast<std::uint32_t>(count));
  Put32(base, 20, 1);
  std::ofstream headers(basePath + ".JHR", std::ios::binary);
  std::ofstream text(basePath + ".JDT", std::ios::binary);
  std::ofstream index(basePath + ".JDX", std::ios::binary);
  WriteFile(basePath + ".JLR", "");
  headers << base;
  // Each message adds 76 + 8 + 10 = 94 bytes to the .JHR file after the 1024-byte base header, so
  // message 1's header is at 1024 and message 2's at 1118. The .JDX record stores that offset at
  // byte 4.
  std::uint32_t headerOffset = 1024;
  const std::string receiver = "John Smith";
  const std::string body(1000, 'j');
  for (int n = 1; n <= count; ++n) {
    std::string header(76, '\0');
    header.replace(0, 4, std::string("JAM\0", 4));
    Put16(header, 4, 1);
    Put32(header, 8, 8 + static_cast<std::uint32_t>(receiver.size()));
    Put32(header, 48, static_cast<std::uint32_t>(n));
    Put32(header, 52, 0x00800005);
    // Bodies lie end to end in the .JDT file, so message n's text starts at (n - 1) * 1000.
    Put32(header, 60, static_cast<std::uint32_t>(n - 1) * 1000);
    Put32(header, 64, 1000);
    std::string subfield(8, '\0');
    Put16(subfield, 0, 3);
    Put32(subfield, 4, static_cast<std::uint32_t>(receiver.size()));
    std::string record(8, '\0');
    Put32(record, 4, headerOffset);
    index << record;
    headers << header << subfield << receiver;
    headerOffset += static_cast<std::uint32_t>(header.size() + subfield.size() + receiver.size());
    text << body;
  }
}

// Opens the area anew for every message, so each timed post includes the open. Returns false when
// the area cannot be opened or when AppendMessage returns anything but 0.
bool PostOne(const zvk::MessageBaseServices& services, const std::string& areaId, int number) {
  const zvk::OpenedArea opened = zvk::OpenMessageArea(areaId, services);
  if (opened.area == nullptr) {
    return false;
  }
  zvk::Message message;
  message.kludges.push_back("\x01PID: Zarvik 0.50");
  for (int line = 0; line < 16; ++line) {
    message.AddLine("Message " + std::to_string(number) + ", a line of about sixty characters.");
  }
  message.from = "Callback Manager";
  message.to = "Sam Sysop";
  message.subject = "Password Failures";
  message.date = "03-14-96";
  message.time = "09:05";
  message.isPrivate = true;
  message.isLocal = true;
  return opened.area->AppendMessage(message) == 0;
}

void RunAppends(benchmark::State& state, const std::string& areaId,
                const zvk::MessageBaseServices& services) {
  // Numbers start at 1 and rise each iteration, so every posted text differs. The first failure
  // ends the run, marking the benchmark with an error.
  int number = 0;
  for (auto _ : state) {
    if (!PostOne(services, areaId, ++number)) {
      state.SkipWithError("posting failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_HudsonAppend(benchmark::State& state) {
  ScratchDirectory scratch;
  MakeHudsonBase(scratch.Path(), static_cast<int>(state.range(0)));
  sync();  // the set-up's writes must not be flushed while the appends are measured
  const zvk::platform::FileSystem files;
  const auto clock = zvk::platform::MakeSystemClock();
  RunAppends(state, "H001" + scratch.Path() + "/", {files, *clock, scratch.Path()});
}
// A fixed count keeps MSGTXT.BBS below its block limit.
BENCHMARK(BM_HudsonAppend)
    ->Arg(0)
    ->Arg(kLargeBase)
    ->Iterations(2000)
    ->Repetitions(3)
    ->Unit(benchmark::kMicrosecond);

void BM_JamAppend(benchmark::State& state) {
  ScratchDirectory scratch;
  MakeJamBase(scratch.Path() + "/AREA", static_cast<int>(state.range(0)));
  sync();
  const zvk::platform::FileSystem files;
  const auto clock = zvk::platform::MakeSystemClock();
  RunAppends(state, "J" + scratch.Path() + "/AREA", {files, *clock, scratch.Path()});
}
BENCHMARK(BM_JamAppend)
    ->Arg(0)
    ->Arg(kLargeBase)
    ->Iterations(2000)
    ->Repetitions(3)
    ->Unit(benchmark::kMicrosecond);

// Each child posts its share and exits 0 when every message was written.
void RunWriters(benchmark::State& state, const std::string& areaId, const std::string& scratch) {
  // Timing covers the forks, all the posting and the waits. Every iteration posts into the same
  // base, so after three iterations it holds 1,200 messages.
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<pid_t> children;
    for (int writer = 0; writer < kWriters; ++writer) {
      const pid_t child = fork();
      // Each child makes its own file system and clock after the fork. _exit ends the child
      // without returning into the benchmark, so the scratch directory's destructor never runs in
      // it and stdio buffers copied from the parent are not flushed again.
      if (child == 0) {
        const zvk::platform::FileSystem files;
        const auto clock = zvk::platform::MakeSystemClock();
        const zvk::MessageBaseServices services{files, *clock, scratch};
        for (int n = 0; n < kMessagesPerWriter; ++n) {
          if (!PostOne(services, areaId, n)) {
            _exit(1);
          }
        }
        _exit(0);
      }
      children.push_back(child);
    }
    // The parent waits for every child before judging. A child that was killed, or that exited
    // with anything other than 0, fails the iteration.
    bool allWritten = true;
    for (const pid_t child : children) {
      int status = 0;
      waitpid(child, &status, 0);
      allWritten = allWritten && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(elapsed.count());
    if (!allWritten) {
      state.SkipWithError("a writer failed");
      break;
    }
    // 8 writers × 50 messages = 400 messages. With elapsed at 0.5 s this gives 800.
    state.counters["messages_per_second"] = kWriters * kMessagesPerWriter / elapsed.count();
  }
}

void BM_ConcurrentWritersHudson(benchmark::State& state) {
  ScratchDirectory scratch;
  MakeHudsonBase(scratch.Path(), 0);
  RunWriters(state, "H001" + scratch.Path() + "/", scratch.Path());
}
BENCHMARK(BM_ConcurrentWritersHudson)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void BM_ConcurrentWritersJam(benchmark::State& state) {
  ScratchDirectory scratch;
  MakeJamBase(scratch.Path() + "/AREA", 0);
  RunWriters(state, "J" + scratch.Path() + "/AREA", scratch.Path());
}
BENCHMARK(BM_ConcurrentWritersJam)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
