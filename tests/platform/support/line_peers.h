// The far ends of real lines for tests: pseudo-terminals, child programs
// started on a terminal, and reads that wait for an expected text.
#pragma once

#include <gtest/gtest.h>

#include <sys/types.h>
#include <termios.h>

#include <string>
#include <string_view>
#include <vector>

namespace zvk::test {

// A pseudo-terminal pair; both ends closed on destruction unless taken.
class PtyPair {
 public:
  PtyPair();
  ~PtyPair();
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  int Master() const { return master_; }
  int Slave() const { return slave_; }
  const std::string& SlavePath() const { return slavePath_; }
  void CloseMaster();
  void CloseSlave();
  termios SlaveSettings() const;

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string slavePath_;
};

// Starts program with arguments. With terminal set, the child runs in a new
// session whose controlling terminal is that pty slave, on its standard input
// and output; keep lists further descriptors left open in the child.
pid_t StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& terminal = {}, const std::vector<int>& keep = {});
// Waits for the child: its exit code, or 128 + the signal that ended it; -1
// when it has not ended within timeoutMs (it is then killed).
int WaitForExit(pid_t child, int timeoutMs = 10000);

// Reads from fd until the text read so far contains expected or timeoutMs
// passes; returns everything read.
std::string ReadUntil(int fd, std::string_view expected, int timeoutMs = 10000);
// Reads until end of file (or an error such as EIO), at most timeoutMs.
std::string ReadToEnd(int fd, int timeoutMs = 10000);
void WriteAll(int fd, std::string_view bytes);

// A test whose line backend runs in the line_peer helper program: the child
// is started with StartPeer, waited for (briefly) after the test, and
// Finish gives its exit code.
class LinePeerTest : public ::testing::Test {
 protected:
  void StartPeer(const std::vector<std::string>& arguments, const std::string& terminal = {},
                 const std::vector<int>& keep = {});
  void TearDown() override;
  int Finish();

  pid_t child_ = -1;
};

}  // namespace zvk::test
