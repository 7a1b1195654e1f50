/*
 * Tests process support. Environment is covered for case-insensitive names, Set keeping one
 * spelling, and order. FindOnPath is covered for searching PATH. ChildProcess and RunProgram are
 * covered using the process_probe and lock_holder helpers. The tests expect exit codes, or 128
 * plus the signal for a killed child, and start failures reported as DOS error codes. Inherited
 * descriptors must keep their numbers, every other descriptor must be closed, and each one must be
 * handed over blocking. The parent's file mode must come back afterwards. WaitForEnd, EndIfOver
 * and Kill are also covered.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/environment.h"
#include "platform/process.h"
#include "platform/support/helper_programs.h"
#include "platform/support/scratch_dir.h"

namespace zvk::platform {
namespace {

using test::HelperProgram;
using test::ScratchDir;

// Reads until end of file or an error; on a blocking pipe it returns only after every write end is
// closed, so callers close their own write end first.
std::string ReadToEnd(int descriptor) {
  std::string text;
  char buffer[256];
  ssize_t got = 0;
  while ((got = read(descriptor, buffer, sizeof buffer)) > 0) {
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return text;
}

TEST(EnvironmentTest, NamesIgnoreCase) {
  Environment environment({{"Path", "/bin"}, {"ZRVK", "/bbs/zarvik"}});
  EXPECT_EQ(environment.Get("PATH"), "/bin");
  EXPECT_EQ(environment.Get("zrvk"), "/bbs/zarvik");
  EXPECT_EQ(environment.Get("TEMP"), std::nullopt);

  // An existing name keeps its place but takes the spelling given to Set, while a new name is
  // appended; the expected list shows "PATH" first and "TEMP" last.
  environment.Set("PATH", "/usr/bin");
  environment.Set("TEMP", "/tmp");
  EXPECT_EQ(environment.ToStrings(),
            (std::vector<std::string>{"PATH=/usr/bin", "ZRVK=/bbs/zarvik", "TEMP=/tmp"}));
}

TEST(EnvironmentTest, SetLeavesOneSpellingOfTheName) {
  Environment environment({{"path", "a"}, {"X", "1"}, {"PATH", "b"}});
  // Both "path" and "PATH" match; one entry remains, spelled "Path", in the first one's place.
  environment.Set("Path", "c");
  EXPECT_EQ(environment.ToStrings(), (std::vector<std::string>{"Path=c", "X=1"}));
}

TEST(EnvironmentTest, FromProcessSeesTheProcessEnvironment) {
  ASSERT_EQ(setenv("ZVK_ENV_TEST", "a=b", 1), 0);
  // Only the first '=' splits name from value, so "a=b" comes back whole.
  EXPECT_EQ(Environment::FromProcess().Get("zvk_env_test"), "a=b");
  unsetenv("ZVK_ENV_TEST");
}

TEST(FindOnPathTest, FindsExecutableRegularFilesOnly) {
  ScratchDir scratch;
  scratch.Write("plain/tool", "not executable");
  scratch.MakeDir("dir/tool");
  const std::string tool = scratch.Write("bin/tool", "#!/bin/sh\n");
  ASSERT_EQ(chmod(tool.c_str(), 0755), 0);
  const Environment environment({{"PATH", scratch / "missing" + ":" + scratch / "plain" + ":" +
                                              scratch / "dir" + ":" + scratch / "bin"}});
  // The directories are tried in order. The missing one, the non-executable file and the directory
  // named tool are passed over, and bin/tool is found.
  EXPECT_EQ(FindOnPath("tool", environment), tool);
  EXPECT_EQ(FindOnPath("other", environment), std::nullopt);
  // A name containing "/" is taken as a path and must itself be executable.
  EXPECT_EQ(FindOnPath(scratch / "plain/tool", environment), std::nullopt);
  EXPECT_EQ(FindOnPath(tool, Environment()), tool);  // a name with "/" is not searched for
}

TEST(ChildProcessTest, ReportsExitCodesAndSignals) {
  const std::string probe = HelperProgram("process_probe");
  const Environment environment;
  struct Case {
    std::vector<std::string> arguments;
    int expected;
  } cases[] = {
      {{"exit", "0"}, 0},
      {{"exit", "7"}, 7},
      {{"exit", "255"}, 255},
      {{"signal", std::to_string(SIGTERM)}, 128 + SIGTERM},
      {{"signal", std::to_string(SIGSEGV)}, 128 + SIGSEGV},
  };
  for (const auto& c : cases) {
    // The probe either exits with the code given or kills itself with the signal given. RunProgram
    // maps death by a signal to 128 plus its number.
    DosError error = 0;
    EXPECT_EQ(RunProgram(probe, c.arguments, environment, {}, error), c.expected)
        << c.arguments[0] << " " << c.arguments[1];
    EXPECT_EQ(error, dos::kOk);
  }
}

TEST(ChildProcessTest, KeepsNamedDescriptorsUnderTheirNumbersAndClosesTheRest) {
  int report[2];
  // report has close-on-exec set, yet it is listed to pass on, so it must reach the child under
  // the same number.
  ASSERT_EQ(pipe2(report, O_CLOEXEC), 0);
  // A descriptor without close-on-exec that the child must still not see.
  const int stray = open("/dev/null", O_RDONLY);
  ASSERT_GE(stray, 0);

  Environment environment;
  environment.Set("ZVK_PROBE", "passed on");
  ChildProcess child;
  ASSERT_EQ(child.Start(HelperProgram("process_probe"), {"fds", std::to_string(report[1])},
                        environment, {report[1]}),
            dos::kOk);
  // The parent closes its write end so that ReadToEnd stops once the child's copy closes.
  close(report[1]);
  const std::string output = ReadToEnd(report[0]);
  close(report[0]);
  close(stray);
  EXPECT_EQ(child.Wait(), 0);
  // The probe lists its open descriptors: only 0, 1, 2 and the passed one appear, so stray was
  // closed in the child.
  EXPECT_EQ(output, "fds 0 1 2 " + std::to_string(report[1]) + "\nZVK_PROBE=passed on\n");
}

TEST(ChildProcessTest, InheritedDescriptorsStayCloseOnExecInTheParent) {
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  DosError error = 0;
  EXPECT_EQ(
      RunProgram(HelperProgram("process_probe"), {"exit", "0"}, Environment(), {ends[1]}, error),
      0);
  // Passing a descriptor to the child must not clear the parent's close-on-exec flag.
  EXPECT_EQ(fcntl(ends[1], F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
  close(ends[0]);
  close(ends[1]);
}

// Most programs take a non-blocking descriptor for an error: the child gets
// each inherited one blocking, and the parent's mode is back once it ended.
TEST(ChildProcessTest, HandsDescriptorsOverBlockingAndRestoresTheirModeAfterwards) {
  int report[2];
  int line[2];
  ASSERT_EQ(pipe2(report, O_CLOEXEC), 0);
  // report is blocking and line is non-blocking; the child must see all three as blocking.
  ASSERT_EQ(pipe2(line, O_CLOEXEC | O_NONBLOCK), 0);
  const int lineFlags = fcntl(line[0], F_GETFL);
  ChildProcess child;
  ASSERT_EQ(child.Start(HelperProgram("process_probe"),
                        {"modes", std::to_string(report[1]), std::to_string(line[0]),
                         std::to_string(line[1]), std::to_string(report[1])},
                        Environment(), {report[1], line[0], line[1]}),
            dos::kOk);
  close(report[1]);
  const std::string modes = ReadToEnd(report[0]);
  close(report[0]);
  const ChildEnd end = child.WaitForEnd();
  EXPECT_TRUE(end.ran);
  EXPECT_EQ(end.exitStatus, 0);
  EXPECT_EQ(modes, std::to_string(line[0]) + " blocking\n" + std::to_string(line[1]) +
                       " blocking\n" + std::to_string(report[1]) + " blocking\n");
  // After the child ends, line[0]'s flags are exactly as before and line[1] is non-blocking again.
  EXPECT_EQ(fcntl(line[0], F_GETFL), lineFlags);
  EXPECT_NE(fcntl(line[1], F_GETFL) & O_NONBLOCK, 0);
  close(line[0]);
  close(line[1]);
}

// The mode goes back to the open file that was handed over, even when the
// parent has closed its number meanwhile and a new file got it.
TEST(ChildProcessTest, TheModeGoesBackToTheFileHandedOverNotToItsNumber) {
  int line[2];
  ASSERT_EQ(pipe2(line, O_CLOEXEC | O_NONBLOCK), 0);
  // The dup shares line[0]'s open file, so it shows that file's mode after the number is closed.
  const int sameFile = dup(line[0]);
  ChildProcess child;
  ASSERT_EQ(child.Start(HelperProgram("process_probe"), {"exit", "0"}, Environment(), {line[0]}),
            dos::kOk);
  close(line[0]);
  int fresh[2];
  // The freed number can go to this new pipe; it must stay blocking while sameFile's file becomes
  // non-blocking again.
  ASSERT_EQ(pipe2(fresh, O_CLOEXEC), 0);
  EXPECT_EQ(child.Wait(), 0);
  EXPECT_NE(fcntl(sameFile, F_GETFL) & O_NONBLOCK, 0);
  EXPECT_EQ(fcntl(fresh[0], F_GETFL) & O_NONBLOCK, 0);
  for (const int descriptor : {sameFile, line[1], fresh[0], fresh[1]}) {
    close(descriptor);
  }
}

// A program that cannot be run gives the descriptors back as they were too.
TEST(ChildProcessTest, AFailedStartLeavesTheDescriptorsModeAlone) {
  ScratchDir scratch;
  const std::string broken = scratch.Write("broken", "#!/nonexistent/interpreter\n");
  ASSERT_EQ(chmod(broken.c_str(), 0755), 0);
  int line[2];
  ASSERT_EQ(pipe2(line, O_CLOEXEC | O_NONBLOCK), 0);
  ChildProcess child;
  // The missing interpreter makes the start fail as kFileNotFound, and the non-blocking mode is
  // kept.
  EXPECT_EQ(child.Start(broken, {}, Environment(), {line[0]}), dos::kFileNotFound);
  EXPECT_NE(fcntl(line[0], F_GETFL) & O_NONBLOCK, 0);
  close(line[0]);
  close(line[1]);
}

TEST(ChildProcessTest, WaitForEndTellsAnExitFromASignal) {
  const std::string probe = HelperProgram("process_probe");
  struct Case {
    std::vector<std::string> arguments;
    ChildEnd expected;
  } cases[] = {
      {{"exit", "0"}, {true, 0, 0}},
      {{"exit", std::to_string(128 + SIGTERM)}, {true, 128 + SIGTERM, 0}},
      {{"signal", std::to_string(SIGTERM)}, {true, 0, SIGTERM}},
  };
  for (const Case& c : cases) {
    ChildProcess child;
    // Wait and RunProgram report exit 143 and death by SIGTERM the same way, as 128 + 15.
    // WaitForEnd keeps them apart through exitStatus and signal.
    ASSERT_EQ(child.Start(probe, c.arguments, Environment()), dos::kOk);
    const ChildEnd end = child.WaitForEnd();
    EXPECT_EQ(end.ran, c.expected.ran) << c.arguments[0] << " " << c.arguments[1];
    EXPECT_EQ(end.exitStatus, c.expected.exitStatus) << c.arguments[0] << " " << c.arguments[1];
    EXPECT_EQ(end.signal, c.expected.signal) << c.arguments[0] << " " << c.arguments[1];
  }
  ChildProcess none;
  // A ChildProcess that never started reports ran as false.
  EXPECT_FALSE(none.WaitForEnd().ran);
}

// A child whose output is captured: its standard output is the pipe given,
// and nothing else of the parent's stays open in it.
TEST(ChildProcessTest, StartWithStdioPutsTheDescriptorsGivenUnderZeroOneAndTwo) {
  int output[2];
  ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
  const int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ChildProcess child;
  // The probe prints to descriptor 1, which is output[1]. It lists only 0, 1 and 2, so nothing
  // else of the parent's leaked in.
  ASSERT_EQ(child.StartWithStdio(HelperProgram("process_probe"), {"fds", "1"},
                                 Environment({{"ZVK_PROBE", std::string("stdio")}}),
                                 {input, output[1], output[1]}),
            dos::kOk);
  close(output[1]);
  close(input);
  std::string printed;
  char buffer[256];
  for (ssize_t got; (got = read(output[0], buffer, sizeof buffer)) > 0;) {
    printed.append(buffer, static_cast<std::size_t>(got));
  }
  close(output[0]);
  std::optional<ChildEnd> end;
  // EndIfOver returns nothing while the child runs and returns its end only once; afterwards it
  // gives nothing again.
  while (!(end = child.EndIfOver())) {
    usleep(1000);  // the child has closed its output and is about to end
  }
  EXPECT_TRUE(end->ran);
  EXPECT_EQ(end->exitStatus, 0);
  EXPECT_FALSE(child.Running());
  EXPECT_FALSE(child.EndIfOver());
  EXPECT_EQ(printed, "fds 0 1 2\nZVK_PROBE=stdio\n");

  ChildProcess refused;
  // 987 is not an open descriptor, so the start is refused.
  EXPECT_EQ(refused.StartWithStdio(HelperProgram("process_probe"), {"exit", "0"}, Environment(),
                                   {-1, 987, -1}),
            dos::kInvalidHandle);
}

TEST(ChildProcessTest, StartFailuresAreDosErrors) {
  ScratchDir scratch;
  const std::string notExecutable = scratch.Write("script", "#!/bin/sh\n");
  ChildProcess child;
  EXPECT_EQ(child.Start(scratch / "missing", {}, Environment()), dos::kFileNotFound);
  // A bare name is looked for on the given PATH, which holds no such program.
  EXPECT_EQ(child.Start("zvk-no-such-program", {}, Environment({{"PATH", scratch.Path()}})),
            dos::kFileNotFound);
  EXPECT_EQ(child.Start(notExecutable, {}, Environment()), dos::kFileNotFound);
  EXPECT_EQ(child.Start(HelperProgram("process_probe"), {"exit", "0"}, Environment(), {987}),
            dos::kInvalidHandle);
  EXPECT_FALSE(child.Running());

  // A file that is executable but cannot be run.
  const std::string broken = scratch.Write("broken", "#!/nonexistent/interpreter\n");
  ASSERT_EQ(chmod(broken.c_str(), 0755), 0);
  DosError error = 0;
  // When the program cannot be run, RunProgram returns no status and reports why through error.
  EXPECT_EQ(RunProgram(broken, {}, Environment(), {}, error), std::nullopt);
  EXPECT_EQ(error, dos::kFileNotFound);
}

TEST(ChildProcessTest, KillEndsAWaitingChild) {
  int hold[2];
  ASSERT_EQ(pipe2(hold, O_CLOEXEC), 0);
  ChildProcess child;
  // lock_holder waits for commands until its command descriptor ends.
  ScratchDir scratch;
  const std::string file = scratch.Write("f", "x");
  // lock_holder keeps running while its command pipe stays open, so the child is certain to be
  // alive when it is killed.
  ASSERT_EQ(child.Start(HelperProgram("lock_holder"),
                        {file, "0", "1", std::to_string(hold[0]), std::to_string(hold[1])},
                        Environment(), {hold[0], hold[1]}),
            dos::kOk);
  EXPECT_TRUE(child.Running());
  child.Kill(SIGKILL);
  // SIGKILL is 9, so Wait reports 137.
  EXPECT_EQ(child.Wait(), 128 + SIGKILL);
  EXPECT_FALSE(child.Running());
  // The child has already been reaped, so a second Wait has nothing to wait for and returns -1.
  EXPECT_EQ(child.Wait(), -1);
  close(hold[0]);
  close(hold[1]);
}

}  // namespace
}  // namespace zvk::platform
