// Sixteen real door processes, one per node, on one home directory, one log
// and one message base, all at the password prompt at the same moment: half
// type the right password and are upgraded, half fail every try and leave the
// SysOp a notice. Every DIALED.DAT entry, log line and notice must be there
// exactly once, and the base must read back consistent.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <barrier>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "console/support/caller_terminal.h"
#include "door/records/exit_info.h"
#include "door/records/user_record.h"
#include "messages/support/hudson_reader.h"
#include "messages/support/jam_reader.h"
#include "platform/file_system.h"
#include "platform/support/line_peers.h"
#include "platform/support/scratch_dir.h"
#include "shared/config_record.h"

namespace zvk {
namespace {

constexpr int kNodes = 16;
// The door under the sanitizers, sixteen at once on a small machine.
constexpr int kStepTimeoutMs = 120000;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

std::string NodeName(int node) {
  char name[16];
  std::snprintf(name, sizeof name, "Node%02d", node);
  return name;
}

std::string CallerName(int node) {
  return NodeName(node) + " Caller";
}

// The exchange 3nn keeps every caller's numbers apart from the others'.
std::string Number(int node, const char* line) {
  char number[16];
  std::snprintf(number, sizeof number, "555-3%02d-%s", node, line);
  return number;
}

bool Verifies(int node) {
  return node % 2 == 1;
}

// A node directory with the drop files of its own caller.
std::string MakeNode(const std::string& board, int node) {
  const std::string directory = board + "/" + NodeName(node);
  std::filesystem::create_directory(directory);
  WriteFile(directory + "/DORINFO1.DEF",
            "Zarvik Demo BBS\r\nDemo\r\nSysOp\r\nCOM1\r\n0 BAUD,N,8,1\r\n0\r\n" + NodeName(node) +
                "\r\nCaller\r\nSpringfield\r\n1\r\n10\r\n60\r\n");
  const std::string image = ReadFile(board + "/EXITINFO.BBS");
  ExitInfo record;
  std::copy(image.begin(), image.begin() + ExitInfo::kSize, record.Data().begin());
  constexpr std::size_t user = ExitInfo::kUserOffset;
  record.SetStr(user + user_field::kName, 35, CallerName(node));
  record.SetStr(user + user_field::kDataPhone, 15, Number(node, "1000"));
  record.SetStr(user + user_field::kVoicePhone, 15, Number(node, "2000"));
  const auto bytes = record.Data();
  WriteFile(directory + "/EXITINFO.BBS",
            std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  return directory;
}

// One node's caller, typing at the SysOp's terminal of a local-mode door.
class NodeSession {
 public:
  NodeSession(const std::string& board, int node) : node_(node) {
    const std::string directory = MakeNode(board, node);
    door_ = test::StartProgram(std::string(ZVK_BINARY_DIR) + "/ZARVIK",
                               {"/L", "/D:" + directory, "/N:" + std::to_string(node)},
                               pty_.SlavePath());
    pty_.CloseSlave();
  }

  // Up to the password prompt; false when a step was not reached.
  bool ReachPasswordPrompt() {
    return Step("(Quit Program)", "c") && Step(Number(node_, "2000"), "\r") && Step("1000.", "x") &&
           Step("to call you in", "y") && Step("Are you ready", "y") &&
           Expect("Please enter your password:");
  }

  // The right password, or three wrong ones; the door's exit code.
  int Answer() {
    if (Verifies(node_)) {
      Type("demo\r");
    } else {
      Type("wrong\r");
      if (Step("(Attempt #2)", "wrong\r")) {
        Step("(Attempt #3)", "wrong\r");
      }
    }
    screen_.Feed(test::ReadToEnd(pty_.Master(), kStepTimeoutMs));
    return test::WaitForExit(door_, kStepTimeoutMs);
  }

  std::string Screen() const { return screen_.Text(); }

 private:
  // Reads until the SysOp's screen shows text or the time is up. The screen
  // is a real terminal emulator: the renderer sends only the cells that
  // change, so the bytes alone do not hold whole words.
  bool Expect(const std::string& text) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kStepTimeoutMs);
    while (screen_.Text().find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) {
        return false;
      }
      pollfd ready{pty_.Master(), POLLIN, 0};
      char buffer[4096];
      if (poll(&ready, 1, 100) <= 0) {
        continue;
      }
      const ssize_t got = read(pty_.Master(), buffer, sizeof buffer);
      if (got <= 0) {
        return false;
      }
      screen_.Feed(std::string_view(buffer, static_cast<std::size_t>(got)));
    }
    return true;
  }
  bool Step(const std::string& text, const std::string& keys) {
    if (!Expect(text)) {
      return false;
    }
    Type(keys);
    return true;
  }
  void Type(const std::string& keys) { test::WriteAll(pty_.Master(), keys); }

  int node_;
  test::PtyPair pty_;
  pid_t door_ = -1;
  test::CallerTerminal screen_;
};

struct RunResult {
  std::vector<int> exitCodes;
  std::vector<bool> reachedPrompt;
  std::vector<std::string> screens;
};

