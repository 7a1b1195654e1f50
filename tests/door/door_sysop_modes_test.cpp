// The SysOp's modes of the door: --show on every file kind it knows, --check
// on the demo board and on boards with one file missing or damaged, and the
// real program answering --help, --version and --check.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "door/messages/message_poster.h"
#include "door/tools/installation_check.h"
#include "door/tools/record_show.h"
#include "messages/support/jam_reader.h"
#include "messages/support/scratch_directory.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/process.h"
#include "platform/support/faulty_file_calls.h"
#include "platform/support/helper_programs.h"
#include "shared/config_record.h"

namespace zvk {
namespace {

// Path of a file on the demo board kept in the source tree under ZVK_SOURCE_DIR.
std::string DemoFile(const std::string& name) {
  return std::string(ZVK_SOURCE_DIR) + "/examples/demo/" + name;
}

// Fixture with a scratch directory, the real file system and a fixed clock for posting messages; a
// test that copies the demo board moves the process's working directory into it, and TearDown puts
// it back.
class SysOpModesTest : public ::testing::Test {
 protected:
  // The demo board's configuration names the user file and the message base
  // relative to the current directory, as a board run from its own directory
  // does; the check runs there.
  std::string CopyDemoBoard() {
    // Copies the board's contents into the scratch directory itself, so scratch.File names are the
    // board's files and the returned path is the board.
    std::filesystem::copy(std::string(ZVK_SOURCE_DIR) + "/examples/demo", scratch.Path(),
                          std::filesystem::copy_options::recursive);
    std::filesystem::current_path(scratch.Path());
    return scratch.Path();
  }

  // Restores the working directory, so the next test does not start inside a scratch directory
  // that has been removed.
  void TearDown() override { std::filesystem::current_path(startDirectory); }

  // Runs the show logic on one file into a string, checks its exit code and prints the output when
  // it differs.
  std::string Show(const std::string& path, int expectedExit = 0) {
    std::ostringstream out;
    EXPECT_EQ(ShowFile(files, path, out), expectedExit) << out.str();
    return out.str();
  }

  // Runs the check as the BBS would start the door on the board: ZRVK names
  // the home directory, /D: the drop directory.
  std::string Check(std::vector<std::string> extraOptions, int expectedExit,
                    const std::vector<std::pair<std::string, std::string>>& variables = {},
                    platform::FileCalls& calls = platform::PosixFileCalls()) {
    // /D: points at the scratch directory, so the drop files are read from the board.
    std::vector<std::string> arguments{"/D:" + scratch.Path()};
    arguments.insert(arguments.end(), extraOptions.begin(), extraOptions.end());
    // The environment holds only ZRVK and a fixed PATH instead of the test process's own, so
    // program lookups see only the system directories; a test's extra variables are added after.
    platform::Environment environment({{"ZRVK", scratch.Path()}, {"PATH", "/usr/bin:/bin"}});
    for (const auto& [name, value] : variables) {
      environment.Set(name, value);
    }
    std::ostringstream out;
    // The file system is built from this environment and the given file calls, so a test can put
    // in lock calls that fail; /nowhere/ZARVIK is passed as the program's own path.
    EXPECT_EQ(CheckInstallation(platform::FileSystem::FromEnvironment(environment, calls),
                                environment, arguments, "/nowhere/ZARVIK", out),
              expectedExit)
        << out.str();
    return out.str();
  }

  // Writes the WELCOME.0 template and posts it once into the Hudson or JAM base at basePath,
  // addressed to the demo caller; the Show tests expect %USERNAME% replaced and the template's
  // high bytes converted.
  void Post(const std::string& basePath, bool jam) {
    testing::WriteBytes(scratch.File("WELCOME.0"), "Hello %USERNAME%!\r\nSee you \x82t\x82.\r\n");
    PostingContext context{MessageBaseServices{files, clock, scratch.Path()}};
    context.settings = {basePath, jam, "Sam Sysop", "Demo BBS", "Springfield", "Welcome Bot"};
    context.callerName = "Demo Caller";
    // The message goes to board 3, which the Hudson show reports as "Message 1 on board 3".
    PostMessageFile(context, scratch.File("WELCOME.0"), "Welcome to Demo BBS!", "Welcome Bot",
                    "Demo Caller", 3);
  }

