// Finding, creating and importing ZARVIK.CFG in a real directory, and the
// ways the start-up stops.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "config/support/config_rig.h"
#include "config/title_screen.h"
#include "config/utility_lifecycle.h"
#include "console/support/console_rig.h"
#include "platform/environment.h"
#include "platform/support/scratch_dir.h"
#include "shared/io_error.h"

namespace zvk::config {
namespace {

// A CONFIG.RA image of size bytes with the texts the import takes.
std::string BbsConfig(std::size_t size) {
  std::string bytes(size, '\0');
  const auto put = [&bytes](std::size_t offset, std::string_view text) {
    if (offset + 1 + text.size() <= bytes.size()) {
      bytes[offset] = static_cast<char>(text.size());
      bytes.replace(offset + 1, text.size(), text);
    }
  };
  put(1258, "Imported BBS");
  put(1374, "Ima SysOp");
  put(1117, "C:\\EDIT\\QEDIT.EXE *N");
  put(995, "C:\\RA\\USERS");
  put(2503, "Springfield, USA");
  return bytes;
}

// Runs the start-up with the scratch directory as the current directory.
class StartupTest : public testing::Test {
 protected:
  StartupTest() : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(scratch_.Path());
  }
  ~StartupTest() override { std::filesystem::current_path(previous_); }

  // The exit code when the start-up ended the program; the file's content.
  std::optional<int> Start(const platform::Environment& environment) {
    return test::ProgramEndOf(
        [&] { newConfig_ = LoadOrCreateConfig(rig_.session, environment, scratch_.Path()); });
  }
  std::string FileBytes() const { return scratch_.Read("ZARVIK.CFG"); }
  static std::string Bytes(const ConfigRecord& record) {
    const auto data = record.Image().Data();
    return std::string(data.begin(), data.end());
  }
  ConfigRecord Defaults() const { return ConfigRecord::Defaults(scratch_.Path() + "/"); }

