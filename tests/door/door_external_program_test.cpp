/*
 * Tests how the door runs an outside program such as a message editor. ExpandCommandCodes replaces
 * star codes with values from ExternalCodes or the environment, and SplitCommand then cuts the
 * result into a program and its arguments. FindProgram looks the program up in the directory it
 * names or along PATH, matching DOS names to Linux files. RunExternal chains these steps and calls
 * the hand-over callbacks around the child it starts. It reports an outcome that
 * ExternalFailureText turns into the log's wording.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "door/startup/external_program.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/support/scratch_dir.h"

namespace zvk {
namespace {

using Variables = std::vector<std::pair<std::string, std::string>>;

TEST(ExternalProgramTest, ExpansionAndSplitting) {
  struct Case {
    const char* command;
    const char* program;
    std::vector<std::string> arguments;
  };
  // With the codes below, *N becomes 3, *B 2400, *P 2, *T 45 and *H 17, while *M, *S, *A and *V
  // become nothing and the surrounding spaces are trimmed. Double quotes keep a spaced argument
  // whole, and shell characters stay plain text.
  const Case cases[] = {
      {"KORVENT.EXE -N:*N", "KORVENT.EXE", {"-N:3"}},
      {"edit.com /B:*B /P:*P /T:*T", "edit.com", {"/B:2400", "/P:2", "/T:45"}},
      {"  C:\\BBS\\ED.EXE*M*S*A*V   ", "C:\\BBS\\ED.EXE", {}},
      {"*C /C ED.EXE", "C:\\COMMAND.COM", {"/C", "ED.EXE"}},  // *C is COMSPEC
      {"/usr/local/bin/editor -n *N \"two words\"",
       "/usr/local/bin/editor",
       {"-n", "3", "two words"}},
      {"editor", "editor", {}},
      {"door32ed -H:*H *N", "door32ed", {"-H:17", "3"}},
      {"editor; rm -rf / $(x) `y` | z", "editor;", {"rm", "-rf", "/", "$(x)", "`y`", "|", "z"}},
  };
  // The mixed-case ComSpec still supplies *C, so the variable is looked up regardless of letter
  // case.
  const platform::Environment environment(Variables{{"ComSpec", "C:\\COMMAND.COM"}});
  const ExternalCodes codes{3, 2400, 2, 45, 17};
  for (const Case& c : cases) {
    const ExternalCommand split = SplitCommand(ExpandCommandCodes(c.command, codes, environment));
    EXPECT_EQ(split.program, c.program) << c.command;
    EXPECT_EQ(split.arguments, c.arguments) << c.command;
  }
}

TEST(ExternalProgramTest, AValueHoldingACodeIsNotExpandedAgain) {
  const platform::Environment environment(Variables{{"COMSPEC", "*N*C"}});
  // Expansion makes one pass: *C inserts *N*C, which is not scanned again, and only the *N written
  // in the command becomes 7.
  EXPECT_EQ(ExpandCommandCodes("*C *N", {7, 0, 0, 0}, environment), "*N*C 7");
}

class FindProgramTest : public ::testing::Test {
 protected:
  // Writes a shell script that exits 0, marks it executable and returns its full path.
  std::string Executable(const std::string& relative) {
    const std::string path = scratch_.Write(relative, "#!/bin/sh\nexit 0\n");
    ::chmod(path.c_str(), 0755);
    return path;
  }
  test::ScratchDir scratch_;
  platform::FileSystem fileSystem_;
};

TEST_F(FindProgramTest, SearchesTheDirectoryGivenThenPathWithTheExtensionRule) {
  const std::string native = Executable("bin/korvent");
  const std::string dos = Executable("dos/ED.EXE");
  // This file sits in bin without the execute bit, so the search never returns it.
  scratch_.Write("bin/notexec");
  const platform::Environment environment(
      Variables{{"PATH", scratch_ / "none:" + scratch_ / "bin:" + scratch_ / "dos"}});

  EXPECT_EQ(FindProgram("korvent", environment, fileSystem_), native);
  // A DOS extension is dropped to find a native file, and a bare name also matches once .EXE is
  // added. A backslash path in other letter case still reaches dos/ED.EXE.
  EXPECT_EQ(FindProgram("KORVENT.EXE", environment, fileSystem_), native);  // without DOS ext.
  EXPECT_EQ(FindProgram("ed", environment, fileSystem_), dos);              // name + ".EXE"
  EXPECT_EQ(FindProgram("ED.", environment, fileSystem_), dos);
  EXPECT_EQ(FindProgram(scratch_ / "DOS\\ed.exe", environment, fileSystem_), dos);
  EXPECT_EQ(FindProgram("notexec", environment, fileSystem_), std::nullopt);
  EXPECT_EQ(FindProgram("missing", environment, fileSystem_), std::nullopt);
  EXPECT_EQ(FindProgram("", environment, fileSystem_), std::nullopt);  // no COMSPEC
}

TEST_F(FindProgramTest, RunExternalRunsTheChildAndHandsTheTerminalOver) {
  const std::string marker = scratch_ / "ran";
  const std::string script = scratch_.Write("bin/writer", "#!/bin/sh\necho \"$1\" > \"$2\"\n");
  ::chmod(script.c_str(), 0755);
  const platform::Environment environment(Variables{{"PATH", scratch_ / "bin"}});
  std::vector<std::string> calls;
  const ChildHandOver handOver{[&] { calls.push_back("before"); },
                               [&] { calls.push_back("after"); }};

  // With *N as 5, the script gets -N:5 and the marker path and writes the first into the second.
  // The callbacks run before and after it.
  const ExternalResult ran =
      RunExternal("writer -N:*N " + marker, {5, 0, 0, 0}, environment, fileSystem_, {}, handOver);
  EXPECT_EQ(ran.outcome, ExternalResult::Outcome::kRan);
  EXPECT_FALSE(ran.Failed());
  EXPECT_EQ(scratch_.Read("ran"), "-N:5\n");
  EXPECT_EQ(calls, (std::vector<std::string>{"before", "after"}));

  EXPECT_EQ(RunExternal("nosuch.exe", {}, environment, fileSystem_, {}, handOver).outcome,
            ExternalResult::Outcome::kNotFound);
  // A program that was not found starts no child, so neither callback runs again.
  EXPECT_EQ(calls.size(), 2u);
}

// How a run failed, in the words the log gives it, with the command as run.
TEST_F(FindProgramTest, AFailedRunSaysWhy) {
  Executable("bin/fails");
  scratch_.Write("bin/fails", "#!/bin/sh\nexit 3\n");
  Executable("bin/killed");
  scratch_.Write("bin/killed", "#!/bin/sh\nkill -9 $$\n");
  const std::string broken = scratch_.Write("bin/broken", "#!/nonexistent/interpreter\n");
  ::chmod(broken.c_str(), 0755);
  // Executable, but neither a binary nor a script the system can start.
  const std::string garbage = scratch_.Write("bin/garbage", "not a program\n");
  ::chmod(garbage.c_str(), 0755);
  Executable("bin/fine");
  const platform::Environment environment(
      Variables{{"PATH", scratch_ / "bin"}, {"COMSPEC", "/bin/sh"}});
  struct Case {
    const char* command;
    const char* why;  // empty: the run did not fail
  };
  const Case cases[] = {
      {"fine -N:*N", ""},
      {"KORVENT.EXE -N:*N", "not found"},
      {"broken", "not found"},
      {"fails -N:*N", "ended with exit status 3"},
      {"killed", "ended by signal 9"},
      {"garbage", "could not be started (general failure)"},
  };
  for (const Case& c : cases) {
    const ExternalResult result =
        RunExternal(c.command, {4, 0, 0, 0}, environment, fileSystem_, {});
    // An empty why string means the run must not count as failed.
    EXPECT_EQ(result.Failed(), *c.why != '\0') << c.command;
    EXPECT_EQ(ExternalFailureText(result), c.why) << c.command;
  }
  // commandLine keeps the command as expanded even when the program was not found.
  EXPECT_EQ(
      RunExternal("KORVENT.EXE -N:*N", {4, 0, 0, 0}, environment, fileSystem_, {}).commandLine,
      "KORVENT.EXE -N:4");
}

}  // namespace
}  // namespace zvk