  const std::filesystem::path startDirectory = std::filesystem::current_path();
  testing::ScratchDirectory scratch;
  platform::FileSystem files;
  platform::FakeClock clock{{2026, 12, 12, 14, 50, 0, 0, 6}};
};

// Shows the demo board's EXITINFO.BBS, USERS.BBS and LOCDIAL.DAT; the user file is given by size
// and record count, 4064 bytes for 4 records, 1016 each, and the caller's record by its number.
TEST_F(SysOpModesTest, ShowsTheCallersRecordsInPlainText) {
  const std::string exitInfo = Show(DemoFile("EXITINFO.BBS"));
  EXPECT_NE(exitInfo.find("Name:              Demo Caller\n"), std::string::npos) << exitInfo;
  EXPECT_NE(exitInfo.find("Security:          10\n"), std::string::npos);
  EXPECT_NE(exitInfo.find("Flags:             A:-------- B:-------- C:-------- D:--------\n"),
            std::string::npos);
  EXPECT_NE(exitInfo.find("Voice phone:       555-987-6543\n"), std::string::npos);

  const std::string users = Show(DemoFile("USERS.BBS"));
  EXPECT_NE(users.find("(4064 bytes, 4 records)"), std::string::npos) << users;
  EXPECT_NE(users.find("Record 3:\n  Name:              Demo Caller\n"), std::string::npos);

  const std::string table = Show(DemoFile("LOCDIAL.DAT"));
  EXPECT_NE(table.find("(2 local exchanges)\n  \"555-\" is dialled as \"\"\n"), std::string::npos)
      << table;
}

// The number log gives a name and a number on one line and, on the next, a blank name with a
// second number; Show counts them as one caller with a voice and a data phone, and shows the
// name's high byte converted.
TEST_F(SysOpModesTest, ShowsTheNumberLogAsOneEntryPerCaller) {
  const std::string path = scratch.File("dialed.dat");  // any case of the name
  testing::WriteBytes(path, std::string("Ren\x82 Caller") + std::string(30, ' ') +
                                "555-987-6543\r\n" + std::string(40, ' ') + "555-123-4567\r\n\x1A");
  const std::string shown = Show(path);
  EXPECT_NE(shown.find("(1 verified caller)\n  René Caller\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Voice phone:     555-987-6543\n"), std::string::npos);
  EXPECT_NE(shown.find("Data phone:      555-123-4567\n"), std::string::npos);
}

// The same welcome is posted into a Hudson base and a new JAM base, and each is shown by its
// directory and by one of its files, the header file or the .jhr file, with the same message
// expected every way.
TEST_F(SysOpModesTest, ShowsTheWelcomeMessageOfAHudsonBoardAndOfAJamBase) {
  scratch.MakeDir("hudson");
  Post(scratch.File("hudson/"), false);
  testing::CreateEmptyJamBase(scratch.File("newuser"), 1, true);
  Post(scratch.File("newuser"), true);

  for (const std::string& path : {scratch.File("hudson"), scratch.File("hudson/msghdr.bbs"),
                                  scratch.File("newuser"), scratch.File("newuser.jhr")}) {
    const std::string shown = Show(path);
    EXPECT_NE(shown.find("(1 active message)"), std::string::npos) << shown;
    EXPECT_NE(shown.find("From:              Welcome Bot\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("To:                Demo Caller\n"), std::string::npos);
    EXPECT_NE(shown.find("Subject:           Welcome to Demo BBS!\n"), std::string::npos);
    EXPECT_NE(shown.find("Hello Demo Caller!\nSee you été.\n"), std::string::npos) << shown;
  }
  EXPECT_NE(Show(scratch.File("hudson")).find("Message 1 on board 3\n"), std::string::npos);
}

// An unknown kind, a missing file and a file shorter than one record each give exit code 1 and a
// one-line reason.
TEST_F(SysOpModesTest, AFileOfNoKnownKindOrAMissingOneIsOneLineAndExitCode1) {
  testing::WriteBytes(scratch.File("NOTES.TXT"), "x");
  EXPECT_NE(Show(scratch.File("NOTES.TXT"), 1).find("not a file ZARVIK knows"), std::string::npos);
  EXPECT_NE(Show(scratch.File("EXITINFO.BBS"), 1).find("cannot be read"), std::string::npos);
  testing::WriteBytes(scratch.File("EXITINFO.BBS"), std::string(100, '\0'));
  EXPECT_NE(Show(scratch.File("EXITINFO.BBS"), 1).find("shorter than one record"),
            std::string::npos);
}

// Every file of the board with its content and modification time.
// Every file with its time and content, every directory by name (the lock
// test makes and removes a scratch file in the shared ones, which changes
// their times).
std::map<std::string, std::string> StateOf(const std::string& directory) {
  // Keys are full paths; a file's value joins its modification time in nanoseconds with its
  // content, so a rewrite with the same bytes still counts as a change.
  std::map<std::string, std::string> state;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
    // The stat result is not checked; when it fails, the zeroed time is used.
    struct stat status {};
    ::stat(entry.path().c_str(), &status);
    state[entry.path().string()] = entry.is_regular_file()
                                       ? std::to_string(status.st_mtim.tv_sec) + "." +
                                             std::to_string(status.st_mtim.tv_nsec) + ":" +
                                             testing::ReadBytes(entry.path().string())
                                       : "directory";
  }
  return state;
}

// The check may neither write nor touch any file on the board and must report no FAIL; each
// fragment below is a whole line or part of one, found anywhere in the report.
TEST_F(SysOpModesTest, TheDemoBoardPassesAndNothingOnItChanges) {
  const std::string board = CopyDemoBoard();
  const auto before = StateOf(board);
  const std::string report = Check({}, 0);
  EXPECT_EQ(StateOf(board), before);
  EXPECT_EQ(report.find("FAIL"), std::string::npos) << report;
  for (const char* line : {
           "  ok    Home directory: ",
           "  ok    ZARVIK.CFG: ",
           "  ok    Caller: Demo Caller, rate 0 bit/s, port 1, 60 minutes, ANSI graphics\n",
           "  ok    EXITINFO.BBS: ",
           "  ok    USERS.BBS: ",
           "(4 records; the caller is record 3)",
           "  ok    LOCDIAL.DAT: ",
           "(2 local exchanges)",
           "(3 forbidden number segments)",
           "  ok    DIALED.DAT: ",
           "  ok    Message base: Hudson base in ",
           "  ok    Welcome templates: WELCOME.0 in ",
           "  ok    Line: line rate 0: the local screen and keyboard only",
           "A run with these options would start.\n",
       }) {
    EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
  }
}

// Byte-range locks through a second, real process: on a local file system
// they hold; the home directory, the log's and the message base's are each
// tried once.
TEST_F(SysOpModesTest, SharedDirectoriesHoldTheirLocksAgainstASecondProcess) {
  // Moving the log into its own directory makes three distinct shared directories, and the report
  // names what each one holds.
  const std::string board = CopyDemoBoard();
  ConfigRecord config;
  ASSERT_EQ(config.Load(files, board + "/ZARVIK.CFG").status, ConfigLoadStatus::kOk);
  config.SetLogFileName(scratch.MakeDir("logs") + "/ZARVIK.LOG");
  ASSERT_EQ(config.Save(files, board + "/ZARVIK.CFG"), platform::dos::kOk);
  const std::string report = Check({}, 0);
  for (const std::string& line : {
           "  ok    Locks: " + board +
               "/ (home directory, DIALED.DAT): byte-range locks hold "
               "between two processes\n",
           "  ok    Locks: " + board +
               "/logs/ (the log): byte-range locks hold between two "
               "processes\n",
           "  ok    Locks: " + board +
               "/MSGBASE/ (the message base): byte-range locks hold "
               "between two processes\n",
       }) {
    EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
  }
  // The lock test's scratch files start with ZV, and none may be left behind.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(board)) {
    EXPECT_FALSE(entry.path().filename().string().starts_with("ZV")) << "scratch file left";
  }
}

// Lock calls that pretend to lock and lock nothing, as a file system whose
// locks are local to one machine does to a node on another.
class LocksThatHoldNothing final : public platform::FileCalls {
 public:
  // Every call except Lock goes to the real POSIX calls, so files open, read and write as usual.
  int Open(const char* path, int flags, mode_t mode) override {
    return real_.Open(path, flags, mode);
  }
  int Close(int descriptor) override { return real_.Close(descriptor); }
  ssize_t Read(int descriptor, void* buffer, std::size_t length) override {
    return real_.Read(descriptor, buffer, length);
  }
  ssize_t Write(int descriptor, const void* buffer, std::size_t length) override {
    return real_.Write(descriptor, buffer, length);
  }
  off_t Seek(int descriptor, off_t offset, int whence) override {
    return real_.Seek(descriptor, offset, whence);
  }
  int Status(int descriptor, struct stat& info) override { return real_.Status(descriptor, info); }
  int Truncate(int descriptor, off_t size) override { return real_.Truncate(descriptor, size); }
  // Claims success without taking a lock, so the second process finds the byte free.
  int Lock(int, int, struct flock&) override { return 0; }
  int Sync(int descriptor) override { return real_.Sync(descriptor); }
  int ChangeMode(int descriptor, mode_t mode) override {
    return real_.ChangeMode(descriptor, mode);
  }
  int Rename(const char* from, const char* to, unsigned flags) override {
    return real_.Rename(from, to, flags);
  }
  int Remove(const char* path) override { return real_.Remove(path); }
  int CreateUnique(char* pattern, int flags) override { return real_.CreateUnique(pattern, flags); }

