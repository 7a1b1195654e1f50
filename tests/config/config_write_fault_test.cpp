// ZVKCFG's writes with the Nth write, sync, open, rename or scratch-file
// creation failing, for N = 1, 2, ... until a run meets no failure: a setting
// saved into ZARVIK.CFG and a LOCDIAL.DAT imported from a list. After every
// run each file is as before or as the run without failures leaves it, no
// scratch file is left behind, and a run that did not finish says which file
// failed and how.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "config/config_commands.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/support/faulty_file_calls.h"
#include "platform/support/scratch_dir.h"

namespace zvk::config {
namespace {

using test::CallFault;
using test::FileCall;

struct SaveCase {
  const char* name;
  std::vector<std::string> arguments;
};

const SaveCase kSaves[] = {
    {"a setting saved", {"--set", "BbsName=Fault Line BBS", "NewSecurityLevel[2]=30"}},
    {"LOCDIAL.DAT imported", {"--import-locdial", "list.txt"}},
};

std::vector<CallFault> Faults() {
  std::vector<CallFault> faults(std::begin(test::kDiskFaults), std::end(test::kDiskFaults));
  std::erase_if(faults, [](const CallFault& fault) { return fault.call == FileCall::kLock; });
  faults.push_back({"open", FileCall::kOpen, EMFILE});
  faults.push_back({"rename", FileCall::kRename, EIO});
  faults.push_back({"scratch file", FileCall::kCreateUnique, ENOSPC});
  return faults;
}

struct BoardFiles {
  std::string config;
  std::string localCalls;
  std::set<std::string> names;

  bool operator==(const BoardFiles&) const = default;
};

struct RunResult {
  int exitCode = 0;
  std::string errors;
  BoardFiles files;
};

// A board whose two files exist, ready for a save. Every board is made in the
// same directory (the configuration holds its path), anew each time.
class Board {
 public:
  explicit Board(const test::ScratchDir& scratch)
      : scratch_(scratch), previous_(std::filesystem::current_path()) {
    for (const auto& entry : std::filesystem::directory_iterator(scratch_.Path())) {
      std::filesystem::remove_all(entry.path());
    }
    std::filesystem::current_path(scratch_.Path());
    scratch_.Write("list.txt", "; local exchanges\r\n555=555\r\n416-555=1-416-555\r\n");
    EXPECT_EQ(Run(platform::PosixFileCalls(), {"--set", "BbsName=Before BBS"}).exitCode, 0);
    before_ = Files();
  }
  ~Board() { std::filesystem::current_path(previous_); }
  Board(const Board&) = delete;
  Board& operator=(const Board&) = delete;

  RunResult Run(platform::FileCalls& calls, const std::vector<std::string>& arguments) {
    const platform::FileSystem files({}, calls);
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream errors;
    RunResult result;
    result.exitCode =
        RunConfigCommand(arguments, files, environment_, scratch_.Path(), in, out, errors);
    result.errors = errors.str();
    result.files = Files();
    return result;
  }
  const BoardFiles& Before() const { return before_; }

 private:
  BoardFiles Files() const {
    BoardFiles files{scratch_.Read("ZARVIK.CFG"), scratch_.Read("LOCDIAL.DAT"), {}};
    for (const auto& entry : std::filesystem::directory_iterator(scratch_.Path())) {
      files.names.insert(entry.path().filename().string());
    }
    return files;
  }

  const test::ScratchDir& scratch_;
  std::filesystem::path previous_;
  platform::Environment environment_;
  BoardFiles before_;
};

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(ConfigWriteFaultTest, EveryFailingCallLeavesEachFileBeforeOrAfterAndIsReported) {
  const test::ScratchDir scratch;
  for (const SaveCase& save : kSaves) {
    SCOPED_TRACE(save.name);
    std::optional<Board> reference(std::in_place, scratch);
    const RunResult clean = reference->Run(platform::PosixFileCalls(), save.arguments);
    ASSERT_EQ(clean.exitCode, 0) << clean.errors;
    ASSERT_NE(clean.files, reference->Before());
    reference.reset();
    for (const CallFault& fault : Faults()) {
      SCOPED_TRACE(std::string("failing ") + fault.name);
      int nth = 1;
      for (;; ++nth) {
        SCOPED_TRACE("call " + std::to_string(nth));
        Board board(scratch);
        test::FaultyFileCalls calls;
        calls.FailAt(fault.call, fault.At(nth));
        const RunResult run = board.Run(calls, save.arguments);
        const BoardFiles& before = board.Before();
        EXPECT_TRUE(run.files.config == before.config || run.files.config == clean.files.config)
            << "ZARVIK.CFG half-written";
        EXPECT_TRUE(run.files.localCalls == before.localCalls ||
                    run.files.localCalls == clean.files.localCalls)
            << "LOCDIAL.DAT half-written";
        EXPECT_EQ(run.files.names, before.names) << "a scratch file was left behind";
        if (calls.Failed(fault.call) > 0) {
          EXPECT_NE(run.exitCode, 0) << "a failed call went unreported";
          EXPECT_TRUE(Has(run.errors, "cannot ") && Has(run.errors, scratch.Path())) << run.errors;
        }
        if (::testing::Test::HasFailure()) {
          return;  // the first broken run tells the most
        }
        if (calls.Failed(fault.call) == 0) {
          break;
        }
      }
      EXPECT_GT(nth, 1) << "the save makes no such call";
    }
  }
}

}  // namespace
}  // namespace zvk::config
