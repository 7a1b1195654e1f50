/*
 * Tests LocalCallEntry, a fixed record holding two length-prefixed texts, and LocalCallTable,
 * which opens or creates a file of such records and reads, appends and updates them by index. The
 * tests pin the layout: 512 bytes per record, with the match text's length byte at 0 and the
 * replacement's at 256. They also check that an update rewrites only its own bytes, that a partial
 * record at the end is not counted, and that file failures throw IoError carrying a runtime error
 * number and the path.
 */
#include "shared/local_call_table.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/file_system.h"
#include "platform/support/scratch_dir.h"
#include "shared/io_error.h"

namespace zvk {
namespace {

// Sets only the two texts; the rest of the record is left as a default-constructed entry holds it.
LocalCallEntry Entry(std::string_view match, std::string_view replace) {
  LocalCallEntry entry;
  entry.SetLocalMatch(match);
  entry.SetLocalReplace(replace);
  return entry;
}

class LocalCallTableTest : public ::testing::Test {
 protected:
  std::string Path() const { return scratch_ / "LOCDIAL.DAT"; }
  test::ScratchDir scratch_;
  platform::FileSystem fileSystem_;
};

TEST(LocalCallEntryTest, TextsLieAtTheirOffsetsAndIgnoreStaleBytes) {
  LocalCallEntry entry;
  // Filling the whole record first makes stale bytes visible: setting a text must overwrite only
  // its length byte and its characters.
  entry.Fill(0, LocalCallEntry::kSize, 'x');
  entry.SetLocalMatch("416-555");
  entry.SetLocalReplace("555");
  EXPECT_EQ(entry.U8(0), 7);
  EXPECT_EQ(entry.U8(1), '4');
  EXPECT_EQ(entry.U8(8), 'x');  // bytes after the text stay as they were
  EXPECT_EQ(entry.U8(256), 3);
  EXPECT_EQ(entry.U8(257), '5');
  EXPECT_EQ(entry.LocalMatch(), "416-555");
  EXPECT_EQ(entry.LocalReplace(), "555");

  // A 300-character text is cut to 255, the most one length byte can count, so it ends before
  // offset 256.
  entry.SetLocalMatch(std::string(300, '1'));
  EXPECT_EQ(entry.LocalMatch(), std::string(255, '1'));
  EXPECT_EQ(entry.U8(256), 3);  // a full match text does not spill into the replacement
}

TEST_F(LocalCallTableTest, CreatesAppendsUpdatesAndReadsRecordByRecord) {
  {
    LocalCallTable table = LocalCallTable::Create(fileSystem_, Path());
    EXPECT_EQ(table.Count(), 0u);
    table.Append(Entry("416-", ""));
    table.Append(Entry("905-", "1-905-"));
    table.Append(Entry("", ""));
    // Updating index 1 replaces the second appended record in place, so the count stays at three.
    table.Update(1, Entry("905-555", "555"));
    EXPECT_EQ(table.Count(), 3u);
  }
  // The block above ends the table's life before the file is read back; three records of 512 bytes
  // each.
  EXPECT_EQ(scratch_.Read("LOCDIAL.DAT").size(), 3 * 512u);

  LocalCallTable table = LocalCallTable::Open(fileSystem_, Path(), platform::Access::kRead);
  EXPECT_EQ(table.Read(1).LocalMatch(), "905-555");
  EXPECT_EQ(table.Read(1).LocalReplace(), "555");
  EXPECT_EQ(table.Read(0).LocalMatch(), "416-");
  // Index 3 is one past the last record, and reading it throws rather than returning an empty
  // entry.
  EXPECT_THROW(table.Read(3), IoError);

  const auto entries = ReadLocalCallEntries(fileSystem_, Path());
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].LocalMatch(), "416-");
  EXPECT_EQ(entries[1].LocalMatch(), "905-555");
  EXPECT_EQ(entries[2].LocalMatch(), "");
}

TEST_F(LocalCallTableTest, UpdateKeepsTheOtherRecordsByteForByte) {
  // Two records of z's with length bytes 3 and 2, so the match texts read zzz and zz and any other
  // changed byte shows damage.
  std::string image(2 * 512, 'z');
  image[0] = 3;
  image[512] = 2;
  scratch_.Write("locdial.dat", image);  // any letter case on disk
  {
    LocalCallTable table = LocalCallTable::Open(fileSystem_, Path(), platform::Access::kReadWrite);
    EXPECT_EQ(table.Read(0).LocalMatch(), "zzz");
    LocalCallEntry second = table.Read(1);
    second.SetLocalReplace("1-");
    table.Update(1, second);
  }
  const std::string after = scratch_.Read("locdial.dat");
  ASSERT_EQ(after.size(), image.size());
  EXPECT_EQ(after.substr(0, 512), image.substr(0, 512));
  // The replacement's length byte at 512+256 now counts two and is followed by 1-, while every
  // byte from 512+259 on must still be a z.
  EXPECT_EQ(after.substr(512 + 256, 3), std::string("\x02"
                                                    "1-"));
  EXPECT_EQ(after.substr(512 + 259), image.substr(512 + 259));
}

TEST_F(LocalCallTableTest, PartialRecordAtTheEndIsNoEntryAndAppendGoesBeforeIt) {
  // One full record plus 100 bytes: Count counts only whole records.
  scratch_.Write("LOCDIAL.DAT", std::string(512 + 100, '\0'));
  LocalCallTable table = LocalCallTable::Open(fileSystem_, Path(), platform::Access::kReadWrite);
  EXPECT_EQ(table.Count(), 1u);
  // The new record lands at offset 512, over the partial tail, which is why it reads back as index
  // 1.
  table.Append(Entry("555", ""));
  EXPECT_EQ(table.Count(), 2u);
  EXPECT_EQ(table.Read(1).LocalMatch(), "555");
}

TEST_F(LocalCallTableTest, FileErrorsThrowWithTheRuntimeErrorNumber) {
  try {
    LocalCallTable::Open(fileSystem_, Path(), platform::Access::kRead);
    FAIL() << "a missing table opened";
  } catch (const IoError& error) {
    // The number expected for a missing file, and the error carries the path that was asked for.
    EXPECT_EQ(error.Number(), 2);
    EXPECT_EQ(error.Path(), Path());
  }
  try {
    LocalCallTable::Create(fileSystem_, scratch_ / "NO-SUCH-DIR/LOCDIAL.DAT");
    FAIL() << "a table was created in a missing directory";
  } catch (const IoError& error) {
    // A missing directory gives a different number from a missing file.
    EXPECT_EQ(error.Number(), 3);
  }
  scratch_.Write("LOCDIAL.DAT", std::string(512, '\0'));
  LocalCallTable readOnly = LocalCallTable::Open(fileSystem_, Path(), platform::Access::kRead);
  try {
    // Writing through a table opened only for reading fails with a number of its own.
    readOnly.Append(Entry("1", "2"));
    FAIL() << "a read-only table was written";
  } catch (const IoError& error) {
    EXPECT_EQ(error.Number(), 5);
  }
}

}  // namespace
}  // namespace zvk