 private:
  // The real POSIX calls that everything except Lock goes to.
  platform::FileCalls& real_ = platform::PosixFileCalls();
};

// One broken-lock setup: its name, how to get its file calls and the reason the report is expected
// to give.
struct BrokenLocks {
  const char* what;
  // Returns a reference, so the file-call objects that live in the test body are used in place,
  // not copied.
  std::function<platform::FileCalls&()> calls;
  std::string reason;
};

// A file system whose locks fail is reported for each shared directory, with
// how they failed, and the check fails.
TEST_F(SysOpModesTest, LocksThatFailOrHoldNothingAreReported) {
  test::FaultyFileCalls refusing;
  test::FaultyFileCalls unsupported;
  LocksThatHoldNothing holdNothing;
  // From the first lock call on, every lock fails with the given errno; lasting keeps it failing
  // for the later tries.
  refusing.FailAt(test::FileCall::kLock, {.nth = 1, .error = ENOLCK, .lasting = true});
  unsupported.FailAt(test::FileCall::kLock, {.nth = 1, .error = EOPNOTSUPP, .lasting = true});
  const std::vector<BrokenLocks> cases = {
      {"no lock manager", [&]() -> platform::FileCalls& { return refusing; },
       "the lock call of this process failed: No locks available"},
      {"locks not supported", [&]() -> platform::FileCalls& { return unsupported; },
       "the lock call of this process failed: Operation not supported"},
      {"locks local to one machine", [&]() -> platform::FileCalls& { return holdNothing; },
       "a second process got the byte this one had locked"},
  };
  const std::string board = CopyDemoBoard();
  for (const BrokenLocks& broken : cases) {
    SCOPED_TRACE(broken.what);
    // Failing locks fail the whole check, so the exit code is 1.
    const std::string report = Check({}, 1, {}, broken.calls());
    // Here the log stays in the home directory, so the home line names it too.
    for (const std::string& place : {board + "/ (home directory, DIALED.DAT; the log)",
                                     board + "/MSGBASE/ (the message base)"}) {
      // The failing reasons are the standard strerror texts for ENOLCK and EOPNOTSUPP, followed by
      // what sharing these files on such a system would cost.
      const std::string line = "  FAIL  Locks: " + place + ": " + broken.reason +
                               ": nodes sharing these files can lose each other's lines, "
                               "records and messages\n";
      EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
    }
  }
}

// With the JAM option on and a base holding one posted message, the check opens the base for
// reading and counts the messages on the welcome board.
TEST_F(SysOpModesTest, AJamBaseIsOpenedForReadingAndItsMessagesCounted) {
  const std::string board = CopyDemoBoard();
  ConfigRecord config;
  ASSERT_EQ(config.Load(files, board + "/ZARVIK.CFG").status, ConfigLoadStatus::kOk);
  config.SetUseJamBase(true);
  config.SetMsgBasePath(board + "/JAM/NEWUSER");
  ASSERT_EQ(config.Save(files, board + "/ZARVIK.CFG"), platform::dos::kOk);
  scratch.MakeDir("JAM");
  // The scratch path is the board, so this is the base the configuration names.
  testing::CreateEmptyJamBase(scratch.File("JAM/NEWUSER"));
  Post(scratch.File("JAM/NEWUSER"), true);

  const std::string report = Check({}, 0);
  EXPECT_NE(report.find("  ok    Message base: JAM base " + board +
                        "/JAM/NEWUSER opens for reading; 1 message on the welcome board 1\n"),
            std::string::npos)
      << report;
}

// The same set-up without the base: a JAM base that does not exist yet is reported ok, since the
// first message creates it.
TEST_F(SysOpModesTest, AJamBaseNotMadeYetIsCreatedByTheFirstMessage) {
  const std::string board = CopyDemoBoard();
  ConfigRecord config;
  ASSERT_EQ(config.Load(files, board + "/ZARVIK.CFG").status, ConfigLoadStatus::kOk);
  config.SetUseJamBase(true);
  config.SetMsgBasePath(board + "/JAM/NEWUSER");
  ASSERT_EQ(config.Save(files, board + "/ZARVIK.CFG"), platform::dos::kOk);
  scratch.MakeDir("JAM");

  const std::string report = Check({}, 0);
  EXPECT_NE(report.find("  ok    Message base: JAM base " + board +
                        "/JAM/NEWUSER: no base there yet, the first message creates it\n"),
            std::string::npos)
      << report;
}

// A program that cannot be found only warns when new users are asked for a message and is ok when
// messages are off; notes.txt exists but is not taken as a program, and true is found on the fixed
// PATH.
TEST_F(SysOpModesTest, TheEditorProgramIsLookedForAsARunWouldStartIt) {
  const std::string board = CopyDemoBoard();
  testing::WriteBytes(scratch.File("notes.txt"), "not a program");
  const struct {
    const char* command;
    bool newUserMessages;
    std::string line;
  } cases[] = {
      {"NOSUCHED.EXE -N:*N", true,
       "  warn  Editor: \"NOSUCHED.EXE -N:*N\": program NOSUCHED.EXE not found (looked for as "
       "given, in the current directory and on PATH): new users are asked for a message\n"},
      {"notes.txt", true, "  warn  Editor: \"notes.txt\": program notes.txt not found"},
      {"NOSUCHED.EXE", false,
       "  ok    Editor: \"NOSUCHED.EXE\": program NOSUCHED.EXE not found; introduction messages "
       "are off\n"},
      {"true *N", true, "  ok    Editor: \"true *N\": program true found as /"},
      {"", true, "  warn  Editor: no command set, but new users are asked for a message\n"},
  };
  // Each case loads the configuration saved by the one before and changes only the editor command
  // and the message setting.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    ConfigRecord config;
    ASSERT_EQ(config.Load(files, board + "/ZARVIK.CFG").status, ConfigLoadStatus::kOk);
    config.SetEditorCommand(c.command);
    config.SetNewUserMessages(c.newUserMessages);
    ASSERT_EQ(config.Save(files, board + "/ZARVIK.CFG"), platform::dos::kOk);
    const std::string report = Check({}, 0);
    EXPECT_NE(report.find(c.line), std::string::npos) << report;
  }
}

// A new configuration updates security and flags with a level of 0, which
// leaves verified callers at their level.
TEST_F(SysOpModesTest, AnUnsetSecurityLevelIsWarnedWithItsColumnAndWhereToSetIt) {
  const std::string board = CopyDemoBoard();
  ConfigRecord config;
  ASSERT_EQ(config.Load(files, board + "/ZARVIK.CFG").status, ConfigLoadStatus::kOk);
  // LD Verified gets a new level of 0 and LD AutoUpgrade stops updating security and flags; the
  // report warns for the first and reports the second as unchanged next to Local Verified's level
  // of 100.
  config.SetNewSecurityLevel(GridColumn::kLdVerified, 0);
  config.SetUpdateSecurityFlags(GridColumn::kLdAutoUpgrade, false);
  ASSERT_EQ(config.Save(files, board + "/ZARVIK.CFG"), platform::dos::kOk);

  const std::string report = Check({}, 0);
  EXPECT_NE(report.find("  warn  Security level: LD Verified callers keep their level: New "
                        "Security Level is 0 (not set); set it in ZVKCFG, Access > User "
                        "Settings, New Security Level of the LD Verified column\n"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("  ok    Security level: Local Verified 100, LD AutoUpgrade unchanged\n"),
            std::string::npos)
      << report;
}

// Used as both user and group id for the other user; no name is looked up.
constexpr uid_t kNobody = 65534;

// The board belongs to the user the check runs as, as a BBS's files belong to
// the user it runs doors as.
void GiveToTheOtherUser(const std::string& board) {
  // Only root may chown; run as another user, the board already belongs to the user the check runs
  // as, so nothing is changed.
  if (geteuid() != 0) {
    return;
  }
  ASSERT_EQ(::chown(board.c_str(), kNobody, kNobody), 0);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(board)) {
    ASSERT_EQ(::chown(entry.path().c_str(), kNobody, kNobody), 0) << entry.path();
  }
}

// The check run as a user who is not root (root may write anything): as root,
// in a child that has given root up for the "nobody" user.
std::string CheckAsAnotherUser(const std::function<std::string()>& check) {
  // Not root: permission bits already apply in this process, so the check runs here.
  if (geteuid() != 0) {
    return check();
  }
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) {
    return "no pipe";
  }
  // A forked child gives up root and sends its report through the pipe; the parent reads to end of
  // file and then checks how the child exited.
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    // The group is set before the user, since after setuid the process may no longer change its
    // group; a failure exits with 2.
    if (setgid(kNobody) != 0 || setuid(kNobody) != 0) {
      _exit(2);
    }
    const std::string report = check();
    const bool written =
        write(pipeEnds[1], report.data(), report.size()) == static_cast<ssize_t>(report.size());
    // _exit skips the atexit handlers and the test framework's cleanup, which belong to the
    // parent.
    _exit(written ? 0 : 1);
  }
  // The parent closes its write end, or read would never see end of file.
  close(pipeEnds[1]);
  std::string report;
  char buffer[4096];
  for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
    report.append(buffer, static_cast<std::size_t>(got));
  }
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // The child exits with 0 only when it dropped root and wrote the whole report.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  return report;
}

