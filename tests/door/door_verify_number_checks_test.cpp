/*
 * Tests the phone number checks the door runs against DIALED.DAT, the bad-segment list in the home
 * directory and the users file: the fixed-format check, reading a logged number from column 35,
 * substring and exact matching, appending two-line entries, and finding another user who holds a
 * number. NumberFilesTest builds a scratch directory with home and users folders and routes every
 * call through FaultyFileCalls, so a test can make a write fail part-way and then heal it. The
 * tests rely on names such as DIALED.DAT and dialed.dat reaching the same file. Two tests mount a
 * small tmpfs for a real full disk and skip where mounting is not allowed. Read failures are
 * expected as IoError carrying a number.
 */
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <filesystem>
#include <fstream>

#include <optional>
#include <string>
#include <vector>

#include "door/records/number_checks.h"
#include "door/support/door_board_builder.h"
#include "platform/file_system.h"
#include "platform/support/faulty_file_calls.h"
#include "platform/support/scratch_dir.h"
#include "shared/io_error.h"

namespace zvk {
namespace {

using test::BoardUser;
using Found = std::optional<std::string>;

TEST(NumberFormatOkTest, WantsTwelveCharactersWithHyphensFourthAndEighth) {
  struct Case {
    std::string number;
    bool ok;
  };
  // Exactly 12 characters with '-' as the 4th and 8th; the other ten may be anything, even letters
  // or spaces.
  const Case cases[] = {
      {"416-555-1234", true},  {"abc-DEF-ghij", true},   {"   -   -    ", true},
      {"416 555 1234", false}, {"4165551234", false},    {"1-416-555-1234", false},
      {"416-555-123", false},  {"416-555-12345", false}, {"", false},
      {"4165-55-1234", false}, {"416-5551-234", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NumberFormatOk(c.number), c.ok) << '"' << c.number << '"';
  }
}

TEST(LoggedNumberOfLineTest, TakesColumn35OnTrimmed) {
  // The number starts at index 34, column 35, and is trimmed; a line of 34 characters or fewer
  // gives "".
  EXPECT_EQ(LoggedNumberOfLine(std::string(34, 'x') + "  555-1234  "), "555-1234");
  EXPECT_EQ(LoggedNumberOfLine(std::string(33, 'x') + "y555"), "555");
  EXPECT_EQ(LoggedNumberOfLine(std::string(34, 'x')), "");
  EXPECT_EQ(LoggedNumberOfLine("short 555-1234"), "");
  // Nothing marks where a name ends: 36 x's and " 1" give "xx 1" because index 34 falls inside the
  // name.
  EXPECT_EQ(LoggedNumberOfLine(std::string(36, 'x') + " 1"), "xx 1");
}

class NumberFilesTest : public ::testing::Test {
 protected:
  NumberFilesTest() {
    scratch_.MakeDir("home");
    scratch_.MakeDir("users");
    // DOS-style prefixes as the configuration holds them.
    files_ = {scratch_ / "HOME\\", scratch_ / "USERS\\"};
  }

  Found BadSegment(std::string_view data, std::string_view voice) {
    return FindBadSegment(fileSystem_, files_, {"Caller", data, voice});
  }
  Found Logged(std::string_view data, std::string_view voice) {
    return FindLoggedNumber(fileSystem_, files_, {"Caller", data, voice});
  }
  Found Owner(std::string_view name, std::string_view data, std::string_view voice) {
    return FindNumberOwner(fileSystem_, files_, {name, data, voice});
  }
  void Append(std::string_view name, std::string_view data, std::string_view voice) {
    AppendNumberLog(fileSystem_, files_, {name, data, voice});
  }
  void WriteUsers(const std::vector<BoardUser>& users, std::string_view after = {}) {
    scratch_.Write("users/users.bbs", test::UsersFileImage(users) + std::string(after));
  }