// All nodes reach the password prompt, then all answer at once.
RunResult RunNodes(const std::string& board) {
  const std::string previous = std::filesystem::current_path();
  std::filesystem::current_path(board);
  std::vector<std::unique_ptr<NodeSession>> sessions;
  for (int node = 1; node <= kNodes; ++node) {
    sessions.push_back(std::make_unique<NodeSession>(board, node));
  }
  std::filesystem::current_path(previous);
  RunResult result{std::vector<int>(kNodes, -1), std::vector<bool>(kNodes, false),
                   std::vector<std::string>(kNodes)};
  std::barrier together(kNodes);
  std::vector<std::thread> callers;
  for (int index = 0; index < kNodes; ++index) {
    callers.emplace_back([&, index] {
      result.reachedPrompt[static_cast<std::size_t>(index)] =
          sessions[index]->ReachPasswordPrompt();
      together.arrive_and_wait();
      result.exitCodes[static_cast<std::size_t>(index)] = sessions[index]->Answer();
      result.screens[static_cast<std::size_t>(index)] = sessions[index]->Screen();
    });
  }
  for (std::thread& caller : callers) {
    caller.join();
  }
  return result;
}

class DoorNodesTest : public ::testing::TestWithParam<bool> {
 protected:
  // The demo board, with a JAM base in MSGBASE/verified when the parameter
  // says so, and the SysOp warned of failed passwords.
  std::string MakeBoard() {
    const std::string board = scratch_ / "board";
    std::filesystem::copy(std::string(ZVK_SOURCE_DIR) + "/examples/demo", board,
                          std::filesystem::copy_options::recursive);
    const platform::FileSystem files;
    ConfigRecord config;
    EXPECT_EQ(config.Load(files, board + "/ZARVIK.CFG").status, ConfigLoadStatus::kOk);
    config.SetWarnFailedPassword(true);
    if (GetParam()) {
      config.SetUseJamBase(true);
      config.SetMsgBasePath("MSGBASE\\verified");
    }
    EXPECT_EQ(config.Save(files, board + "/ZARVIK.CFG"), platform::dos::kOk);
    return board;
  }

  // Subject and receiver of each stored message, and the inconsistencies
  // found in the base.
  struct StoredMessage {
    std::string subject;
    std::string whoTo;
    std::string text;
  };
  std::vector<StoredMessage> ReadBase(const std::string& board, std::vector<std::string>& faults) {
    std::vector<StoredMessage> messages;
    if (GetParam()) {
      const testing::JamBaseContents base = testing::ReadJamBase(board + "/MSGBASE/verified");
      faults = testing::CheckJamBase(base);
      for (const auto& message : base.messages) {
        messages.push_back(
            {message.Subfield(6).value_or(""), message.Subfield(3).value_or(""), message.text});
      }
    } else {
      const testing::HudsonBaseContents base = testing::ReadHudsonBase(board + "/MSGBASE");
      faults = testing::CheckHudsonBase(base);
      for (const auto& message : base.messages) {
        messages.push_back({message.subject, message.whoTo, message.text});
      }
    }
    return messages;
  }

  test::ScratchDir scratch_;
};

TEST_P(DoorNodesTest, SixteenNodesVerifyingAtOnceLoseNothing) {
  const std::string board = MakeBoard();
  const RunResult run = RunNodes(board);
  for (int node = 1; node <= kNodes; ++node) {
    const auto index = static_cast<std::size_t>(node - 1);
    EXPECT_TRUE(run.reachedPrompt[index]) << CallerName(node) << "\n" << run.screens[index];
    EXPECT_EQ(run.exitCodes[index], 0) << CallerName(node);
  }

  const std::string log = ReadFile(board + "/ZARVIK.LOG");
  const std::string dialed = ReadFile(board + "/DIALED.DAT");
  EXPECT_EQ(Occurrences(log, "Zarvik Logfile"), 1u);
  EXPECT_EQ(Occurrences(log, " - Security access upgraded.\r\n"), kNodes / 2u);
  EXPECT_EQ(Occurrences(log, " - User failed password check.\r\n"), kNodes / 2u);
  EXPECT_EQ(Occurrences(dialed, "\r\n"), kNodes);  // two lines per verified caller
  std::vector<std::string> faults;
  const std::vector<StoredMessage> messages = ReadBase(board, faults);
  EXPECT_TRUE(faults.empty()) << faults.front();
  EXPECT_EQ(messages.size(), static_cast<std::size_t>(kNodes));
  for (int node = 1; node <= kNodes; ++node) {
    const std::string name = CallerName(node);
    EXPECT_EQ(Occurrences(log, " - " + name + " ran Zarvik.\r\n"), 1u) << name;
    const std::size_t entries =
        Occurrences(dialed, name + std::string(40 - name.size(), ' ') + Number(node, "2000") +
                                "\r\n" + std::string(40, ' ') + Number(node, "1000"));
    std::size_t welcomes = 0;
    std::size_t notices = 0;
    for (const StoredMessage& message : messages) {
      welcomes += message.subject == "Welcome to Zarvik Demo BBS!" && message.whoTo == name;
      notices += message.subject == "Password Failures" &&
                 message.text.find(name + " attempted verification") != std::string::npos;
    }
    EXPECT_EQ(entries, Verifies(node) ? 1u : 0u) << name;
    EXPECT_EQ(welcomes, Verifies(node) ? 1u : 0u) << name;
    EXPECT_EQ(notices, Verifies(node) ? 0u : 1u) << name;
  }
  // No notice's scratch file is left behind.
  for (const auto& entry : std::filesystem::directory_iterator(board)) {
    EXPECT_FALSE(entry.path().filename().string().starts_with("ZV")) << entry.path();
  }
}

INSTANTIATE_TEST_SUITE_P(HudsonAndJam, DoorNodesTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& paramInfo) {
                           return paramInfo.param ? "Jam" : "Hudson";
                         });

}  // namespace
}  // namespace zvk
