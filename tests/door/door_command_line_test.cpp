/*
 * Tests how the door's command-line arguments fill the caller values, which arguments are ignored,
 * and where the home directory is sought. Parse presets a home path so a test can see whether an
 * option clears it or leaves it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/startup/command_line.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/support/scratch_dir.h"

namespace zvk {
namespace {

CallerValues Parse(const std::vector<std::string>& arguments) {
  CallerValues caller;
  caller.homePath = "C:\\DOORS\\";
  ParseDoorCommandLine(arguments, caller);
  return caller;
}

TEST(DoorCommandLineTest, OptionsAndTheirValues) {
  // Options take '/' or '-' in any case; the drop path gets a trailing backslash, and each rate,
  // port and minutes value also flags that it came from the command line.
  const CallerValues caller = Parse({"/d:c:\\bbs", "-T:30", "/B:38400", "/p:2", "/N:3", "/K:7"});
  EXPECT_EQ(caller.dropPath, "c:\\bbs\\");
  EXPECT_EQ(caller.minutesLeft, 30);
  EXPECT_TRUE(caller.minutesFromCommandLine);
  EXPECT_EQ(caller.lineRate, 38400);
  EXPECT_TRUE(caller.rateFromCommandLine);
  EXPECT_EQ(caller.linePort, 2);
  EXPECT_TRUE(caller.portFromCommandLine);
  EXPECT_EQ(caller.nodeNumber, 3);
  EXPECT_FALSE(caller.localMode);
  EXPECT_EQ(caller.homePath, "C:\\DOORS\\");
  // Five inactivity minutes remain when no /I option is given.
  EXPECT_EQ(caller.inactivityMinutes, 5);
}

TEST(DoorCommandLineTest, TheInactivityLimit) {
  EXPECT_EQ(Parse({"/I:10"}).inactivityMinutes, 10);
  EXPECT_EQ(Parse({"-i:0"}).inactivityMinutes, 0);
  // A negative limit becomes 0.
  EXPECT_EQ(Parse({"/I:-3"}).inactivityMinutes, 0);
}

TEST(DoorCommandLineTest, LinuxDropPathsKeepTheirCase) {
  // The path's case is kept and a '/' is appended when the path already uses forward slashes.
  EXPECT_EQ(Parse({"/D:/srv/bbs/Node1"}).dropPath, "/srv/bbs/Node1/");
  // An empty drop path still becomes a single backslash.
  EXPECT_EQ(Parse({"/D:"}).dropPath, "\\");
}

TEST(DoorCommandLineTest, IgnoredParameters) {
  const CallerValues defaults = Parse({});
  // An unknown letter, no leading slash, a doubled letter, a bare slash, or /L after another
  // argument each leave the values as Parse({}) gives them.
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {"/X:5"}, {"D:C:\\"}, {"/DD:C:\\"}, {"/"}, {"x", "/L"}}) {
    const CallerValues caller = Parse(arguments);
    EXPECT_EQ(caller.dropPath, defaults.dropPath) << arguments.front();
    EXPECT_FALSE(caller.localMode) << arguments.front();
    EXPECT_EQ(caller.homePath, defaults.homePath) << arguments.front();
  }
}

TEST(DoorCommandLineTest, LocalModeOnlyAsTheFirstParameter) {
  const CallerValues local = Parse({"-l", "/D:C:\\BBS"});
  EXPECT_TRUE(local.localMode);
  // Local mode also clears the preset home path.
  EXPECT_EQ(local.homePath, "");
  EXPECT_EQ(local.dropPath, "C:\\BBS\\");
  EXPECT_FALSE(Parse({"/N:1", "/L"}).localMode);
}

TEST(DoorHomePathTest, EnvironmentThenProgramDirectoryThenCurrentDirectory) {
  test::ScratchDir scratch;
  platform::FileSystem fileSystem;

  // The variable is given in lower case and still found; its path gets a trailing backslash and no
  // message.
  HomeSearch fromVariable = FindHomePath(
      platform::Environment(
          std::vector<std::pair<std::string, std::string>>{{"zrvk", "C:\\DOORS\\ZVK"}}),
      fileSystem, "/x/ZARVIK");
  EXPECT_EQ(fromVariable.homePath, "C:\\DOORS\\ZVK\\");
  EXPECT_EQ(fromVariable.message, "");

  const std::string program = scratch.Write("door/ZARVIK");
  // The program exists but no configuration lies beside it, so no home is found and the message
  // reports the missing variable.
  HomeSearch missing = FindHomePath(platform::Environment(), fileSystem, program);
  EXPECT_EQ(missing.homePath, "");
  EXPECT_EQ(missing.message, "\xFA ZRVK environment variable not found \xFA");

  // A lower-case zarvik.cfg beside the program makes its directory the home.
  scratch.Write("door/zarvik.cfg", std::string(3000, '\0'));
  HomeSearch found = FindHomePath(platform::Environment(), fileSystem, program);
  EXPECT_EQ(found.homePath, scratch / "door/");
  EXPECT_EQ(found.message, "\xFA PathScan: Configuration found on " + scratch / "door/" + " \xFA");
}

}  // namespace
}  // namespace zvk