  test::ScratchDir scratch_;
  test::FaultyFileCalls calls_;
  // Built on calls_, so FailAt on the fixture makes this file system's calls fail.
  platform::FileSystem fileSystem_{{}, calls_};
  NumberFiles files_;
};

TEST_F(NumberFilesTest, BadSegmentsMatchAnywhereInEitherNumber) {
  struct Case {
    std::string name;
    std::string file;
    std::string data;
    std::string voice;
    Found found;
  };
  // 99 spaces and "5551": only the first 100 characters count, so the line trims to "5".
  const std::string longLine = std::string(99, ' ') + "5551\r\n";
  // Each trimmed, non-blank line is a segment that matches anywhere in the data or voice number,
  // case-sensitive; the first matching line in file order is returned, a Ctrl-Z line does not end
  // the file, and empty numbers match nothing.
  const Case cases[] = {
      {"AreaCodeAlsoCatchesTheExchange", "416-\r\n", "905-416-1234", "", "416-"},
      {"VoiceNumberChecked", "999\r\n416-\r\n", "905-555-1234", "416-555-1234", "416-"},
      {"SpacesOnlyLineMatchesNothing", "   \r\n\r\n", "905-555-1234", "416-555-1234", {}},
      {"TrimmedBothEnds", "  555-1  \r\n", "905-555-1234", "", "555-1"},
      {"InnerSpacesKept", "555 1\r\n", "905-555-1234", "", {}},
      {"CaseSensitive", "ab\r\n", "905-AB", "", {}},
      {"FirstMatchingLine", "000\r\n234\r\n555\r\n", "905-555-1234", "", "234"},
      {"LastLineWithoutLineEnd", "000\r\n1234", "905-555-1234", "", "1234"},
      {"LfOnlyFile", "000\n1234\n", "905-555-1234", "", "1234"},
      {"LineCutAt100Characters", longLine, "905-555-1234", "", "5"},
      {"ReadOnPastAnInnerCtrlZ",
       "000\r\n\x1A\r\n"
       "555\r\n",
       "905-555-1234", "", "555"},
      {"EmptyFile", "", "905-555-1234", "416-555-1234", {}},
      {"EmptyNumbers", "555\r\n", "", "", {}},
  };
  for (const Case& c : cases) {
    scratch_.Write("home/phonenum.ctl", c.file);
    EXPECT_EQ(BadSegment(c.data, c.voice), c.found) << c.name;
  }
}

TEST_F(NumberFilesTest, LoggedNumbersMatchWholeAndExact) {
  const std::string pad(40, ' ');
  // One entry, a line of 40 spaces and a padded "Ab-1", then lines that give an empty number: one
  // too short, one only padding and one of spaces.
  scratch_.Write("home/DIALED.DAT", "Ann Example" + std::string(29, ' ') + "416-555-0001\r\n" +
                                        pad + "416-555-0002\r\n" + pad + "  Ab-1  \r\n" +
                                        "short\r\n" + pad + "\r\n" + pad + "   \r\n");
  struct Case {
    std::string name;
    std::string data;
    std::string voice;
    Found found;
  };
  // A number matches a trimmed logged number only whole and exactly, data or voice against any
  // line, with no case folding or digit normalising.
  const Case cases[] = {
      {"DataEqualsVoiceLine", "416-555-0001", "x", "416-555-0001"},
      {"VoiceEqualsDataLine", "x", "416-555-0002", "416-555-0002"},
      {"TrimmedLineNumber", "Ab-1", "", "Ab-1"},
      {"CaseSensitive", "AB-1", "ab-1", {}},
      {"NoPartialMatch", "416-555-000", "16-555-0001", {}},
      {"NoNormalising", "416 555 0001", "4165550001", {}},
      // An empty number identifies nobody, although the file holds empty
      // numbers (a short line, and lines of spaces).
      {"EmptyNumbersNeverMatch", "", "", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Logged(c.data, c.voice), c.found) << c.name;
  }
}

TEST_F(NumberFilesTest, AppendNumberLogWritesTwoPaddedLines) {
  Append("John Smith", "416-555-0002", "416-555-0001");
  Append(std::string(45, 'N'), "D", "V");
  // The name is padded to 40 columns before the voice number; a 45-character name is neither cut
  // nor padded, so the voice number follows it directly.
  EXPECT_EQ(scratch_.Read("home/DIALED.DAT"), "John Smith" + std::string(30, ' ') +
                                                  "416-555-0001\r\n" + std::string(40, ' ') +
                                                  "416-555-0002\r\n" + std::string(45, 'N') +
                                                  "V\r\n" + std::string(40, ' ') + "D\r\n");
}

TEST_F(NumberFilesTest, AppendedNumbersAreFoundAgainByNameLength) {
  struct Case {
    std::size_t nameLength;
    bool voiceFound;  // the first line's number starts in column 35
  };
  // The number is read from column 35: a 34-character name still leaves a blank there, while 35 or
  // more put name characters into the read text, so the voice line is no longer found. The data
  // line, always after 40 spaces, is found at every length.
  const Case cases[] = {{10, true}, {34, true}, {35, false}, {39, false}, {40, false}, {60, false}};
  for (const Case& c : cases) {
    scratch_.Write("home/DIALED.DAT", "");
    Append(std::string(c.nameLength, 'n'), "416-555-0002", "416-555-0001");
    const Found expectedVoice = c.voiceFound ? Found("416-555-0001") : std::nullopt;
    EXPECT_EQ(Logged("x", "416-555-0001"), expectedVoice) << c.nameLength;
    EXPECT_EQ(Logged("416-555-0001", "y"), expectedVoice) << c.nameLength;
    EXPECT_EQ(Logged("416-555-0002", ""), "416-555-0002") << c.nameLength;
  }
}

TEST_F(NumberFilesTest, CallersWithoutANumberAreNotTakenForEachOther) {
  Append("First Caller", "416-555-0001", "");
  Append("Second Caller", "", "416-555-0002");
  // An empty data or voice number never matches the empty number logged beside it.
  EXPECT_EQ(Logged("", ""), std::nullopt);
  EXPECT_EQ(Logged("905-555-0003", ""), std::nullopt);
  EXPECT_EQ(Logged("", "416-555-0001"), "416-555-0001");
}

TEST_F(NumberFilesTest, AppendNumberLogKeepsTheNewLinesReadable) {
  // A file ended with Ctrl-Z by a DOS editor, and one whose last line has no
  // line end: the new entry still reads back as its own two lines.
  scratch_.Write("home/dialed.dat", "old\r\n\x1A");
  Append("Ann", "416-555-0002", "416-555-0001");
  EXPECT_EQ(scratch_.Read("home/dialed.dat").substr(0, 8), "old\r\nAnn");
  EXPECT_EQ(Logged("416-555-0001", ""), "416-555-0001");

  // No line end at the end of the file: the append must add one so the old number keeps its own
  // line.
  scratch_.Write("home/dialed.dat", std::string(40, ' ') + "905-555-0009");
  Append("Ann", "416-555-0002", "416-555-0001");
  EXPECT_EQ(Logged("905-555-0009", ""), "905-555-0009");
  EXPECT_EQ(Logged("416-555-0001", ""), "416-555-0001");
  EXPECT_EQ(Logged("416-555-0002", ""), "416-555-0002");
}

TEST_F(NumberFilesTest, ControlCharactersAreLoggedInCaretFormAndFoundAgain) {
  // A Ctrl-Z in a caller's second number can neither end the file for the
  // next append nor hide the entries after it.
  Append("Ann\x01", "416-555-0002", std::string("416\x1A") + "555");
  Append("Bob", "905-555-0003", "905-555-0004");
  EXPECT_EQ(scratch_.Read("home/DIALED.DAT"),
            "Ann^A" + std::string(35, ' ') + "416^Z555\r\n" + std::string(40, ' ') +
                "416-555-0002\r\n" + "Bob" + std::string(37, ' ') + "905-555-0004\r\n" +
                std::string(40, ' ') + "905-555-0003\r\n");
  EXPECT_EQ(Logged("x", std::string("416\x1A") + "555"), "416^Z555");
  EXPECT_EQ(Logged("905-555-0003", ""), "905-555-0003");
  // A number a writer of old stored raw is found the same way.
  scratch_.Write("home/DIALED.DAT", std::string(40, ' ') + "1\x1A" + "2\r\n" +
                                        std::string(40, ' ') + "905-555-0009\r\n");
  EXPECT_EQ(Logged(std::string("1\x1A") + "2", ""), "1^Z2");
  EXPECT_EQ(Logged("905-555-0009", ""), "905-555-0009");
}

TEST_F(NumberFilesTest, AppendNumberLogCutsOnlyAFinalCtrlZ) {
  // The inner Ctrl-Z stays raw in the file; only one at the very end would be cut.
  const std::string old = std::string(40, ' ') + "1\x1A" + "2\r\n";
  scratch_.Write("home/DIALED.DAT", old + std::string(40, ' ') + "3\r\n");
  Append("Ann", "416-555-0002", "416-555-0001");
  EXPECT_TRUE(
      scratch_.Read("home/DIALED.DAT").starts_with(old + std::string(40, ' ') + "3\r\nAnn"));
  EXPECT_EQ(Logged("", "3"), "3");
  EXPECT_EQ(Logged("416-555-0002", ""), "416-555-0002");
}

TEST_F(NumberFilesTest, AFailedAppendLeavesNoPartOfTheEntry) {
  const std::string before = "Old" + std::string(37, ' ') + "1\r\n";
  scratch_.Write("home/DIALED.DAT", before);
  // Half the entry reaches the disk before the failure; the file must return to its earlier bytes.
  calls_.FailAt(test::FileCall::kWrite, {.error = ENOSPC, .tear = test::Tear::kHalf});
  EXPECT_THROW(Append("Ann", "416-555-0002", "416-555-0001"), IoError);
  calls_.Heal();
  EXPECT_EQ(scratch_.Read("home/DIALED.DAT"), before);
}

// A real full disk: a small tmpfs (where this test may mount one).
TEST(NumberLogFullDiskTest, AnEntryOnAFullDiskIsAbsentAndTheFileWhole) {
  test::ScratchDir scratch;
  const std::string disk = scratch.MakeDir("disk");
  // Mounting needs privileges that many test machines lack, so the test skips rather than fails.
  if (mount("zvktest", disk.c_str(), "tmpfs", 0, "size=16k") != 0) {
    GTEST_SKIP() << "a tmpfs cannot be mounted here";
  }
  // Detaches the mount when the test leaves scope, even after a failed expectation.
  struct Unmount {
    std::string path;
    ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
  } unmount{disk};
  // A full page of entries, so the next one needs a new page of the disk.
  const std::string before = std::string(4094, 'x') + "\r\n";
  scratch.Write("disk/DIALED.DAT", before);
  {
    std::ofstream filler(disk + "/filler", std::ios::binary);
    const std::string block(512, 'f');
    // Writes 512-byte blocks until a write or flush fails, leaving the tmpfs with no free space.
    while (filler.write(block.data(), block.size()) && filler.flush()) {
    }
  }
  const platform::FileSystem files;
  const NumberFiles where{disk + "/", disk + "/"};
  EXPECT_THROW(AppendNumberLog(files, where, {"Ann", "416-555-0002", "416-555-0001"}), IoError);
  EXPECT_EQ(scratch.Read("disk/DIALED.DAT"), before);

  // Frees the space so the same append can succeed and be found.
  std::remove((disk + "/filler").c_str());
  AppendNumberLog(files, where, {"Ann", "416-555-0002", "416-555-0001"});
  EXPECT_EQ(FindLoggedNumber(files, where, {"Ann", "416-555-0002", ""}), "416-555-0002");
}

// The first entry on a real full disk: DIALED.DAT does not appear at all, not
// even empty, and no scratch file is left; with room again it appears whole.
TEST(NumberLogFullDiskTest, ANumberLogTheFirstEntryCreatesAppearsOnlyWithIt) {
  test::ScratchDir scratch;
  const std::string disk = scratch.MakeDir("disk");
  if (mount("zvktest", disk.c_str(), "tmpfs", 0, "size=16k") != 0) {
    GTEST_SKIP() << "a tmpfs cannot be mounted here";
  }
  struct Unmount {
    std::string path;
    ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
  } unmount{disk};
  {
    std::ofstream filler(disk + "/filler", std::ios::binary);
    const std::string block(512, 'f');
    while (filler.write(block.data(), block.size()) && filler.flush()) {
    }
  }
  const platform::FileSystem files;
  const NumberFiles where{disk + "/", disk + "/"};
  EXPECT_THROW(AppendNumberLog(files, where, {"Ann", "416-555-0002", "416-555-0001"}), IoError);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(disk)) {
    names.push_back(entry.path().filename().string());
  }
  // Only the filler may exist: no empty DIALED.DAT and no scratch file.
  EXPECT_EQ(names, std::vector<std::string>{"filler"});

