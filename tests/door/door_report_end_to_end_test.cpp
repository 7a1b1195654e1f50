// The real door run to each of its endings on one board, its caller on a
// virtual modem or on a line without one, two nodes at once among them; then
// ZARVIK --report on the log they wrote must count every ending, list the
// caller still waiting for a manual verification, and give each line to the
// node that wrote it.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "door/records/log_line_form.h"
#include "door/support/door_calls.h"
#include "platform/file_system.h"
#include "platform/support/scratch_dir.h"
#include "platform/support/tmux_session.h"
#include "shared/config_record.h"

namespace zvk {
namespace {

using test::DoorCall;

// Answers the door's command lines with OK and its dials with the scripted
// words in turn, until the script is used up.
void PlayModem(int fd, std::vector<std::string> dials) {
  std::string line;
  char byte = 0;
  while (!dials.empty()) {
    pollfd watched{fd, POLLIN, 0};
    if (poll(&watched, 1, 20000) <= 0 || read(fd, &byte, 1) != 1) {
      return;
    }
    if (byte != '\r') {
      line += byte == '\n' ? "" : std::string(1, byte);
      continue;
    }
    const std::size_t at = line.find("AT");
    const std::string command = at == std::string::npos ? line : line.substr(at);
    line.clear();
    if (command.empty()) {
      continue;
    }
    if (!command.starts_with("ATDT")) {
      test::WriteAll(fd, "\r\nOK\r\n");
      continue;
    }
    test::WriteAll(fd, "\r\n" + dials.front() + "\r\n");
    dials.erase(dials.begin());
  }
}

// The CSV table's rows by their first field, each row's fields by the header.
std::map<std::string, std::map<std::string, std::string>> CsvTable(const std::string& csv) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(csv);
  for (std::string line; std::getline(lines, line);) {
    if (line.ends_with('\r')) {
      line.pop_back();
    }
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    for (const char c : line) {
      if (c == '"') {
        quoted = !quoted;
      } else if (c == ',' && !quoted) {
        fields.push_back(field);
        field.clear();
      } else {
        field += c;
      }
    }
    fields.push_back(field);
    rows.push_back(fields);
  }
  std::map<std::string, std::map<std::string, std::string>> table;
  for (std::size_t r = 1; r < rows.size(); ++r) {
    for (std::size_t c = 1; c < rows[r].size() && c < rows[0].size(); ++c) {
      table[rows[r][0]][rows[0][c]] = rows[r][c];
    }
  }
  return table;
}

class ReportEndToEndTest : public ::testing::Test {
 protected:
  ReportEndToEndTest() : board_(test::CopyDemoBoard(scratch_)) {
    test::WriteDemoDropFile(board_, "38400 BAUD,N,8,1");
    exitInfo_ = test::ReadWholeFile(board_ + "/EXITINFO.BBS");
    Configure([](ConfigRecord& config) {
      config.SetCallAttempts(2);
      config.SetRedialDelay(1);
      config.SetDialingTime(10);
      config.SetPasswordTries(2);
      config.SetCheckNumberLog(true);
      config.SetLogoffUnverified(false);
      config.SetLockoutUnverified(false);
    });
  }

  void Configure(const std::function<void(ConfigRecord&)>& change) {
    test::ChangeBoardConfig(board_, change);
  }

  // Each run starts from the caller's record as the BBS wrote it.
  std::unique_ptr<DoorCall> Start(DoorCall::Line line, int node) {
    std::ofstream(board_ + "/EXITINFO.BBS", std::ios::binary | std::ios::trunc) << exitInfo_;
    return std::make_unique<DoorCall>(board_, line,
                                      std::vector<std::string>{"/N:" + std::to_string(node)});
  }

  // The caller asks for the call-back of the local number and agrees twice.
  static void AskForCallBack(DoorCall& call) {
    for (const auto& [cue, key] : {std::pair<const char*, const char*>{"uit", "c"},
                                   {"6543", "\r"},
                                   {"ontinue", "x"},
                                   {"? ", "y"},
                                   {"proceed", "y"}}) {
      call.ReadUntil(cue);
      call.Type(key);
    }
  }

  // Called back: the caller presses ENTER and is at the password prompt.
  static void ReachPassword(DoorCall& call) {
    AskForCallBack(call);
    PlayModem(call.CallerEnd(), {"CONNECT 38400"});
    call.ReadUntil("ENTER");
    call.Type("\r");
    call.ReadUntil("assword");
  }

  // A caller on a line without a modem, left to the SysOp.
  static void LeftToTheSysOp(DoorCall& call) {
    call.ReadUntil("uit");
    call.Type("c");
    call.ReadUntil("6543");
    call.Type("\r\n");
    call.ReadUntil("ress a key to return to the");
    call.Type("x");
  }

  std::string Log() const { return test::ReadWholeFile(board_ + "/ZARVIK.LOG"); }