struct UnwritablePlace {
  const char* what;
  std::function<void(const testing::ScratchDirectory&, ConfigRecord&)> damage;
  std::string line;  // after "  FAIL  Write access: ", with the board's path for {}
};

// Every file the door writes and every directory it creates files in, made
// read-only one at a time: the check names the real path and the reason.
TEST_F(SysOpModesTest, WhatTheDoorCannotWriteFailsWithItsRealPath) {
  // 0555 removes write permission for everyone while keeping read and execute.
  const auto readOnly = [](const std::string& path) { ::chmod(path.c_str(), 0555); };
  const std::vector<UnwritablePlace> places = {
      {"EXITINFO.BBS", [&](auto& b, auto&) { readOnly(b.File("EXITINFO.BBS")); },
       "cannot write {}/EXITINFO.BBS: access denied (the caller's upgrade and account actions)"},
      {"DIALED.DAT",
       [&](auto& b, auto&) {
         // The file is created empty, so there is one to make read-only.
         testing::WriteBytes(b.File("DIALED.DAT"), "");
         readOnly(b.File("DIALED.DAT"));
       },
       "cannot write {}/DIALED.DAT: access denied (DIALED.DAT)"},
      {"log directory",
       [&](auto& b, ConfigRecord& config) {
         // The log is moved into its own directory, which is made read-only.
         config.SetLogFileName(b.MakeDir("logs") + "/ZARVIK.LOG");
         readOnly(b.File("logs"));
       },
       "cannot create files in {}/logs/: access denied (the log, which the door creates)"},
      {"log file",
       [&](auto& b, auto&) {
         testing::WriteBytes(b.File("ZARVIK.LOG"), "");
         readOnly(b.File("ZARVIK.LOG"));
       },
       "cannot write {}/ZARVIK.LOG: access denied (the log)"},
      {"home directory", [&](auto& b, auto&) { readOnly(b.Path()); },
       "cannot create files in {}/: access denied (DIALED.DAT, which the door creates; SysOp "
       "notices and messages being posted (temporary files); the log, which the door creates)"},
      {"message base directory", [&](auto& b, auto&) { readOnly(b.File("MSGBASE")); },
       "cannot create files in {}/MSGBASE/: access denied (the message base, which the door "
       "creates)"},
      {"message base file",
       [&](auto& b, auto&) {
         // A message is posted first, so the base's text file exists to be made read-only.
         Post(b.File("MSGBASE/"), false);
         readOnly(b.File("MSGBASE/msgtxt.bbs"));
       },
       "cannot write {}/MSGBASE/msgtxt.bbs: access denied (the message base)"},
      {"directory of a JAM base not made yet",
       [&](auto& b, ConfigRecord& config) {
         config.SetUseJamBase(true);
         // The JAM base is named in a read-only directory where it does not exist yet.
         config.SetMsgBasePath(b.MakeDir("JAM") + "/NEWUSER");
         readOnly(b.File("JAM"));
       },
       "cannot create files in {}/JAM/: access denied (the message base, which the door "
       "creates)"},
      {"ZVKPOST.DAT",
       [&](auto& b, ConfigRecord& config) {
         // With new-user messages on, ZVKPOST.DAT is among the files the door writes.
         config.SetNewUserMessages(true);
         testing::WriteBytes(b.File("ZVKPOST.DAT"), "");
         readOnly(b.File("ZVKPOST.DAT"));
       },
       "cannot write {}/ZVKPOST.DAT: access denied (ZVKPOST.DAT)"},
      {"TEXTED.DAT",
       [&](auto& b, ConfigRecord& config) {
         config.SetTextSender(2);  // Program
         config.SetTextProgram("true %NUMBER% %TEXT%");
         config.SetTextCountryCode("1");
         testing::WriteBytes(b.File("TEXTED.DAT"), "");
         readOnly(b.File("TEXTED.DAT"));
       },
       "cannot write {}/TEXTED.DAT: access denied (TEXTED.DAT, the texts sent)"},
  };
  // Each case starts from a fresh copy; the working directory leaves the scratch directory first,
  // since it is about to be removed.
  for (const UnwritablePlace& place : places) {
    SCOPED_TRACE(place.what);
    std::filesystem::current_path(startDirectory);
    std::filesystem::remove_all(scratch.Path());
    std::filesystem::create_directory(scratch.Path());
    const std::string board = CopyDemoBoard();
    ::chmod(board.c_str(), 0755);
    ConfigRecord config;
    ASSERT_EQ(config.Load(files, board + "/ZARVIK.CFG").status, ConfigLoadStatus::kOk);
    place.damage(scratch, config);
    // The home mode left by the damage is saved, the directory made writable so the configuration
    // can be saved, and the mode then restored, so in the home-directory case it is read-only
    // again.
    struct stat home {};
    ::stat(board.c_str(), &home);
    ::chmod(board.c_str(), 0755);  // the test itself saves the configuration
    ASSERT_EQ(config.Save(files, board + "/ZARVIK.CFG"), platform::dos::kOk);
    ::chmod(board.c_str(), home.st_mode & 07777);
    GiveToTheOtherUser(board);
    std::string line = "  FAIL  Write access: " + place.line + "\n";
    // Puts the board's path in place of {}.
    line.replace(line.find("{}"), 2, board);

    // Run as a user that is not root, so the permission bits are enforced; the check must fail
    // with 1.
    const std::string report = CheckAsAnotherUser([&] { return Check({}, 1); });
    EXPECT_NE(report.find(line), std::string::npos) << report;
    // The first and last FAIL are at the same place, so the damaged place is the only one
    // reported.
    EXPECT_EQ(report.find("  FAIL  "), report.rfind("  FAIL  ")) << report;  // that one only
    ::chmod(board.c_str(), 0755);
  }
}

