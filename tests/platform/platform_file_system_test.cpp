/*
 * Tests FileSystem, which turns DOS paths into host paths through a drive-letter map and matches
 * existing path components in any case. The fixture maps drive C to a scratch directory with files
 * of mixed case, a dot-file and a subdirectory, and sends every file call through FaultyFileCalls
 * so that writes, syncs, renames and locks can be made to fail. The cases cover path shapes, DOS
 * error codes, wildcard search with attribute filters, rename, unique and whole-file creation,
 * appends from two handles and drives read from ZVK_DRIVE_ variables.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/support/faulty_file_calls.h"
#include "platform/support/scratch_dir.h"

namespace zvk::platform {
namespace {

using test::ScratchDir;

// Goes through unsigned char, as toupper requires, to build all-capital DOS names from a host
// path.
std::string Upper(std::string text) {
  for (char& c : text) {
    c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  }
  return text;
}

// A small board: drive C is the scratch directory.
class FileSystemTest : public ::testing::Test {
 protected:
  // Drive C is the only mapping. users.bbs and msgtmp each hold 12 bytes, sizes the search and
  // write checks rely on.
  FileSystemTest() : fs_({{'C', scratch_.Path()}}, calls_) {
    scratch_.Write("ra/msgbase/users.bbs", "user records");
    scratch_.Write("ra/msgbase/msghdr.bbs");
    scratch_.Write("ra/msgbase/msginfo.bbs");
    scratch_.Write("ra/msgbase/msg1.txt");
    scratch_.Write("ra/msgbase/msg12.txt");
    scratch_.Write("ra/msgbase/msg123.txt");
    scratch_.Write("ra/msgbase/msgtmp", "no extension");
    scratch_.Write("ra/msgbase/MSGTMP.BAK");
    scratch_.Write("ra/msgbase/.hidden.bbs");
    scratch_.MakeDir("ra/msgbase/archive.bbs");
  }

  // Keeps only the names, in the order Search returns them, so expectations are plain lists.
  std::vector<std::string> Names(std::string_view pattern, unsigned attributes = 0) const {
    std::vector<std::string> names;
    for (const auto& entry : fs_.Search(pattern, attributes)) {
      names.push_back(entry.name);
    }
    return names;
  }

  // Declared before fs_ because members are built in declaration order and fs_ needs
  // scratch_.Path() and calls_.
  ScratchDir scratch_;
  test::FaultyFileCalls calls_;
  FileSystem fs_;
};

TEST_F(FileSystemTest, DosNamesFindExistingFilesWhateverTheirCase) {
  const std::string expected = scratch_ / "ra/msgbase/users.bbs";
  // Forward slashes, a doubled separator and a drive-relative name without a backslash all reach
  // the one lower-case file.
  for (const char* name :
       {"C:\\RA\\MSGBASE\\USERS.BBS", "c:\\ra\\msgbase\\users.bbs", "C:/Ra/MsgBase/Users.Bbs",
        "C:\\RA/MSGBASE\\\\USERS.BBS", "C:RA\\MSGBASE\\USERS.BBS"}) {
    EXPECT_EQ(fs_.HostPath(name), expected) << name;
  }
  File file;
  ASSERT_EQ(fs_.Open("C:\\RA\\MSGBASE\\USERS.BBS", Access::kRead, Disposition::kOpenExisting, file),
            dos::kOk);
  char buffer[32];
  std::size_t got = 0;
  ASSERT_EQ(file.Read(buffer, sizeof buffer, got), dos::kOk);
  EXPECT_EQ(std::string(buffer, got), "user records");
}

TEST_F(FileSystemTest, NewFilesTakeTheGivenNameInsideExistingDirectories) {
  File file;
  ASSERT_EQ(
      fs_.Open("C:\\RA\\MSGBASE\\MSGTOIDX.BBS", Access::kWrite, Disposition::kCreateNew, file),
      dos::kOk);
  // The new file keeps the capitals it was given, and later lookups in any case still find it.
  EXPECT_EQ(file.HostPath(), scratch_ / "ra/msgbase/MSGTOIDX.BBS");
  EXPECT_TRUE(fs_.Exists("c:\\ra\\msgbase\\msgtoidx.bbs"));
  // Below a missing directory every component stays as given.
  EXPECT_EQ(fs_.HostPath("C:\\RA\\NEW\\Sub\\FILE.TXT"), scratch_ / "ra/NEW/Sub/FILE.TXT");
}

TEST_F(FileSystemTest, AnExactMatchWinsOverOtherCases) {
  scratch_.Write("ra/Config.RA", "mixed");
  scratch_.Write("ra/CONFIG.RA", "upper");
  EXPECT_EQ(fs_.HostPath("C:\\RA\\CONFIG.RA"), scratch_ / "ra/CONFIG.RA");
  EXPECT_EQ(fs_.HostPath("C:\\RA\\Config.RA"), scratch_ / "ra/Config.RA");
  // Without an exact match the choice does not depend on directory order.
  EXPECT_EQ(fs_.HostPath("C:\\RA\\config.ra"), scratch_ / "ra/CONFIG.RA");
}

TEST_F(FileSystemTest, PathShapesAreKept) {
  // Each DOS path with its expected host path; "" maps to "", and dot and dot-dot components are
  // kept as written, not collapsed.
  struct Case {
    std::string dosPath;
    std::string hostPath;
  } cases[] = {
      {"C:\\RA\\MSGBASE\\", scratch_ / "ra/msgbase/"},  // a directory name keeps its separator
      {"C:\\", scratch_.Path() + "/"},
      {"C:", scratch_.Path()},
      {"C:\\RA\\.\\MSGBASE\\..\\MSGBASE\\USERS.BBS",
       scratch_ / "ra/./msgbase/../msgbase/users.bbs"},
      {"C:\\RA\\MSGBASE\\MSGTMP.", scratch_ / "ra/msgbase/msgtmp"},  // DOS drops a final dot
      // An unmapped letter and a name rooted without a letter start at the host root.
      {"Q:" + Upper(scratch_ / "RA\\MSGBASE\\USERS.BBS"), scratch_ / "ra/msgbase/users.bbs"},
      {Upper(scratch_ / "RA\\MSGBASE\\USERS.BBS"), scratch_ / "ra/msgbase/users.bbs"},
      {scratch_ / "ra/msgbase/users.bbs", scratch_ / "ra/msgbase/users.bbs"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fs_.HostPath(c.dosPath), c.hostPath) << c.dosPath;
  }
}

TEST_F(FileSystemTest, RelativeNamesStartInTheCurrentDirectory) {
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir((scratch_ / "ra").c_str()), 0);
  // A name with no drive and no leading separator stays relative; only its components are matched
  // against the entries of the current directory.
  const std::string relative = fs_.HostPath("MSGBASE\\USERS.BBS");
  const bool exists = fs_.Exists("msgbase\\Users.Bbs");
  // The directory is restored before any check, so a failed expectation cannot leave later tests
  // working inside scratch/ra.
  ASSERT_EQ(chdir(previous), 0);
  EXPECT_EQ(relative, "msgbase/users.bbs");
  EXPECT_TRUE(exists);
}

TEST_F(FileSystemTest, MissingFilesAndDirectoriesGiveTheirDosErrors) {
  File file;
  // A missing file in an existing directory gives kFileNotFound; a missing directory gives
  // kPathNotFound, even when creating, and removing a directory is refused with kAccessDenied.
  EXPECT_EQ(
      fs_.Open("C:\\RA\\MSGBASE\\NOFILE.BBS", Access::kRead, Disposition::kOpenExisting, file),
      dos::kFileNotFound);
  EXPECT_EQ(fs_.Open("C:\\RA\\NODIR\\USERS.BBS", Access::kRead, Disposition::kOpenExisting, file),
            dos::kPathNotFound);
  EXPECT_EQ(fs_.Open("C:\\RA\\NODIR\\NEW.BBS", Access::kWrite, Disposition::kCreateNew, file),
            dos::kPathNotFound);
  EXPECT_EQ(fs_.Remove("C:\\RA\\MSGBASE\\NOFILE.BBS"), dos::kFileNotFound);
  EXPECT_EQ(fs_.Remove("C:\\RA\\NODIR\\X"), dos::kPathNotFound);
  EXPECT_EQ(fs_.Remove("C:\\RA\\MSGBASE"), dos::kAccessDenied);
}

// One wildcard pattern, the attribute bits that widen the search, and the names expected in order.
struct SearchCase {
  const char* pattern;
  unsigned attributes;
  std::vector<std::string> names;
};

class FileSystemSearchTest : public FileSystemTest,
                             public ::testing::WithParamInterface<SearchCase> {};

TEST_P(FileSystemSearchTest, MatchesDosWildcards) {
  const SearchCase& c = GetParam();
  EXPECT_EQ(Names(std::string("C:\\RA\\MSGBASE\\") + c.pattern, c.attributes), c.names)
      << c.pattern;
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, FileSystemSearchTest,
    ::testing::Values(SearchCase{"*.*",
                                 0,
                                 {"MSGTMP.BAK", "msg1.txt", "msg12.txt", "msg123.txt", "msghdr.bbs",
                                  "msginfo.bbs", "msgtmp", "users.bbs"}},
                      SearchCase{"*.BBS", 0, {"msghdr.bbs", "msginfo.bbs", "users.bbs"}},
                      SearchCase{"USERS.BBS", 0, {"users.bbs"}},
                      SearchCase{"MSG??.*", 0, {"msg1.txt", "msg12.txt"}},
                      SearchCase{"MSG?.TXT", 0, {"msg1.txt"}}, SearchCase{"MSGTMP.", 0, {"msgtmp"}},
                      SearchCase{"MSGTMP.*", 0, {"MSGTMP.BAK", "msgtmp"}},
                      SearchCase{"*.B?S", 0, {"msghdr.bbs", "msginfo.bbs", "users.bbs"}},
                      SearchCase{"NOTHERE.*", 0, {}},
                      SearchCase{"*.BBS",
                                 attr::kHidden,
                                 {".hidden.bbs", "msghdr.bbs", "msginfo.bbs", "users.bbs"}},
                      SearchCase{"*.BBS",
                                 attr::kDirectory,
                                 {"archive.bbs", "msghdr.bbs", "msginfo.bbs", "users.bbs"}}));

TEST_F(FileSystemTest, SearchDescribesEntries) {
  const auto entries = fs_.Search("c:\\ra\\msgbase\\users.bbs", 0);
  ASSERT_EQ(entries.size(), 1U);
  // "user records" is 12 bytes, and an ordinary file reports only kArchive.
  EXPECT_EQ(entries[0].size, 12U);
  EXPECT_EQ(entries[0].attributes, attr::kArchive);
  EXPECT_GT(entries[0].modified, 0);

  const auto directories = fs_.Search("C:\\RA\\MSGBASE\\ARCHIVE.BBS", attr::kDirectory);
  ASSERT_EQ(directories.size(), 1U);
  EXPECT_EQ(directories[0].attributes & attr::kDirectory, attr::kDirectory);

  ASSERT_EQ(mkfifo((scratch_ / "ra/msgbase/pipe.bbs").c_str(), 0600), 0);
  // A FIFO is left out of a plain search and listed only when kSystem is asked for, with that bit
  // set.
  EXPECT_EQ(Names("C:\\RA\\MSGBASE\\PIPE.BBS"), std::vector<std::string>{});
  const auto system = fs_.Search("C:\\RA\\MSGBASE\\PIPE.BBS", attr::kSystem);
  ASSERT_EQ(system.size(), 1U);
  EXPECT_EQ(system[0].attributes & attr::kSystem, attr::kSystem);
  // A pattern in a missing directory yields no entries rather than an error.
  EXPECT_TRUE(Names("C:\\RA\\NODIR\\*.*").empty());
}

TEST_F(FileSystemTest, RenameRefusesToReplaceAFile) {
  // The target exists, so the rename is refused and the target's content stays as it was.
  EXPECT_EQ(fs_.Rename("C:\\RA\\MSGBASE\\MSGTMP", "C:\\RA\\MSGBASE\\USERS.BBS"),
            dos::kAccessDenied);
  EXPECT_EQ(scratch_.Read("ra/msgbase/users.bbs"), "user records");
  EXPECT_EQ(fs_.Rename("C:\\RA\\MSGBASE\\MSGTMP", "C:\\RA\\MSGBASE\\MSGTMP.TXT"), dos::kOk);
  EXPECT_EQ(scratch_.Read("ra/msgbase/MSGTMP.TXT"), "no extension");
  EXPECT_EQ(fs_.Rename("C:\\RA\\MSGBASE\\GONE", "C:\\RA\\MSGBASE\\X"), dos::kFileNotFound);
}

TEST_F(FileSystemTest, CreateUniqueMakesANewFileAndNamesItDosStyle) {
  std::string first;
  std::string second;
  File a;
  File b;
  ASSERT_EQ(fs_.CreateUnique("C:\\RA", first, a), dos::kOk);
  // A trailing backslash on the directory gives the same form of name as none.
  ASSERT_EQ(fs_.CreateUnique("C:\\RA\\", second, b), dos::kOk);
  EXPECT_NE(first, second);
  // "C:\RA\" is 6 characters, so the whole name is 14: the directory, its separator and 8
  // generated characters.
  ASSERT_EQ(first.size(), std::string("C:\\RA\\").size() + 8);
  EXPECT_EQ(first.substr(0, 6), "C:\\RA\\");
  EXPECT_EQ(second.substr(0, 6), "C:\\RA\\");
  EXPECT_EQ(a.Write("tmp", 3), dos::kOk);
  EXPECT_EQ(fs_.HostPath(first), a.HostPath());
  EXPECT_EQ(scratch_.Read("ra/" + first.substr(6)), "tmp");
  EXPECT_EQ(fs_.Remove(first), dos::kOk);
  EXPECT_FALSE(fs_.Exists(first));

  File c;
  std::string name;
  // On failure the name is left empty.
  EXPECT_EQ(fs_.CreateUnique("C:\\NODIR", name, c), dos::kPathNotFound);
  EXPECT_TRUE(name.empty());
}

TEST_F(FileSystemTest, CreateWholeMakesAFileOnceAndNeverHalf) {
  EXPECT_EQ(fs_.CreateWhole("C:\\RA\\Zarvik.log", "header\r\n"), dos::kOk);
  EXPECT_EQ(scratch_.Read("ra/Zarvik.log"), "header\r\n");
  // Readable by the board's other programs, as a file made by open() would be.
  File plain;
  ASSERT_EQ(fs_.Open("C:\\RA\\PLAIN.LOG", Access::kWrite, Disposition::kCreateNew, plain),
            dos::kOk);
  struct stat whole {};
  struct stat ordinary {};
  ASSERT_EQ(stat((scratch_ / "ra/Zarvik.log").c_str(), &whole), 0);
  ASSERT_EQ(stat(plain.HostPath().c_str(), &ordinary), 0);
  // Same mode bits as a file made through Open, so other programs get the same access to it.
  EXPECT_EQ(whole.st_mode, ordinary.st_mode);
  plain.Close();
  ASSERT_EQ(fs_.Remove("C:\\RA\\PLAIN.LOG"), dos::kOk);
  // The name differs from Zarvik.log only in case, so it counts as the same file and the first
  // content is kept.
  EXPECT_EQ(fs_.CreateWhole("C:\\RA\\ZARVIK.LOG", "another"), dos::kFileExists);
  EXPECT_EQ(scratch_.Read("ra/Zarvik.log"), "header\r\n");
  EXPECT_EQ(fs_.CreateWhole("C:\\NODIR\\X.LOG", "x"), dos::kPathNotFound);

  // The write, the commit or the rename fails: no file and no scratch file are left.
  for (const test::FileCall failing :
       {test::FileCall::kWrite, test::FileCall::kSync, test::FileCall::kRename}) {
    SCOPED_TRACE(test::FileCallName(failing));
    // Each failure returns ENOSPC with half the data written, which comes back as kDiskFull.
    calls_.FailAt(failing, {.error = ENOSPC, .tear = test::Tear::kHalf});
    EXPECT_EQ(fs_.CreateWhole("C:\\RA\\NEW.LOG", "text"), dos::kDiskFull);
    calls_.Heal();
    // Only Zarvik.log may remain: PLAIN.LOG was removed above and msgbase is not listed without
    // kDirectory.
    EXPECT_TRUE(Names("C:\\RA\\*.*").size() == 1) << Names("C:\\RA\\*.*").front();
  }
}

TEST_F(FileSystemTest, EveryCallOfAnOpenedFileGoesThroughTheFileSystemsCalls) {
  File file;
  ASSERT_EQ(
      fs_.Open("C:\\RA\\MSGBASE\\MSGTMP", Access::kReadWrite, Disposition::kOpenExisting, file),
      dos::kOk);
  // The second write fails after half its bytes, every lock call fails, and only the first sync
  // fails.
  calls_.FailAt(test::FileCall::kWrite, {.nth = 2, .error = ENOSPC, .tear = test::Tear::kHalf});
  calls_.FailAt(test::FileCall::kLock, {.error = ENOLCK, .lasting = true});
  calls_.FailAt(test::FileCall::kSync, {.error = EIO});
  EXPECT_EQ(file.Write("a", 1), dos::kOk);
  EXPECT_EQ(file.Write("bb", 2), dos::kDiskFull);  // the first b lands
  EXPECT_EQ(file.Write("c", 1), dos::kOk);
  // Lasting ENOLCK becomes kGeneralFailure, and WaitLockRegion makes a single lock call for it, as
  // the count of 2 below shows.
  EXPECT_EQ(file.LockRegion(0, 1), dos::kGeneralFailure);
  EXPECT_EQ(file.WaitLockRegion(0, 1), dos::kGeneralFailure);
  EXPECT_EQ(file.UnlockRegion(0, 1), dos::kOk);  // giving a lock back never fails
  EXPECT_EQ(file.Commit(), dos::kWriteFault);
  // The sync fault was not lasting, so the second commit succeeds.
  EXPECT_EQ(file.Commit(), dos::kOk);
  EXPECT_EQ(calls_.Count(test::FileCall::kWrite), 3);
  EXPECT_EQ(calls_.Count(test::FileCall::kLock), 2);
  file.Close();
  // The writes overwrite from offset 0: a, the first b and c replace "no " in "no extension",
  // leaving abcextension.
  EXPECT_EQ(scratch_.Read("ra/msgbase/msgtmp"), "abcextension");
}

TEST(FileAppendTest, AppendsOfTwoOpenFilesNeverOverwriteEachOther) {
  ScratchDir scratch;
  const std::string path = scratch.Write("shared.log", "start\n");
  File first;
  File second;
  // With kAppend each write goes to the current end of the file rather than to the handle's own
  // offset, so second's write cannot land over first's.
  ASSERT_EQ(first.Open(path, Access::kAppend, Disposition::kOpenExisting), dos::kOk);
  ASSERT_EQ(second.Open(path, Access::kAppend, Disposition::kOpenExisting), dos::kOk);
  EXPECT_EQ(first.Write("one\n", 4), dos::kOk);
  EXPECT_EQ(second.Write("two\n", 4), dos::kOk);
  EXPECT_EQ(first.Write("three\n", 6), dos::kOk);
  // An appender may read, to look at the end it appends to.
  std::size_t got = 0;
  char byte = 0;
  EXPECT_EQ(first.Seek(0), dos::kOk);
  EXPECT_EQ(first.Read(&byte, 1, got), dos::kOk);
  EXPECT_EQ(byte, 's');
  EXPECT_EQ(scratch.Read("shared.log"), "start\none\ntwo\nthree\n");
}

TEST(FileSystemEnvironmentTest, DrivesComeFromZvkDriveVariables) {
  // Variable names match in any case, a trailing slash on a root is not doubled, and an empty root
  // puts that drive at the host root.
  const Environment environment({{"ZVK_DRIVE_C", "/srv/bbs"},
                                 {"zvk_drive_d", "/srv/files/"},
                                 {"ZVK_DRIVE_E", ""},
                                 {"ZVK_DRIVE_1", "/nowhere"}});
  const FileSystem fs = FileSystem::FromEnvironment(environment);
  EXPECT_EQ(fs.HostPath("C:\\RA\\USERS.BBS"), "/srv/bbs/RA/USERS.BBS");
  EXPECT_EQ(fs.HostPath("d:\\FILE.ZIP"), "/srv/files/FILE.ZIP");
  EXPECT_EQ(fs.HostPath("E:\\X"), "/X");
}

}  // namespace
}  // namespace zvk::platform
