// ZVKCFG's command-line modes in a real directory: what they write, what they
// refuse, their messages and exit codes, and the first run's two files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "config/config_commands.h"
#include "config/config_text.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/support/faulty_file_calls.h"
#include "platform/support/scratch_dir.h"
#include "shared/config_record.h"

namespace zvk::config {
namespace {

// Moves the working directory into a scratch directory for each test, so files named without a
// path land there, and moves back afterwards.
class ConfigCommandsTest : public testing::Test {
 protected:
  // previous_ is read before the body changes directory. The destructor moves back before scratch_
  // is destroyed, so the directory is not current when it is removed.
  ConfigCommandsTest() : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(scratch_.Path());
  }
  ~ConfigCommandsTest() override { std::filesystem::current_path(previous_); }

  // Runs ZVKCFG with arguments; out and errors hold what it wrote.
  int Run(const std::vector<std::string>& arguments, const std::string& input = {}) {
    // input becomes standard input, which "--import -" reads.
    std::istringstream in(input);
    std::ostringstream outStream;
    std::ostringstream errorStream;
    const int code = RunConfigCommand(arguments, files_, environment_, scratch_.Path(), in,
                                      outStream, errorStream);
    out = outStream.str();
    errors = errorStream.str();
    return code;
  }
  std::string Config() const { return scratch_.Read("ZARVIK.CFG"); }
  bool Exists(const std::string& name) const { return std::filesystem::exists(scratch_ / name); }
  // The record a first run in this directory writes, for comparing bytes.
  ConfigRecord Defaults() const { return ConfigRecord::Defaults(scratch_.Path() + "/"); }
  static std::string Bytes(const ConfigRecord& record) {
    const auto data = record.Image().Data();
    return std::string(data.begin(), data.end());
  }