  std::remove((disk + "/filler").c_str());
  AppendNumberLog(files, where, {"Ann", "416-555-0002", "416-555-0001"});
  EXPECT_EQ(FindLoggedNumber(files, where, {"Ann", "416-555-0002", ""}), "416-555-0002");
}

TEST_F(NumberFilesTest, NumberOwnerSkipsTheCallersOwnRecordsInAnyCase) {
  WriteUsers({
      {"John Smith", "416-555-0001", "416-555-0002"},
      {"jOHN sMITH", "416-555-1111", ""},
      {"Deleted User", "416-555-2222", "", true},
      {"No Phones", "", ""},
      {"Mary Jones", "", "416-555-3333"},
      {"Second Mary", "416-555-3333", ""},
  });
  struct Case {
    std::string name;
    std::string callerName;
    std::string data;
    std::string voice;
    Found owner;
  };
  // Records whose name equals the caller's, ignoring a-z case, are skipped; deleted records still
  // count. Each number is checked against both numbers of each record in file order, so Mary
  // Jones's voice number wins over Second Mary's data number, and a byte outside a-z stops a name
  // matching.
  const Case cases[] = {
      {"OwnRecordSkipped", "John Smith", "416-555-0001", "416-555-1111", {}},
      {"OwnRecordSkippedInAnyCase", "JOHN SMITH", "416-555-0002", "", {}},
      {"OtherUsersRecord", "Bob Brown", "416-555-0001", "", "John Smith"},
      {"DeletedRecordCounts", "Bob Brown", "x", "416-555-2222", "Deleted User"},
      {"VoiceAgainstVoice", "Bob Brown", "x", "416-555-3333", "Mary Jones"},
      {"DataAgainstVoiceFirstMatchWins", "Bob Brown", "416-555-3333", "", "Mary Jones"},
      {"NoNormalising", "Bob Brown", "416 555 0001", "4165550001", {}},
      {"EmptyNumbersNeverMatch", "Bob Brown", "", "", {}},
      {"OnlyLettersAToZChangeCase", "J\x94hn Smith", "416-555-0001", "", "John Smith"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Owner(c.callerName, c.data, c.voice), c.owner) << c.name;
  }
}

TEST_F(NumberFilesTest, NumberOwnerReadsPastManyBlocksAndIgnoresAPartialRecord) {
  std::vector<BoardUser> users;
  // 300 records, so matches come from early, middle and last records of the file.
  for (int i = 0; i < 300; ++i) {
    users.push_back({"User " + std::to_string(i), "1-" + std::to_string(i), ""});
  }
  // A partial record holding name and data phone: not a record yet.
  const std::string partial =
      test::UsersFileImage(std::vector<BoardUser>{{"Partial", "9-9", ""}}).substr(0, 500);
  WriteUsers(users, partial);
  EXPECT_EQ(Owner("Caller", "1-0", ""), "User 0");
  EXPECT_EQ(Owner("Caller", "1-63", ""), "User 63");
  EXPECT_EQ(Owner("Caller", "1-64", ""), "User 64");
  EXPECT_EQ(Owner("Caller", "", "1-299"), "User 299");
  EXPECT_EQ(Owner("Caller", "9-9", ""), std::nullopt);
}

TEST_F(NumberFilesTest, UnreadableFilesThrow) {
  // Returns the IoError's number, or 0 when the call throws nothing.
  const auto numberOf = [](const auto& check) {
    try {
      check();
    } catch (const IoError& error) {
      return error.Number();
    }
    return 0;
  };
  // With no files in place, each lookup throws with number 2.
  EXPECT_EQ(numberOf([&] { Owner("Caller", "1", "2"); }), 2);
  EXPECT_EQ(numberOf([&] { BadSegment("1", "2"); }), 2);
  EXPECT_EQ(numberOf([&] { Logged("1", "2"); }), 2);
  // A directory where the log file should be makes the append throw with number 5.
  scratch_.MakeDir("home/dialed.dat");  // a directory in the way
  EXPECT_EQ(numberOf([&] { Append("Caller", "1", "2"); }), 5);
}

}  // namespace
}  // namespace zvk