TEST_F(SysOpModesTest, DosPathsAreShownWithTheLinuxFileAndTheDriveMappingTheyGoThrough) {
  const std::string board = CopyDemoBoard();
  scratch.MakeDir("ra");  // found whatever the case of the configured name
  EXPECT_NE(Check({}, 0, {{"ZVK_DRIVE_C", board}})
                .find("  ok    BBS system directory: C:\\RA\\ is " + board + "/ra/; C: is " +
                      board + " (ZVK_DRIVE_C)\n"),
            std::string::npos);
  EXPECT_NE(Check({}, 0).find("  ok    BBS system directory: C:\\RA\\ is /RA/ (not there); C: "
                              "stands for / (ZVK_DRIVE_C is not set)\n"),
            std::string::npos);
}

// One damaged board: its name, the damage, extra command-line options, the expected exit code and
// the report line that must appear.
struct BrokenBoard {
  const char* what;
  std::function<void(const testing::ScratchDirectory&)> damage;
  std::vector<std::string> options;
  int exitCode;
  const char* line;  // the report line that says what is wrong
};

void PrintTo(const BrokenBoard& board, std::ostream* out) {
  *out << board.what;
}

// Removes one board file by name; the result is ignored.
void Remove(const testing::ScratchDirectory& board, const char* name) {
  std::filesystem::remove(board.File(name));
}