  test::ScratchDir scratch_;
  std::filesystem::path previous_;
  test::FaultyFileCalls calls_;
  // Declared after calls_ so it is built on it; failures set through calls_ reach every file call
  // ZVKCFG makes.
  platform::FileSystem files_{{}, calls_};
  platform::Environment environment_;
  std::string out;
  std::string errors;
};

TEST_F(ConfigCommandsTest, AFirstSetMakesBothFilesWithTheDefaultsAndTheValue) {
  // Index 2 sets the second of three values, as the later get shows: "0, 30, 0".
  EXPECT_EQ(Run({"--set", "BbsName=Script BBS", "NewSecurityLevel[2]=30"}), 0) << errors;
  ConfigRecord expected = Defaults();
  expected.SetBbsName("Script BBS");
  expected.SetNewSecurityLevel(GridColumn::kLdAutoUpgrade, 30);
  EXPECT_EQ(Config(), Bytes(expected));
  // The first write also makes LOCDIAL.DAT: 15 × 512 zero bytes.
  EXPECT_EQ(scratch_.Read("LOCDIAL.DAT"), std::string(15 * 512, '\0'));
  EXPECT_EQ(Run({"--get", "BbsName", "NewSecurityLevel"}), 0);
  EXPECT_EQ(out, "Script BBS\n0, 30, 0\n");
}

// With no file present, get and export answer from defaults held only in memory.
TEST_F(ConfigCommandsTest, ReadingCommandsNeverMakeAFile) {
  EXPECT_EQ(Run({"--get", "ExemptionLevel"}), 0);
  EXPECT_EQ(out, "65000\n");
  EXPECT_EQ(Run({"--export"}), 0);
  EXPECT_NE(out.find("BbsName = Noname BBS\n"), std::string::npos);
  EXPECT_FALSE(Exists("ZARVIK.CFG"));
  EXPECT_FALSE(Exists("LOCDIAL.DAT"));
}

TEST_F(ConfigCommandsTest, AnImportWithFaultsNamesEachLineAndWritesNothing) {
  ConfigRecord stored = Defaults();
  // A reserved byte set to a non-default value. The import must carry it through unchanged.
  stored.Image().SetU8(2500, 0x77);  // a reserved byte
  scratch_.Write("ZARVIK.CFG", Bytes(stored));
  scratch_.Write("board.ini", "[Toggles]\nUseJamBase = Yes\nCallAttempts = 300\nNoSuchKey = 1\n");
  // Exit code 1 is bad input. Every faulty line is reported, in order, before the run gives up
  // without writing.
  EXPECT_EQ(Run({"--import", "board.ini"}), 1);
  EXPECT_EQ(errors,
            "board.ini:3: CallAttempts: out of range: 300 (0 to 255)\n"
            "board.ini:4: unknown key \"NoSuchKey\"\n"
            "ZVKCFG: nothing was written\n");
  EXPECT_EQ(Config(), Bytes(stored));

  scratch_.Write("board.ini", "[Toggles]\nUseJamBase = Yes\nCallAttempts = 9\n");
  EXPECT_EQ(Run({"--import", "board.ini"}), 0) << errors;
  // expected is built from stored, so the reserved 0x77 must survive the import.
  stored.SetUseJamBase(true);
  stored.SetCallAttempts(9);
  EXPECT_EQ(Config(), Bytes(stored));
}

TEST_F(ConfigCommandsTest, ExportToAFileAndImportFromStandardInput) {
  EXPECT_EQ(Run({"--set", "BbsName=One"}), 0);
  EXPECT_EQ(Run({"--export", "saved.ini"}), 0);
  EXPECT_EQ(Run({"--set", "BbsName=Two", "UseJamBase=Yes"}), 0);
  // "-" reads standard input, here the exported file's text.
  EXPECT_EQ(Run({"--import", "-"}, scratch_.Read("saved.ini")), 0) << errors;
  EXPECT_EQ(Run({"--get", "BbsName", "UseJamBase"}), 0);
  // The import brings back both values as exported, including UseJamBase reset to No.
  EXPECT_EQ(out, "One\nNo\n");
}

TEST_F(ConfigCommandsTest, FileErrorsNameTheRealPathAndGiveExitCode2) {
  // Each case puts its content and mode on ZARVIK.CFG, expects exit code 2 and its message naming
  // the full path, and expects the file left as it was.
  const struct {
    const char* name;
    std::string content;
    mode_t mode;
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {"empty file",
       "",
       0644,
       {"--get", "BbsName"},
       "ZVKCFG: cannot read " + scratch_.Path() +
           "/ZARVIK.CFG: 0 bytes, not 3000: another version's file or a damaged one (put a saved "
           "copy back, or remove it to start afresh)\n"},
      {"write-protected",
       Bytes(Defaults()),
       0444,
       {"--set", "BbsName=x"},
       "ZVKCFG: cannot write " + scratch_.Path() +
           "/ZARVIK.CFG: the file is write-protected (it has no write permission)\n"},
      {"missing import",
       Bytes(Defaults()),
       0644,
       {"--import", "nothing.ini"},
       "ZVKCFG: cannot open " + scratch_.Path() + "/nothing.ini: file not found\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = scratch_.Write("ZARVIK.CFG", c.content);
    chmod(path.c_str(), c.mode);
    EXPECT_EQ(Run(c.arguments), 2);
    EXPECT_EQ(errors, c.message);
    EXPECT_EQ(Config(), c.content);
    // The mode is restored after each case so that the next case's Write and the scratch cleanup
    // can rewrite the file.
    chmod(path.c_str(), 0644);
  }
}

// A first run that fails half-way (a full disk, an unreadable CONFIG.RA)
// leaves no configuration behind, so the next run starts afresh instead of
// finding a file of 0 bytes.
TEST_F(ConfigCommandsTest, AFirstRunThatFailsLeavesNoHalfMadeConfiguration) {
  // The second write call writes half its bytes and then fails with ENOSPC.
  calls_.FailAt(test::FileCall::kWrite, {.nth = 2, .error = ENOSPC, .tear = test::Tear::kHalf});
  EXPECT_EQ(Run({"--set", "BbsName=x"}), 2);
  EXPECT_NE(errors.find("/ZARVIK.CFG: disk full"), std::string::npos) << errors;
  EXPECT_FALSE(Exists("ZARVIK.CFG"));
  calls_.Heal();

  // RA points at a directory holding a Config.Ra of 6331 zero bytes. The first open, of that file,
  // fails with EIO, and neither file may remain.
  const std::string ra = scratch_.MakeDir("ra");
  scratch_.Write("ra/Config.Ra", std::string(6331, '\0'));
  environment_.Set("RA", ra);
  // Removed so that neither file exists before this first run.
  std::filesystem::remove(scratch_ / "LOCDIAL.DAT");
  calls_.FailAt(test::FileCall::kOpen, {.nth = 1, .error = EIO});
  EXPECT_EQ(Run({"--set", "BbsName=x"}), 2);
  EXPECT_EQ(errors, "ZVKCFG: cannot open " + ra + "/Config.Ra: Input/output error\n");
  EXPECT_FALSE(Exists("ZARVIK.CFG"));
  EXPECT_FALSE(Exists("LOCDIAL.DAT"));
}

TEST_F(ConfigCommandsTest, TheLocalCallTableGoesOutAsAListAndComesBackTheSame) {
  // A comment line, CRLF line ends, a pair separated by a space, a hyphenated pair and an entry
  // with only a replacement.
  scratch_.Write("list.txt", "; exchanges\r\n555 555\r\n416-555=1-416-555\r\n=777\r\n");
  EXPECT_EQ(Run({"--import-locdial", "list.txt"}), 0) << errors;
  const std::string table = scratch_.Read("LOCDIAL.DAT");
  EXPECT_EQ(table.size(), 15u * 512);
  EXPECT_EQ(Run({"--export-locdial"}), 0);
  // The space-separated pair comes back as "555=555", and an empty entry prints as "=".
  EXPECT_NE(out.find("\r\n555=555\r\n416-555=1-416-555\r\n=777\r\n=\r\n"), std::string::npos)
      << out;
  scratch_.Write("again.txt", out);
  EXPECT_EQ(Run({"--import-locdial", "again.txt"}), 0);
  // Importing the exported list rebuilds a byte-identical table.
  EXPECT_EQ(scratch_.Read("LOCDIAL.DAT"), table);
}

TEST_F(ConfigCommandsTest, AWrongCommandLineIsBadInput) {
  // Exit code 1 covers an unknown option, a missing argument and an unknown key.
  EXPECT_EQ(Run({"--colour"}), 1);
  EXPECT_EQ(errors, "ZVKCFG: unknown option \"--colour\" (see ZVKCFG --help)\n");
  EXPECT_EQ(Run({"--import"}), 1);
  EXPECT_EQ(errors, "ZVKCFG: usage: ZVKCFG --import FILE\n");
  EXPECT_EQ(Run({"--get", "Nothing"}), 1);
  EXPECT_EQ(errors, "ZVKCFG: --get: unknown key \"Nothing\"\n");
}

}  // namespace
}  // namespace zvk::config