  test::ScratchDir scratch_;
  std::filesystem::path previous_;
  test::ConfigRig rig_;
  bool newConfig_ = false;
};

TEST_F(StartupTest, NewFileHoldsTheDefaultsAndTheImport) {
  struct Case {
    const char* name;
    std::optional<std::size_t> bbsConfigSize;  // none: RA unset
    const char* bbsConfigName;
    bool imported;
  };
  const Case cases[] = {
      {"RA unset", std::nullopt, "Config.Ra", false},    {"6331 bytes", 6331, "Config.Ra", true},
      {"any case of the name", 6331, "CONFIG.RA", true}, {"6330 bytes", 6330, "Config.Ra", false},
      {"6332 bytes", 6332, "Config.Ra", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(scratch_ / "ZARVIK.CFG");
    platform::Environment environment;
    std::string raDirectory;
    if (c.bbsConfigSize) {
      raDirectory = scratch_.MakeDir(std::string("ra-") + c.name);
      std::filesystem::remove_all(raDirectory);
      scratch_.Write(std::string("ra-") + c.name + "/" + c.bbsConfigName,
                     BbsConfig(*c.bbsConfigSize));
      environment.Set("RA", raDirectory);  // no closing "/"
    }
    rig_.record = ConfigRecord();
    EXPECT_EQ(Start(environment), std::nullopt);
    EXPECT_TRUE(newConfig_);
    ConfigRecord expected = Defaults();
    if (c.imported) {
      expected.SetBbsName("Imported BBS");
      expected.SetSysOpName("Ima SysOp");
      expected.SetMessageSenderName("Ima SysOp");
      expected.SetEditorCommand("C:\\EDIT\\QEDIT.EXE *N");
      expected.SetUserFilePath("C:\\RA\\USERS\\");
      expected.SetMsgBasePath("C:\\RA\\USERS\\");
      expected.SetBbsLocation("Springfield, USA");
      expected.SetBbsSystemPath(raDirectory + "/");
    }
    EXPECT_EQ(FileBytes(), Bytes(expected));
    EXPECT_EQ(rig_.record, expected);
    EXPECT_EQ(expected.PageHeaderScreen(), scratch_.Path() + "/PROGHDR");
  }
}

TEST_F(StartupTest, ExistingFileIsLoadedAndLeftAlone) {
  ConfigRecord stored = Defaults();
  stored.SetBbsName("Stored BBS");
  stored.Image().SetU8(2999, 0x5A);  // a byte no field names
  scratch_.Write("zarvik.cfg", Bytes(stored));
  EXPECT_EQ(Start({}), std::nullopt);
  EXPECT_FALSE(newConfig_);
  EXPECT_EQ(rig_.record, stored);
  EXPECT_EQ(scratch_.Read("zarvik.cfg"), Bytes(stored));
  // A save writes it back whole, in place.
  rig_.record.SetBbsName("Saved BBS");
  SaveRecord(rig_.session);
  stored.SetBbsName("Saved BBS");
  EXPECT_EQ(scratch_.Read("zarvik.cfg"), Bytes(stored));
}

TEST_F(StartupTest, FileOfAnotherSizeIsAVersionConflict) {
  for (std::size_t size : {std::size_t{0}, std::size_t{2999}}) {
    SCOPED_TRACE(size);
    scratch_.Write("ZARVIK.CFG", std::string(size, 'x'));
    EXPECT_EQ(Start({}), 0);
    EXPECT_EQ(FileBytes(), std::string(size, 'x'));  // never recreated
    EXPECT_EQ(rig_.session.farewell,
              "\xFA Version Conflict - Zarvik.Cfg is not compatible with Zarvik v0.50 \xFA");
    EXPECT_TRUE(rig_.screen.BlinkMode());
  }
}

TEST_F(StartupTest, FailedFileOperationEndsWithItsRuntimeError) {
  // A directory of that name is no configuration file, and cannot be created.
  std::filesystem::create_directory(scratch_ / "ZARVIK.CFG");
  try {
    Start({});
    FAIL() << "no error";
  } catch (const IoError& error) {
    EXPECT_EQ(error.Number(), runtime_error::kAccessDenied);
  }
}

// Root may write any file, but a file without write permission is refused
// all the same; the start-up is also tried in a child process that has given
// root up for the "nobody" user.
TEST_F(StartupTest, ReadOnlyFileCannotBeOpenedForWriting) {
  scratch_.Write("ZARVIK.CFG", Bytes(Defaults()));
  chmod((scratch_ / "ZARVIK.CFG").c_str(), 0444);
  const auto refused = [this] {
    try {
      Start({});
    } catch (const IoError& error) {
      return error.Number() == runtime_error::kAccessDenied;
    }
    return false;
  };
  EXPECT_TRUE(refused());
  if (geteuid() != 0) {
    return;
  }
  constexpr uid_t kNobody = 65534;
  chmod(scratch_.Path().c_str(), 0755);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (setgid(kNobody) != 0 || setuid(kNobody) != 0) {
      _exit(2);
    }
    _exit(refused() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A path longer than its 64-character field is left out whole, never cut, and
// named so the installation notice can tell the SysOp.
TEST(BbsImportTest, PathsThatDoNotFitAreNamedNotCut) {
  struct Case {
    const char* name;
    std::string userFiles;  // CONFIG.RA's user-file directory
    std::string raDirectory;
    std::vector<std::string> tooLong;
  };
  const std::string fits63 = "/" + std::string(62, 'u');  // 64 with its separator
  const Case cases[] = {
      {"everything fits", fits63, "/srv/ra/", {}},
      {"the separator does not fit", fits63 + "u", "/srv/ra/", {"User File", "Msgbase"}},
      {"a long RA directory", "C:\\RA", "/" + std::string(64, 'r') + "/", {"BBS System"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string image = BbsConfig(kBbsConfigSize);
    image[995] = static_cast<char>(c.userFiles.size());
    image.replace(996, c.userFiles.size(), c.userFiles);
    ConfigRecord record = ConfigRecord::Defaults("/door/");
    const ConfigRecord defaults = record;
    const std::vector<std::uint8_t> bytes(image.begin(), image.end());
    EXPECT_EQ(CopyBbsSiteData(record, bytes, c.raDirectory), c.tooLong);
    const bool usersFit = c.userFiles.size() < 64;
    EXPECT_EQ(record.UserFilePath(),
              usersFit ? WithTrailingSeparator(c.userFiles) : defaults.UserFilePath());
    EXPECT_EQ(record.MsgBasePath(), record.UserFilePath());
    EXPECT_EQ(record.BbsSystemPath(),
              c.raDirectory.size() <= 64 ? c.raDirectory : defaults.BbsSystemPath());
    EXPECT_EQ(record.BbsName(), "Imported BBS");  // the rest is imported
  }
}

TEST(InstallationNoticeTest, NamesThePathsTheImportLeftOut) {
  test::ConfigRig rig;
  rig.session.pathsNotImported = {"User File", "Msgbase"};
  std::string shown;
  rig.clock.Schedule(2000, [&] {
    for (int row = 6; row <= 21; ++row) {
      shown += rig.Row(row) + "\n";
    }
    rig.keyboard.Feed("\r");
  });
  ShowInstallationNotice(rig.session);
  EXPECT_NE(shown.find("Too long to import from CONFIG.RA (fields hold 64 characters):"),
            std::string::npos)
      << shown;
  EXPECT_NE(shown.find(" User File, Msgbase (System > System Paths)"), std::string::npos) << shown;
}

// A save that fails says what failed and why, and keeps the SysOp's edits
// in memory; once the cause is gone the same edits save.
TEST_F(StartupTest, AFailedSaveKeepsTheEditsAndSaysWhy) {
  scratch_.Write("ZARVIK.CFG", Bytes(Defaults()));
  EXPECT_EQ(Start({}), std::nullopt);
  rig_.record.SetBbsName("Edited BBS");
  chmod((scratch_ / "ZARVIK.CFG").c_str(), 0444);  // refused for root too
  std::string box;
  std::string help;
  rig_.clock.Schedule(100, [&] {
    box = rig_.Row(13) + "\n" + rig_.Row(14) + "\n" + rig_.Row(15);
    help = rig_.Row(25);
    rig_.keyboard.Feed("x");
  });
  EXPECT_FALSE(SaveRecordOrSay(rig_.session));
  EXPECT_NE(box.find("cannot write " + scratch_.Path() + "/ZARVIK.CFG: the file is"),
            std::string::npos)
      << box;
  EXPECT_NE(box.find("Your changes are kept"), std::string::npos) << box;
  EXPECT_NE(help.find("The settings were NOT saved"), std::string::npos) << help;
  EXPECT_EQ(rig_.Row(13), "");  // the box is gone again
  EXPECT_EQ(rig_.record.BbsName(), "Edited BBS");
  EXPECT_EQ(FileBytes(), Bytes(Defaults()));

  chmod((scratch_ / "ZARVIK.CFG").c_str(), 0644);
  EXPECT_TRUE(SaveRecordOrSay(rig_.session));
  ConfigRecord expected = Defaults();
  expected.SetBbsName("Edited BBS");
  EXPECT_EQ(FileBytes(), Bytes(expected));
}

TEST(PathRulesTest, ADirectoryGetsTheSeparatorOfItsOwnStyle) {
  EXPECT_EQ(WithTrailingSeparator("c:\\ra"), "c:\\ra\\");
  EXPECT_EQ(WithTrailingSeparator("/srv/bbs/Ra"), "/srv/bbs/Ra/");
  EXPECT_EQ(WithTrailingSeparator(""), "\\");
  EXPECT_EQ(WithTrailingSeparator("C:/RA/"), "C:/RA/");
}

TEST(ScreenDefaultsTest, LongDirectoryIsCutTo62Characters) {
  const std::string directory = "/" + std::string(60, 'd') + "/";
  const ConfigRecord record = ConfigRecord::Defaults(directory);
  EXPECT_EQ(record.UserStatsScreen(), (directory + "USERINFO").substr(0, 62));
}

TEST(InstallationNoticeTest, TextFollowsItsHeadingUntilEnter) {
  test::ConfigRig rig;
  std::string heading;
  std::string firstLine;
  rig.clock.Schedule(2000, [&] {
    heading = rig.Row(6);
    firstLine = rig.Row(7);
    rig.keyboard.Feed("x\r");
  });
  ShowInstallationNotice(rig.session);
  EXPECT_EQ(heading.find("Zarvik v0.50 Program Installation"), 23u) << heading;
  EXPECT_EQ(firstLine.find(" Installing Zarvik is very simple"), 6u) << firstLine;
  EXPECT_EQ(rig.Row(7), "");  // the screen under the notice is back
}

}  // namespace
}  // namespace zvk::config