// Parameterized over BrokenBoard on top of the fixture, so each case gets its own scratch board
// and has its working directory restored.
class BrokenBoardTest : public SysOpModesTest, public ::testing::WithParamInterface<BrokenBoard> {};

// The state is taken after the damage, so the check must change nothing on a broken board either.
TEST_P(BrokenBoardTest, TheReportNamesTheProblem) {
  CopyDemoBoard();
  GetParam().damage(scratch);
  const auto before = StateOf(scratch.Path());
  const std::string report = Check(GetParam().options, GetParam().exitCode);
  EXPECT_NE(report.find(GetParam().line), std::string::npos) << report;
  EXPECT_EQ(StateOf(scratch.Path()), before);
}

// Exit code 1 where the report has a FAIL; 0 where it only warns or the board still runs, as with
// a damaged message base, a missing welcome template or a cut-down LOCDIAL.DAT, whose 700 bytes
// leave 188 of an unfinished record.
INSTANTIATE_TEST_SUITE_P(
    EachFile, BrokenBoardTest,
    ::testing::Values(
        BrokenBoard{"NoConfiguration",
                    [](auto& b) { Remove(b, "ZARVIK.CFG"); },
                    {},
                    1,
                    "not found: run ZVKCFG in the home directory"},
        BrokenBoard{"EmptyConfiguration",
                    [](auto& b) { testing::WriteBytes(b.File("ZARVIK.CFG"), ""); },
                    {},
                    1,
                    "is empty (0 bytes), a file of an older version"},
        BrokenBoard{"ShortConfiguration",
                    [](auto& b) { std::filesystem::resize_file(b.File("ZARVIK.CFG"), 2999); },
                    {},
                    1,
                    "is 2999 bytes, not 3000 bytes"},
        BrokenBoard{"NoExitInfo",
                    [](auto& b) { Remove(b, "EXITINFO.BBS"); },
                    {},
                    1,
                    "  FAIL  EXITINFO.BBS: "},
        BrokenBoard{"ShortExitInfo",
                    [](auto& b) { std::filesystem::resize_file(b.File("EXITINFO.BBS"), 2000); },
                    {},
                    1,
                    "is 2000 bytes, shorter than one record (2363 bytes)"},
        BrokenBoard{"NoUserFile",
                    [](auto& b) { Remove(b, "USERS.BBS"); },
                    {},
                    1,
                    "USERS.BBS not found or unreadable"},
        BrokenBoard{"NoLocalCallTable",
                    [](auto& b) { Remove(b, "LOCDIAL.DAT"); },
                    {},
                    1,
                    "LOCDIAL.DAT not found: make the table with ZVKCFG"},
        BrokenBoard{"DamagedLocalCallTable",
                    [](auto& b) { std::filesystem::resize_file(b.File("LOCDIAL.DAT"), 700); },
                    {},
                    0,
                    "with 188 bytes of a damaged record at the end"},
        BrokenBoard{"NoDropFile",
                    [](auto& b) { Remove(b, "DORINFO1.DEF"); },
                    {},
                    1,
                    "DORINFO1.DEF not found (give its directory with /D:)"},
        BrokenBoard{
            "DamagedDropFile",
            [](auto& b) { testing::WriteBytes(b.File("DORINFO1.DEF"), "only\r\nthree\r\n"); },
            {},
            1,
            "DORINFO1.DEF is damaged"},
        BrokenBoard{"NoMessageBaseDirectory",
                    [](auto& b) { std::filesystem::remove_all(b.File("MSGBASE")); },
                    {},
                    1,
                    "/MSGBASE/ does not exist: welcome messages and SysOp notices will not be "
                    "posted"},
        BrokenBoard{"DamagedMessageBase",
                    [](auto& b) { testing::WriteBytes(b.File("MSGBASE/MSGINFO.BBS"), "x"); },
                    {},
                    0,
                    "cannot be opened: welcome messages and SysOp notices will not be posted"},
        BrokenBoard{"NoWelcomeTemplate",
                    [](auto& b) { Remove(b, "WELCOME.0"); },
                    {},
                    0,
                    "  warn  Welcome templates: none"},
        BrokenBoard{"SocketThatIsNotOpen",
                    [](auto&) {},
                    {"/B:2400", "/SOCKET:987"},
                    1,
                    "  FAIL  Line: socket descriptor 987"},
        BrokenBoard{"NamedModem",
                    [](auto&) {},
                    {"/B:2400", "/MODEM:/dev/null"},
                    0,
                    "  ok    Line: modem /dev/null (a character device); a modem stands behind it"},
        BrokenBoard{"DeviceThatDoesNotExist",
                    [](auto&) {},
                    {"/B:2400", "/DEVICE:/dev/nonesuch"},
                    1,
                    "  FAIL  Line: device /dev/nonesuch (does not exist)"}),
    [](const ::testing::TestParamInfo<BrokenBoard>& param) {
      // Each case is named by its what field in the test output.
      return std::string(param.param.what);
    });

// Runs the built program: --help and --version exit with 0, and --check on an empty directory
// exits with 1 and creates nothing there.
TEST(SysOpModesProgramTest, TheProgramAnswersHelpVersionAndCheck) {
  const std::string program = std::string(ZVK_BINARY_DIR) + "/ZARVIK";
  // Starts from this process's environment and changes only ZRVK below.
  const platform::Environment environment = platform::Environment::FromProcess();
  for (const char* option : {"--help", "--version"}) {
    platform::DosError error = platform::dos::kOk;
    EXPECT_EQ(platform::RunProgram(program, {option}, environment, {}, error), 0) << option;
  }
  testing::ScratchDirectory empty;
  platform::Environment noBoard = environment;
  // ZRVK names the empty directory as home, so the check finds no configuration.
  noBoard.Set("ZRVK", empty.Path());
  platform::DosError error = platform::dos::kOk;
  EXPECT_EQ(platform::RunProgram(program, {"--check", "/D:" + empty.Path()}, noBoard, {}, error),
            1);
  EXPECT_TRUE(testing::ListNames(empty.Path()).empty());
}

}  // namespace
}  // namespace zvk
