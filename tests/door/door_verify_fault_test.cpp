// Whole verifications with the Nth write, lock or sync of the run failing,
// for N = 1, 2, ... until a run meets no failure: an upgrade that posts a
// welcome message, and a refusal that flags the account and posts a SysOp
// notice. After every run EXITINFO.BBS, DIALED.DAT, the log and the message
// base are each as before the run or as the run without failures leaves
// them, never half-written, and whatever was not stored was reported.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "door/records/log_line_form.h"
#include "door/support/verification_rig.h"
#include "messages/support/base_files.h"
#include "messages/support/hudson_reader.h"
#include "messages/support/scratch_directory.h"
#include "platform/support/faulty_file_calls.h"
#include "shared/io_error.h"

namespace zvk {
namespace {

using test::FileCall;
using test::VerificationRig;

constexpr std::string_view kMessageBase = "C:\\RA\\MSGBASE";

enum class Road { kUpgrade, kRefusal };

struct RoadCase {
  const char* name;
  Road road;
};

constexpr RoadCase kRoads[] = {
    {"upgrade with a welcome message", Road::kUpgrade},
    {"refusal with a SysOp notice", Road::kRefusal},
};

// The four files the verification changes, as they stand on disk.
struct BoardFiles {
  std::string exitInfo;
  std::string numberLog;
  std::string log;
  std::map<std::string, std::string> messageBase;

  bool operator==(const BoardFiles&) const = default;
};

// What one run did.
struct RunResult {
  BoardFiles files;
  std::optional<std::string> ioError;  // the file error the run ended with
  std::vector<testing::HudsonStoredMessage> messages;
  std::vector<std::string> baseProblems;
};

class FaultRun {
 public:
  explicit FaultRun(Road road) {
    rig_.SetLocalCalls({{"555-", ""}});
    rig_.config.SetPostWelcomeMessage(true);
    rig_.config.SetActionFailedPassword(AccountAction::kMarkForDeletion);
    rig_.harness.WriteFile("C:\\ZARVIK\\WELCOME.0", "Welcome, %USERNAME%.\r\n");
    rig_.CallerConsents();
    rig_.harness.line.ScriptDial(test::DialOutcome::Connect());
    if (road == Road::kUpgrade) {
      rig_.CallerLogsIn({"secret"});
    } else {
      rig_.CallerLogsIn({"hunter2", "letmein", "x"});
    }
    before_ = Files();
  }

  test::FaultyFileCalls& Calls() { return rig_.harness.fileCalls; }
  // The Linux directory the board's drive C: stands for.
  std::string DriveC() const { return rig_.harness.HostPath("C:\\"); }
  const BoardFiles& Before() const { return before_; }

  RunResult Go() {
    RunResult result;
    try {
      rig_.RunVerification();
    } catch (const IoError& error) {
      result.ioError = error.what();
    }
    Calls().Heal();
    result.files = Files();
    ReadMessageBase(result);
    return result;
  }

 private:
  // A base whose creation failed is a set of empty files, which the next
  // poster finishes; anything else must read as a whole base.
  void ReadMessageBase(RunResult& result) const {
    const std::string base = rig_.harness.HostPath(kMessageBase);
    const auto info = testing::FindIgnoringCase(base, "MSGINFO.BBS");
    if (!info || std::filesystem::file_size(*info) == 0) {
      for (const auto& [name, content] : result.files.messageBase) {
        EXPECT_EQ(content, "") << "a base never finished holds " << name;
      }
      return;
    }
    try {
      const testing::HudsonBaseContents contents = testing::ReadHudsonBase(base);
      result.messages = contents.messages;
      result.baseProblems = testing::CheckHudsonBase(contents);
    } catch (const std::exception& unreadable) {
      result.baseProblems = {unreadable.what()};
    }
  }

  BoardFiles Files() const {
    return {rig_.harness.ReadFile(VerificationRig::kExitInfo), rig_.NumberLogText(),
            rig_.harness.LogText(), testing::Snapshot(rig_.harness.HostPath(kMessageBase))};
  }

