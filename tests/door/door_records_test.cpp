/*
 * Checks the reading of the DORINFO1.DEF drop file and of the EXITINFO.BBS record. DropFileTest
 * writes a twelve-line drop file and reads it back. It then checks the parsed fields, how
 * ApplyDropFile turns them into CallerValues, and the IoErrors raised for bad input. ExitInfoTest
 * reads and rewrites EXITINFO.BBS through a FileSystem whose file calls can be made to fail. It
 * checks which bytes each action changes, that a failed write or sync leaves the old bytes, where
 * fields are read, and what the errors say.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <cerrno>
#include <string>

#include "door/records/drop_file.h"
#include "door/records/exit_info.h"
#include "door/startup/caller_values.h"
#include "platform/file_system.h"
#include "platform/support/faulty_file_calls.h"
#include "platform/support/scratch_dir.h"
#include "shared/io_error.h"

namespace zvk {
namespace {

// Each of the twelve lines ends with lineEnd. The tests read the 4th as the port, the 5th as the
// rate, the 7th and 8th as the caller's names, then location, graphics, security and minutes.
std::string DropFileText(const std::string& lineEnd, const std::string& first,
                         const std::string& last, const std::string& location,
                         const std::string& port = "COM2",
                         const std::string& rate = "2400 BAUD,N,8,1",
                         const std::string& graphics = "1", const std::string& minutes = "45") {
  const std::string lines[] = {"Demo BBS", "Sys", "Op",     port,     rate, "0",
                               first,      last,  location, graphics, "10", minutes};
  std::string text;
  for (const std::string& line : lines) {
    text += line + lineEnd;
  }
  return text;
}

class DropFileTest : public ::testing::Test {
 protected:
  DropFile Read(const std::string& content) {
    scratch_.Write("dorinfo1.def", content);
    // The file is written in lower case and read in upper case, so the lookup must find it despite
    // the case.
    return ReadDropFile(fileSystem_, scratch_ / "DORINFO1.DEF");
  }
  test::ScratchDir scratch_;
  platform::FileSystem fileSystem_;
};

TEST_F(DropFileTest, ReadsCrLfAndLfOnlyFilesAlike) {
  const DropFile crlf = Read(DropFileText("\r\n", "jOHN", "mc donald", "new york city, ny"));
  const DropFile lf = Read(DropFileText("\n", "jOHN", "mc donald", "new york city, ny"));
  for (const DropFile& dropFile : {crlf, lf}) {
    EXPECT_EQ(dropFile.portText, "COM2");
    EXPECT_EQ(dropFile.firstName, "jOHN");
    EXPECT_EQ(dropFile.lastName, "mc donald");
    EXPECT_EQ(dropFile.graphics, 1);
    EXPECT_EQ(dropFile.security, 10);
    EXPECT_EQ(dropFile.minutes, 45);
  }
}

TEST_F(DropFileTest, CapitalisesNamesAndLocationButKeepsTheLastName) {
  CallerValues caller;
  // Each word of the first name and location is capitalised, and callerName joins the capitalised
  // first and last names, but callerLastName keeps the raw text.
  ApplyDropFile(Read(DropFileText("\r\n", "jOHN", "mc donald", "new york city, ny")), caller);
  EXPECT_EQ(caller.callerFirstName, "John");
  EXPECT_EQ(caller.callerName, "John Mc Donald");
  EXPECT_EQ(caller.callerLocation, "New York City, Ny");
  EXPECT_EQ(caller.callerLastName, "mc donald");

  // An empty last name leaves callerName as the first name alone, with no trailing space.
  ApplyDropFile(Read(DropFileText("\r\n", "mary", "", "x")), caller);
  EXPECT_EQ(caller.callerName, "Mary");
}

TEST_F(DropFileTest, RatePortAndGraphics) {
  struct Case {
    const char* port;
    const char* rate;
    const char* graphics;
    int linePort;
    int lineRate;
    int callerGraphics;
    const char* extension;
  };
  // COM with a digit, in either case, gives that port, while "CO" and "Local" give 0. A leading
  // number is the rate with or without BAUD, and LOCAL gives 0. Graphics 2 still maps to 1, and
  // graphics 0 picks ASC over ANS.
  const Case cases[] = {
      {"COM2", "14400 BAUD,N,8,1", "1", 2, 14400, 1, "ANS"},
      {"com3", "2400", "2", 3, 2400, 1, "ANS"},
      {"Local", "0 BAUD", "0", 0, 0, 0, "ASC"},
      {"COM1", "115200 BAUD,N,8,1", "1", 1, 115200, 1, "ANS"},
      {"CO", "LOCAL", "1", 0, 0, 1, "ANS"},
  };
  for (const Case& c : cases) {
    CallerValues caller;
    ApplyDropFile(Read(DropFileText("\r\n", "a", "b", "c", c.port, c.rate, c.graphics)), caller);
    EXPECT_EQ(caller.linePort, c.linePort) << c.port;
    EXPECT_EQ(caller.lineRate, c.lineRate) << c.rate;
    EXPECT_EQ(caller.callerGraphics, c.callerGraphics) << c.graphics;
    EXPECT_EQ(caller.displayExtension, c.extension) << c.graphics;
  }
}

TEST_F(DropFileTest, CommandLineValuesAreNotOverwritten) {
  CallerValues caller;
  caller.minutesLeft = 30;
  caller.minutesFromCommandLine = true;
  caller.lineRate = 9600;
  caller.rateFromCommandLine = true;
  caller.linePort = 4;
  caller.portFromCommandLine = true;
  // The file says COM2, 2400 and 45, but each value flagged as coming from the command line stays.
  ApplyDropFile(Read(DropFileText("\r\n", "a", "b", "c")), caller);
  EXPECT_EQ(caller.minutesLeft, 30);
  EXPECT_EQ(caller.lineRate, 9600);
  EXPECT_EQ(caller.linePort, 4);
}

TEST_F(DropFileTest, BadFilesEndWithAnIoError) {
  EXPECT_THROW(ReadDropFile(fileSystem_, scratch_ / "MISSING.DEF"), IoError);
  try {
    // "ANSI" as graphics fails with kInvalidNumericFormat and is not taken as 0 or 1.
    Read(DropFileText("\r\n", "a", "b", "c", "COM1", "2400", "ANSI"));
    FAIL() << "a graphics line that is not a number was accepted";
  } catch (const IoError& error) {
    EXPECT_EQ(error.Number(), runtime_error::kInvalidNumericFormat);
  }
  // Fewer than twelve lines is refused.
  EXPECT_THROW(Read("only\r\nthree\r\nlines\r\n"), IoError);
  // A rate that does not parse would otherwise run the door as a local logon.
  for (const char* rate : {"garbage", "FAST BAUD", ""}) {
    try {
      Read(DropFileText("\r\n", "a", "b", "c", "COM1", rate));
      ADD_FAILURE() << "the rate \"" << rate << "\" was accepted";
    } catch (const IoError& error) {
      EXPECT_EQ(error.Number(), runtime_error::kInvalidNumericFormat);
      EXPECT_NE(std::string(error.what()).find("line 5 is not a number"), std::string::npos);
    }
  }
}

class ExitInfoTest : public ::testing::Test {
 protected:
  // An image whose every byte differs, so a stray write shows.
  std::string PatternedImage(std::size_t size) {
    std::string image(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
      // Byte i holds (7i + 3) mod 256, giving 3, 10, 17 and so on; because 7 is odd, any 256
      // neighbouring bytes are all different.
      image[i] = static_cast<char>(i * 7 + 3);
    }
    return image;
  }
  test::ScratchDir scratch_;
  test::FaultyFileCalls calls_;
  platform::FileSystem fileSystem_{{}, calls_};
};

TEST_F(ExitInfoTest, AccountActionsChangeOnlyTheirBytes) {
  // A BBS may write more than one record; the rest is never touched.
  const std::string original = PatternedImage(ExitInfo::kSize + 100);
  std::string withAttribute = original;
  // Only bit 2 is set, so the actions can be seen to keep the other bits.
  withAttribute[ExitInfo::kUserOffset + user_field::kAttribute] = 0b100;
  const std::string path = scratch_.Write("exitinfo.bbs", withAttribute);

  ExitInfoFile exitInfo(fileSystem_, scratch_ / "EXITINFO.BBS");
  ApplyAccountAction(exitInfo, AccountAction::kDoNothing);
  EXPECT_EQ(scratch_.Read("exitinfo.bbs"), withAttribute);

  ApplyAccountAction(exitInfo, AccountAction::kMarkForDeletion);
  std::string expected = withAttribute;
  // Marking for deletion sets bit 0 and keeps bit 2, so 0b100 becomes 0b101.
  expected[ExitInfo::kUserOffset + user_field::kAttribute] = 0b101;
  EXPECT_EQ(scratch_.Read("exitinfo.bbs"), expected);

  ApplyAccountAction(exitInfo, AccountAction::kLockOut);
  // Locking out zeroes the two-byte security field, on top of the earlier mark.
  expected[ExitInfo::kUserOffset + user_field::kSecurity] = 0;
  expected[ExitInfo::kUserOffset + user_field::kSecurity + 1] = 0;
  EXPECT_EQ(scratch_.Read("exitinfo.bbs"), expected);
}

// A record changed at both ends, so that a write torn in the middle would
// leave it part old and part new.
TEST_F(ExitInfoTest, AFailedWriteOrCommitLeavesTheOldRecordOnTheDisk) {
  const struct {
    const char* name;
    test::FileCall call;
    test::FailurePlan plan;
  } cases[] = {
      {"write torn in half", test::FileCall::kWrite, {.error = ENOSPC, .tear = test::Tear::kHalf}},
      {"commit", test::FileCall::kSync, {.error = EIO}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string original = PatternedImage(ExitInfo::kSize);
    scratch_.Write("exitinfo.bbs", original);
    ExitInfoFile exitInfo(fileSystem_, scratch_ / "EXITINFO.BBS");
    exitInfo.Record().SetU8(0, 0xAA);
    exitInfo.Record().SetU8(ExitInfo::kSize - 1, 0xBB);
    // The next write or sync fails as planned; Heal clears the failure before the file is reread.
    calls_.FailAt(c.call, c.plan);
    EXPECT_THROW(exitInfo.WriteExitInfo(), IoError);
    calls_.Heal();
    // After either failure the whole old image is still on the disk.
    EXPECT_EQ(scratch_.Read("exitinfo.bbs"), original);
    // The next write stores the whole new record.
    exitInfo.WriteExitInfo();
    const std::string stored = scratch_.Read("exitinfo.bbs");
    EXPECT_EQ(stored.front(), '\xAA');
    EXPECT_EQ(stored.back(), '\xBB');
  }
}

TEST_F(ExitInfoTest, FieldsReadAtTheirOffsets) {
  std::string image(ExitInfo::kSize, '\0');
  // Total calls is little-endian, so 0x34 then 0x12 read as 0x1234. The last caller is the length
  // byte 3 followed by "Bob", and the security 0xE8 0x03 reads as 1000.
  image[2] = 0x34;
  image[3] = 0x12;
  image[6] = 3;
  image.replace(7, 3, "Bob");
  image[ExitInfo::kUserOffset + user_field::kSecurity] = static_cast<char>(0xE8);
  image[ExitInfo::kUserOffset + user_field::kSecurity + 1] = 0x03;
  image[ExitInfo::kUserOffset + user_field::kDataPhone] = 12;
  image.replace(ExitInfo::kUserOffset + user_field::kDataPhone + 1, 12, "555-123-4567");
  // A non-zero byte at 1973 reads as the EMSI connect flag.
  image[1973] = 1;
  scratch_.Write("EXITINFO.BBS", image);

  ExitInfoFile exitInfo(fileSystem_, scratch_ / "EXITINFO.BBS");
  const ExitInfo& record = exitInfo.Record();
  EXPECT_EQ(record.ExitTotalCalls(), 0x1234);
  EXPECT_EQ(record.ExitLastCaller(), "Bob");
  EXPECT_EQ(record.ExitUser().UserSecurity(), 1000);
  EXPECT_EQ(record.ExitUser().UserDataPhone(), "555-123-4567");
  EXPECT_TRUE(record.ExitEmsiConnect());
}

// The door names EXITINFO.BBS "ExitInfo.BBS" in the drop directory, often
// the current one: its errors name the file on the disk, as a full path.
TEST_F(ExitInfoTest, ErrorsNameTheRealPath) {
  scratch_.Write("exitinfo.bbs", PatternedImage(ExitInfo::kSize));
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(scratch_.Path());
  ExitInfoFile exitInfo(fileSystem_, "ExitInfo.BBS");
  // The file was opened by a relative name, so restoring the working directory shows that the
  // error keeps the path resolved at open.
  std::filesystem::current_path(previous);
  calls_.FailAt(test::FileCall::kWrite, {.error = ENOSPC});
  try {
    exitInfo.WriteExitInfo();
    FAIL() << "no error";
  } catch (const IoError& error) {
    // ENOSPC is reported with the DOS disk-full text.
    EXPECT_EQ(std::string(error.what()), "cannot write " + scratch_ / "exitinfo.bbs" + ": " +
                                             platform::DosErrorText(platform::dos::kDiskFull));
  }
}

TEST_F(ExitInfoTest, AShortFileIsRefusedWithAClearError) {
  // 2362 bytes is one short of the 2363 the record needs, and the error gives both counts.
  scratch_.Write("EXITINFO.BBS", std::string(2362, 'x'));
  try {
    ExitInfoFile exitInfo(fileSystem_, scratch_ / "EXITINFO.BBS");
    FAIL() << "a short EXITINFO.BBS was accepted";
  } catch (const IoError& error) {
    EXPECT_NE(std::string(error.what()).find("2362 of 2363"), std::string::npos) << error.what();
  }
}

}  // namespace
}  // namespace zvk