  test::ScratchDir scratch_;
  std::string board_;
  std::string exitInfo_;
};

TEST_F(ReportEndToEndTest, EveryEndingIsCountedAndEveryLineGoesToItsNode) {
  {  // no answer to either of the two dials
    auto call = Start(DoorCall::Line::kModem, 1);
    AskForCallBack(*call);
    PlayModem(call->CallerEnd(), {"BUSY", "NO ANSWER"});
    EXPECT_EQ(call->WaitForEnd(60000), 0);
  }
  {  // two wrong passwords
    auto call = Start(DoorCall::Line::kModem, 1);
    ReachPassword(*call);
    call->Type("wrong\r");
    call->ReadUntil("assword");
    call->Type("worse\r");
    EXPECT_EQ(call->WaitForEnd(30000), 0);
  }
  {  // the line drops at the password prompt
    auto call = Start(DoorCall::Line::kModem, 1);
    ReachPassword(*call);
    call->Type("\r\nNO CARRIER\r\n");
    EXPECT_EQ(call->WaitForEnd(30000), 0);
  }
  {  // two nodes at once: node 2 is left to the SysOp while node 3 is stopped
    auto second = Start(DoorCall::Line::kSocket, 2);
    auto third = Start(DoorCall::Line::kPty, 3);
    third->ReadUntil("uit");
    LeftToTheSysOp(*second);
    kill(third->Process(), SIGTERM);
    EXPECT_EQ(third->WaitForEnd(), 128 + SIGTERM);
    EXPECT_EQ(second->WaitForEnd(), 0);
  }
  {  // verified: the caller of node 2 waits no more
    auto call = Start(DoorCall::Line::kModem, 1);
    ReachPassword(*call);
    call->Type("demo\r");
    EXPECT_EQ(call->WaitForEnd(30000), 0);
  }
  {  // the number is in DIALED.DAT now
    auto call = Start(DoorCall::Line::kModem, 1);
    call->ReadUntil("uit");
    call->Type("c");
    call->ReadUntil("6543");
    call->Type("\r");
    call->ReadUntil("ress a key");
    call->Type("x");
    EXPECT_EQ(call->WaitForEnd(30000), 0);
  }
  Configure([](ConfigRecord& config) { config.SetCheckNumberLog(false); });
  {  // left to the SysOp once more, on node 4, after the verification
    auto call = Start(DoorCall::Line::kSocket, 4);
    LeftToTheSysOp(*call);
    EXPECT_EQ(call->WaitForEnd(), 0);
  }
  {  // the caller quits from the menu
    auto call = Start(DoorCall::Line::kPty, 1);
    call->ReadUntil("uit");
    call->Type("q");
    EXPECT_EQ(call->WaitForEnd(30000), 0);
  }

  // Every line names a node, and the nodes of the run at the same time wrote
  // only their own runs' lines.
  const std::string log = Log();
  std::map<int, std::vector<std::string>> byNode;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    line.pop_back();  // CR
    if (line.starts_with('\xFA')) {
      const std::optional<LogLineParts> parts = ParseEventLine(line);
      ASSERT_TRUE(parts && parts->node) << line;
      byNode[*parts->node].emplace_back(parts->event);
    }
  }
  EXPECT_EQ(byNode[3], (std::vector<std::string>{
                           " - Demo Caller ran Zarvik.",
                           " - Run ended: stopped by a signal; signal: SIGTERM; caller: \"Demo "
                           "Caller\""}));
  ASSERT_EQ(byNode[2].size(), 4u) << log;
  EXPECT_EQ(byNode[2].back(),
            " - Run ended: left for manual verification: line without a modem; number: "
            "\"555-123-4567\"; caller: \"Demo Caller\"")
      << log;

  const test::CommandResult csv =
      test::RunCommand({test::DoorProgram(), "--report", "--csv", board_ + "/ZARVIK.LOG"});
  ASSERT_EQ(csv.status, 0) << csv.output;
  const auto table = CsvTable(csv.output);
  ASSERT_TRUE(table.contains("Total")) << csv.output;
  const std::map<std::string, std::string> expected{
      {"Runs", "9"},
      {"Call-back failed", "1"},
      {"Wrong password", "1"},
      {"Lost carrier", "1"},
      {"Manual verification: no modem", "2"},
      {"Stopped by a signal", "1"},
      {"Verified: Local Verified", "1"},
      {"Refused: previously called", "1"},
      {"Caller quit", "1"},
      {"Ended without a closing line", "0"},
  };
  for (const auto& [label, count] : expected) {
    EXPECT_EQ(table.at("Total").at(label), count) << label << "\n" << csv.output;
  }

  const test::CommandResult text =
      test::RunCommand({test::DoorProgram(), "--report", board_ + "/ZARVIK.LOG"});
  ASSERT_EQ(text.status, 0) << text.output;
  const std::size_t waiting = text.output.find("Waiting for manual verification:\n");
  ASSERT_NE(waiting, std::string::npos) << text.output;
  const std::string list = text.output.substr(waiting);
  // Only the later of the two, on node 4: the caller was verified in between.
  EXPECT_NE(list.find("     4  Demo Caller"), std::string::npos) << list;
  EXPECT_EQ(list.find("     2  Demo Caller"), std::string::npos) << list;
  EXPECT_EQ(text.output.find("not understood"), std::string::npos) << text.output;
}

}  // namespace
}  // namespace zvk