  VerificationRig rig_;
  BoardFiles before_;
};

bool Has(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// The log's new part holds whole lines only, each an event line of the door
// ("· HH:MM:SS MM-DD-YYYY [Node n] - ...") or the empty line that ends a run.
void ExpectWholeLogLines(const std::string& before, const std::string& after) {
  ASSERT_TRUE(after.starts_with(before));
  const std::string added = after.substr(before.size());
  EXPECT_TRUE(added.empty() || added.ends_with("\r\n")) << added;
  std::size_t start = 0;
  while (start < added.size()) {
    std::size_t end = added.find("\r\n", start);
    end = end == std::string::npos ? added.size() : end;
    const std::string line = added.substr(start, end - start);
    start = end + 2;
    if (line.empty()) {
      continue;
    }
    const std::optional<LogLineParts> parts = ParseEventLine(line);
    EXPECT_TRUE(parts && parts->node && line.find('\xFA', 1) == std::string::npos)
        << "not a whole log line: " << line;
  }
}

// Each file is as before the run or as the run without failures left it; the
// message base is consistent and holds whole messages of the clean run only,
// or the SysOp's notice that the upgrade could not be written.
void ExpectBeforeOrAfter(const BoardFiles& before, const RunResult& clean, const RunResult& run) {
  const BoardFiles& after = clean.files;
  EXPECT_TRUE(run.files.exitInfo == before.exitInfo || run.files.exitInfo == after.exitInfo)
      << "EXITINFO.BBS half-written";
  EXPECT_TRUE(run.files.numberLog == before.numberLog || run.files.numberLog == after.numberLog)
      << "DIALED.DAT: " << run.files.numberLog;
  ExpectWholeLogLines(before.log, run.files.log);
  EXPECT_EQ(run.baseProblems, std::vector<std::string>{});
  std::set<std::string> cleanSubjects;
  for (const auto& message : clean.messages) {
    cleanSubjects.insert(message.subject + "\n" + message.text);
  }
  for (const auto& message : run.messages) {
    // The notice that says an upgrade could not be written, when it was not.
    if (run.ioError && Has(*run.ioError, "EXITINFO.BBS") &&
        message.subject == "Upgrade Not Written") {
      continue;
    }
    EXPECT_TRUE(cleanSubjects.contains(message.subject + "\n" + message.text))
        << "message not of the clean run: " << message.subject;
  }
}

// Whatever the clean run stored and this one did not was reported: the run
// ended with a file error that names the file (by its DOS name or its Linux
// path under driveC), or the log says what was lost.
void ExpectLossReported(const RunResult& clean, const RunResult& run, const std::string& driveC) {
  const bool lost = run.files.exitInfo != clean.files.exitInfo ||
                    run.files.numberLog != clean.files.numberLog ||
                    run.messages.size() != clean.messages.size();
  if (!lost) {
    return;
  }
  if (run.ioError) {
    EXPECT_TRUE(Has(*run.ioError, "C:\\") || Has(*run.ioError, driveC)) << *run.ioError;
    return;
  }
  const std::string& log = run.files.log;
  const bool reported =
      Has(log, " could not ") || Has(log, " not logged (") || Has(log, " - Unable to ");
  EXPECT_TRUE(reported) << "a loss went unreported; log:\n" << log;
}

TEST(VerificationFaultTest, EveryFailingWriteLockOrSyncLeavesEachFileWholeAndIsReported) {
  for (const RoadCase& road : kRoads) {
    SCOPED_TRACE(road.name);
    FaultRun reference(road.road);
    const RunResult clean = reference.Go();
    ASSERT_FALSE(clean.ioError) << *clean.ioError;
    ASSERT_NE(clean.files, reference.Before());
    ASSERT_FALSE(clean.messages.empty());
    for (const test::CallFault& fault : test::kDiskFaults) {
      SCOPED_TRACE(std::string("failing ") + fault.name);
      int nth = 1;
      for (;; ++nth) {
        SCOPED_TRACE("call " + std::to_string(nth));
        FaultRun run(road.road);
        run.Calls().FailAt(fault.call, fault.At(nth));
        const RunResult result = run.Go();
        ExpectBeforeOrAfter(run.Before(), clean, result);
        ExpectLossReported(clean, result, run.DriveC());
        if (::testing::Test::HasFailure()) {
          return;  // the first broken run tells the most
        }
        if (run.Calls().Failed(fault.call) == 0) {
          break;
        }
      }
      EXPECT_GT(nth, 1) << "the run makes no such call";
    }
  }
}

}  // namespace
}  // namespace zvk
